/*
 * Keeps the program's settings in an ini file in the per-user configuration folder and decides
 * where list files are read and written. Each setting call builds a fresh IniFile through
 * Settings(), so nothing is cached between calls. List files hold one item per line: loading
 * replaces a list only after a successful read, and saving writes CR LF lines through
 * WriteFileSafely to the folder ListFileToWrite picks.
 */
#include "shell/Settings.h"

#include "base/Errors.h"
#include "base/TextLines.h"
#include "platform/IniFile.h"
#include "platform/ProgramFolder.h"
#include "platform/SafeFile.h"

namespace tavrik {

namespace {

IniFile Settings() { return IniFile(SettingsFilePath()); }

// The leading slash lets it be appended straight to a folder path.
std::string ListFileName(const std::string& name) { return "/" + name + ".txt"; }

// A program that may write its own folder keeps its lists there; otherwise edited lists go to
// the user's folder, which then comes before the copies shipped with the program.
bool ListsInProgramFolder() { return MayWriteProgramFolder(DataFolder()); }

std::string UserListFolder() { return UserConfigFolder() + "/tavrik"; }

}  // namespace

std::string SettingsFilePath() { return UserConfigFolder() + "/tavrik6.ini"; }

std::string PlacementFilePath() { return UserConfigFolder() + "/tavrik55.ini"; }

std::string ListFileToRead(const std::string& name) {
    // The user's copy is looked for only when the program folder is not writable.
    if (!ListsInProgramFolder()) {
        const std::string edited = UserListFolder() + ListFileName(name);
        if (RegularFileExists(edited)) return edited;
    }
    return DataFolder() + ListFileName(name);
}

std::string ListFileToWrite(const std::string& name) {
    if (ListsInProgramFolder()) return DataFolder() + ListFileName(name);
    MakeUserFolder(UserListFolder());  // a failure shows as "Cannot create file" below
    return UserListFolder() + ListFileName(name);
}

std::string ReadSetting(const std::string& section, const std::string& key) {
    return Settings().Read(section, key);
}

void WriteSetting(const std::string& section, const std::string& key, const std::string& value) {
    Settings().Write(section, key, value);
}

char ReadSettingChar(const std::string& section, const std::string& key) {
    std::string value = ReadSetting(section, key);
    // An empty value gives a space, never a null character.
    return value.empty() ? ' ' : value[0];
}

bool ReadSettingFlag(const std::string& section, const std::string& key) {
    // Any other value, "true" or "01" included, reads false.
    return ReadSetting(section, key) == "1";
}

void WriteSettingFlag(const std::string& section, const std::string& key, bool value) {
    WriteSetting(section, key, value ? "1" : "0");
}

void LoadListFile(const std::string& name, std::vector<std::string>& list) {
    const std::string path = ListFileToRead(name);
    if (!RegularFileExists(path)) return;
    std::string text;
    try {
        text = ReadFileBytes(path);
    } catch (const TavrikError&) {
        return;  // unreadable counts as absent: the list keeps its items
    }
    // Cleared only after the read succeeded.
    list.clear();
    ForEachLine(text, [&](std::string_view line) {
        list.emplace_back(line);
        return true;
    });
}

void SaveListFile(const std::string& name, const std::vector<std::string>& list) {
    std::string text;
    // Every line, the last included, ends with CR LF.
    for (const auto& line : list) {
        text += line;
        text += "\r\n";
    }
    WriteFileSafely(ListFileToWrite(name), text);
}

}  // namespace tavrik
