#pragma once

#include <span>
#include <string>
#include <string_view>

namespace tavrik {

// The commands an option belongs to (bits).
enum OptionScope : unsigned {
    kForRun = 1,    // an operation run
    kForUndo = 2,   // tavrik-batch undo
    kForAny = 255,  // every command, and the information commands (--list, --help, --version)
};

// One option of tavrik-batch: the one description that the parser, --help, the manual page
// and the bash completion are made from.
struct BatchOption {
    std::string_view name;      // "--dry-run"
    char shortName;             // 'n' for -n; 0 when there is none
    std::string_view argument;  // "FILE", "N", ...; empty for an option that takes none
    std::string_view help;      // one line for --help
    std::string_view details;   // more for the manual page; may be empty
    unsigned scope;             // OptionScope bits
};

// Every option, in the order --help and the manual page list them.
std::span<const BatchOption> BatchOptions();

// The option a word names ("--jobs", "-n"), or nullptr.
const BatchOption* FindBatchOption(std::string_view word);

// The option name nearest to a word that is not one (by edit distance), for "did you mean".
std::string_view NearestBatchOption(std::string_view word);

// True when the option's argument names a file or folder (the completion offers paths).
bool TakesPath(const BatchOption& option);

}  // namespace tavrik
