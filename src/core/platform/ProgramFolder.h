#pragma once

#include <string>

namespace tavrik {

// The folder of the running program (from /proc/self/exe); no trailing "/". Tests and embedders
// may point it elsewhere.
std::string ProgramFolder();
void SetProgramFolder(const std::string& folder);

// True when the program runs installed: its folder is <prefix>/bin and its data files are in
// <prefix>/share/tavrik. Otherwise (a build folder, a copied folder) the data files lie beside
// the program.
bool ProgramIsInstalled();

// The folder of the data files shipped with the program (filter and list files, help pages,
// pictures, navigation images): <prefix>/share/tavrik when installed, else the program folder.
std::string DataFolder();

// The slide show viewer that a standalone show copies: <prefix>/lib/tavrik/tavrik-slideshow when
// installed, else "slideshow.exe" beside the program.
std::string ViewerProgram();

// True when the program may write its own files into `folder` (the program folder or a folder
// of its data): never for an installed program, which writes only into the user's folders;
// otherwise when the folder is writable.
bool MayWriteProgramFolder(const std::string& folder);

// The per-user configuration folder: $XDG_CONFIG_HOME, else ~/.config.
std::string UserConfigFolder();
// The per-user data folder for Tavrik: $XDG_DATA_HOME/tavrik, else ~/.local/share/tavrik.
std::string UserDataFolder();
// The per-user cache folder for Tavrik: $XDG_CACHE_HOME/tavrik, else ~/.cache/tavrik.
std::string UserCacheFolder();

// Creates the folder and any missing parent, each new one readable only by the user (as the
// user's folders should be); true when the folder exists afterwards.
bool MakeUserFolder(const std::string& folder);

}  // namespace tavrik
