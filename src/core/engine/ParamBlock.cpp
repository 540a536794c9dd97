/*
 * Reads and writes parameter blocks: text lines of KEY=value, looked up with ASCII case ignored,
 * where the first matching line wins. PackLines folds multi-line text into one comma-separated
 * value, quoting items with blanks, quotes or commas; UnpackLines reverses it, emitting each item
 * as a CR LF ended line.
 */
#include "engine/ParamBlock.h"

#include <vector>

#include "base/TextLines.h"

namespace tavrik {

namespace {

bool EqualsNoCaseAscii(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[i]);
        // Only ASCII letters are folded; other bytes must match exactly.
        if (x >= 'a' && x <= 'z') x -= 32;
        if (y >= 'a' && y <= 'z') y -= 32;
        if (x != y) return false;
    }
    return true;
}

bool NeedsQuotes(std::string_view item) {
    for (char ch : item) {
        unsigned char c = static_cast<unsigned char>(ch);
        // Bytes 1..32, space included, and commas would end an unquoted item in UnpackLines.
        if ((c >= 1 && c <= 32) || c == '"' || c == ',') return true;
    }
    return false;
}

bool IsBlank(unsigned char c) {
    return c >= 1 && c <= 32;
}

// The value of the first line of the key; false when no line has it.
bool FindParam(std::string_view block, std::string_view key, std::string_view& value) {
    // A NUL ends the whole text.
    if (size_t nul = block.find('\0'); nul != std::string_view::npos) block = block.substr(0, nul);
    bool matched = false;
    ForEachLine(block, [&](std::string_view line) {
        size_t eq = line.find('=');
        if (eq == std::string_view::npos) return true;
        // The key is everything before the first '=', untrimmed, so " TAG=1" does not match "TAG".
        if (!EqualsNoCaseAscii(line.substr(0, eq), key)) return true;
        value = line.substr(eq + 1);
        matched = true;
        // Stopping here makes a later line with the same key invisible.
        return false;
    });
    return matched;
}

}  // namespace

std::string ParamValue(std::string_view block, std::string_view key) {
    std::string_view found;
    // A missing key and an empty value both give empty text; HasParam tells them apart.
    return FindParam(block, key, found) ? std::string(found) : std::string();
}

bool HasParam(std::string_view block, std::string_view key) {
    std::string_view found;
    return FindParam(block, key, found);
}

bool ParamFlag(std::string_view block, std::string_view key) {
    // Only exactly "1" is true; "true" or "1 " are false.
    return ParamValue(block, key) == "1";
}

std::string PackLines(std::string_view text) {
    std::vector<std::string_view> lines;
    ForEachLine(text, [&](std::string_view line) {
        lines.push_back(line);
        return true;
    });
    // One empty line packs to two quote marks, not to empty text.
    if (lines.size() == 1 && lines[0].empty()) return "\"\"";
    std::string out;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) out += ',';
        std::string_view item = lines[i];
        if (!NeedsQuotes(item)) {
            out += item;
            continue;
        }
        out += '"';
        for (char c : item) {
            // Quotes are doubled: a"b becomes "a""b".
            if (c == '"') out += '"';
            out += c;
        }
        out += '"';
    }
    return out;
}

std::string UnpackLines(std::string_view line) {
    std::string out;
    size_t i = 0;
    const size_t n = line.size();
    auto skipBlanks = [&] {
        while (i < n && IsBlank(static_cast<unsigned char>(line[i]))) ++i;
    };
    skipBlanks();
    while (i < n) {
        std::string item;
        if (line[i] == '"') {
            ++i;
            while (i < n) {
                if (line[i] == '"') {
                    if (i + 1 < n && line[i + 1] == '"') {
                        item += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item += line[i++];
            }
        } else {
            // An unquoted item ends at a comma or at any byte up to 32, NUL included.
            while (i<n&& static_cast<unsigned char>(line[i])> 32 && line[i] != ',') {
                item += line[i++];
            }
        }
        out += item;
        out += kCrLf;
        skipBlanks();
        // For example, "a, b" gives lines a and b, while "a," gives a and then one empty line.
        if (i < n && line[i] == ',') {
            if (i == n - 1) out += kCrLf;  // a trailing comma stands for one more empty line
            ++i;
            skipBlanks();
        } else if (i < n) {
            // Text after a closed quote that is not a comma: the quoted item ends there and
            // the rest starts a new item, as the comma-text reader does.
            if (static_cast<unsigned char>(line[i]) == 0) break;
        }
    }
    return out;
}

void AppendParam(std::string& block, std::string_view key, std::string_view value) {
    // No existing line is replaced; if the key is already present, readers still get the earlier
    // value.
    block += key;
    block += '=';
    block += value;
    block += kCrLf;
}

}  // namespace tavrik
