#pragma once

#include <string>
#include <vector>

namespace tavrik {

// The settings file "tavrik6.ini" in the per-user configuration folder.
std::string SettingsFilePath();
// The window placement file "tavrik55.ini" beside it.
std::string PlacementFilePath();

// The stored value, or empty when the key (or the file) does not exist.
std::string ReadSetting(const std::string& section, const std::string& key);
// Stores the value; throws "Unable to write to %s" when the file cannot be written.
void WriteSetting(const std::string& section, const std::string& key, const std::string& value);
// The first character of the value, or a space when it is empty.
char ReadSettingChar(const std::string& section, const std::string& key);
// True exactly when the value is "1".
bool ReadSettingFlag(const std::string& section, const std::string& key);
// Stores "1" or "0".
void WriteSettingFlag(const std::string& section, const std::string& key, bool value);

// Where the list file <name>.txt is read from: the data folder when the program may write
// there (a build or copied folder); otherwise the user's edited copy in
// $XDG_CONFIG_HOME/tavrik when there is one, else the copy shipped in the data folder.
std::string ListFileToRead(const std::string& name);
// Where it is written: the data folder when the program may write there, else
// $XDG_CONFIG_HOME/tavrik (created when missing), so an installed program stays untouched.
std::string ListFileToWrite(const std::string& name);

// Replaces `list` with the lines of the list file <name>.txt, if that file exists; otherwise
// leaves it as it was.
void LoadListFile(const std::string& name, std::vector<std::string>& list);
// Writes the lines, each followed by CR LF, to the list file <name>.txt; throws
// "Cannot create file %s" when it cannot be written.
void SaveListFile(const std::string& name, const std::vector<std::string>& list);

}  // namespace tavrik
