#pragma once

#include <string>

namespace tavrik {

// An INI file read and written one value at a time: every call opens the file, does its work
// and closes it again, so nothing is cached. Section and key names ignore ASCII letter case.
class IniFile {
public:
    explicit IniFile(std::string path) : path_(std::move(path)) {}

    const std::string& Path() const { return path_; }
    // The value, or empty when the file, section or key is missing.
    std::string Read(const std::string& section, const std::string& key) const;
    // Stores the value, creating file, section and key as needed; throws
    // "Unable to write to %s" when the file cannot be written.
    void Write(const std::string& section, const std::string& key, const std::string& value) const;

private:
    std::string path_;
};

}  // namespace tavrik
