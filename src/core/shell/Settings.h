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

// Replaces `list` with the lines of <name>.txt in the program's folder, if that file exists;
// otherwise leaves it as it was.
void LoadListFile(const std::string& name, std::vector<std::string>& list);
// Writes the lines, each followed by CR LF, to <name>.txt in the program's folder; throws
// "Cannot create file %s" when it cannot be written.
void SaveListFile(const std::string& name, const std::vector<std::string>& list);

}  // namespace tavrik
