#pragma once

#include <string>

namespace tavrik {

// The folder of the running program (from /proc/self/exe), where the data files beside the
// program live; no trailing "/". Tests and embedders may point it elsewhere.
std::string ProgramFolder();
void SetProgramFolder(const std::string& folder);

// The per-user configuration folder: $XDG_CONFIG_HOME, else ~/.config.
std::string UserConfigFolder();
// The per-user data folder for Tavrik: $XDG_DATA_HOME/tavrik, else ~/.local/share/tavrik.
std::string UserDataFolder();

}  // namespace tavrik
