#pragma once

#include <string>

namespace tavrik {

// The manual page's OPTIONS entries (roff), made from the option table.
std::string OptionsRoff();

// Every spelling of every option ("--dry-run -n ..."), for the bash completion.
std::string OptionWords();

// The options that take an argument, as a bash case pattern ("--report|--jobs|...").
std::string OptionsTakingValuePattern();

// The options whose argument is a file or folder, as a bash case pattern.
std::string OptionsTakingPathPattern();

}  // namespace tavrik
