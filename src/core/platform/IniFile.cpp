/*
 * Reads and updates single keys in an INI-style text file, with section and key names compared
 * case-insensitively for ASCII letters. Read scans the lines for the key within matching sections
 * and treats a missing or unreadable file as empty; Write rebuilds the text line by line,
 * replacing the key, adding it to its section or appending a new section, and writes the whole
 * file back through WriteFileSafely.
 */
#include "platform/IniFile.h"

#include <sys/stat.h>

#include <string_view>
#include <vector>

#include "base/Errors.h"
#include "base/TextLines.h"
#include "platform/SafeFile.h"

namespace tavrik {

namespace {

bool SameNameNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (x >= 'a' && x <= 'z') x -= 32;
        if (y >= 'a' && y <= 'z') y -= 32;
        if (x != y) return false;
    }
    return true;
}

std::string_view TrimSpaces(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// "[name]" -> name; empty view when the line is no section header.
bool SectionHeader(std::string_view line, std::string_view& name) {
    line = TrimSpaces(line);
    // "[]" counts as a header with an empty name; spaces and tabs around the brackets are ignored.
    if (line.size() < 2 || line.front() != '[' || line.back() != ']') return false;
    name = line.substr(1, line.size() - 2);
    return true;
}

bool KeyLine(std::string_view line, std::string_view key, std::string_view& value) {
    size_t eq = line.find('=');
    if (eq == std::string_view::npos) return false;
    if (!SameNameNoCase(TrimSpaces(line.substr(0, eq)), key)) return false;
    // Only the key is trimmed: the value is everything after the first '=', so "Name = x" gives "
    // x".
    value = line.substr(eq + 1);
    return true;
}

std::vector<std::string> LinesOf(const std::string& text) {
    std::vector<std::string> lines;
    ForEachLine(text, [&](std::string_view l) {
        lines.emplace_back(l);
        return true;
    });
    return lines;
}

}  // namespace

std::string IniFile::Read(const std::string& section, const std::string& key) const {
    std::string text;
    try {
        if (!RegularFileExists(path_)) return {};
        text = ReadFileBytes(path_);
    } catch (const TavrikError&) {
        return {};  // reads never fail: an unreadable file gives empty values
    }
    bool inSection = false;
    std::string result;
    bool found = false;
    ForEachLine(text, [&](std::string_view line) {
        std::string_view name, value;
        if (SectionHeader(line, name)) {
            // Every section of that name is searched, since a later header with the same name
            // turns inSection back on; the first key found wins and stops the scan.
            inSection = SameNameNoCase(name, section);
        } else if (inSection && KeyLine(line, key, value)) {
            result = std::string(value);
            found = true;
            return false;
        }
        return true;
    });
    return found ? result : std::string();
}

void IniFile::Write(const std::string& section, const std::string& key,
                    const std::string& value) const {
    std::string text;
    if (RegularFileExists(path_)) {
        try {
            text = ReadFileBytes(path_);
        } catch (const TavrikError&) {
            Fail("Unable to write to %s", {path_});
        }
    }
    std::vector<std::string> lines = LinesOf(text);
    const std::string entry = key + "=" + value;
    int sectionStart = -1;
    int lastInSection = -1;
    bool written = false;
    for (size_t i = 0; i < lines.size() && !written; ++i) {
        std::string_view name, old;
        if (SectionHeader(lines[i], name)) {
            // Only the first section of that name is edited; if it lacks the key, the key is added
            // there, not to a later duplicate.
            if (sectionStart >= 0) break;  // the section ended without the key
            if (SameNameNoCase(name, section)) {
                sectionStart = static_cast<int>(i);
                lastInSection = static_cast<int>(i);
            }
        } else if (sectionStart >= 0) {
            if (KeyLine(lines[i], key, old)) {
                // The whole line is replaced, so the key takes the spelling given here and any
                // spaces around it are lost.
                lines[i] = entry;
                written = true;
            } else if (!TrimSpaces(lines[i]).empty()) {
                // Blank lines are not counted, so a new key goes after the section's last
                // non-blank line and the blank lines before the next section stay after it.
                lastInSection = static_cast<int>(i);
            }
        }
    }
    if (!written) {
        if (sectionStart >= 0) {
            lines.insert(lines.begin() + lastInSection + 1, entry);
        } else {
            // A blank line keeps the new section apart from a non-blank last line.
            if (!lines.empty() && !TrimSpaces(lines.back()).empty()) lines.emplace_back();
            lines.push_back("[" + section + "]");
            lines.push_back(entry);
        }
    }
    std::string out;
    for (const auto& l : lines) {
        out += l;
        // Every line, the last included, is written with a newline after it.
        out += '\n';
    }
    // Its result is not checked: a folder that exists already makes mkdir fail, and that is
    // ignored.
    mkdir(FolderOf(path_).c_str(), 0755);  // the configuration folder may not exist yet
    try {
        WriteFileSafely(path_, out);
    } catch (const TavrikError&) {
        Fail("Unable to write to %s", {path_});
    }
}

}  // namespace tavrik
