/*
 * Turns a find-and-replace pair into bytes and back again. Each text becomes one record: a 4-byte
 * length with its lowest byte first, then the text as CR LF lines. The find record always comes
 * before the replace record. Parsing moves one shared position through both records in that order
 * and refuses any bytes left after them. Reading and writing only put the file routines around the
 * byte form, so any format error is raised before a list is returned.
 */
#include "html/ReplaceListFile.h"

#include <cstdint>
#include <limits>

#include "base/Errors.h"
#include "base/TextLines.h"
#include "platform/SafeFile.h"

namespace tavrik {

namespace {

void AppendRecord(std::string& out, std::string_view text) {
    const std::string lines = ToCrLfLines(text);
    // The limit is the signed 32-bit maximum, so any length written here reads back as
    // non-negative in ReadRecord.
    if (lines.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
        Fail("The text is too long for a find-and-replace list (%d bytes)",
             {std::to_string(lines.size())});
    }
    const auto length = static_cast<std::uint32_t>(lines.size());
    // The shifts 0, 8, 16 and 24 emit the lowest byte first. For example, a length of 300 (0x12C)
    // is written as 2C 01 00 00.
    for (int shift = 0; shift < 32; shift += 8) {
        out += static_cast<char>((length >> shift) & 0xFF);
    }
    out += lines;
}

// Reads one record at `pos`, advancing it; `which` names the record in errors.
std::string ReadRecord(std::string_view bytes, std::size_t& pos, const std::string& name,
                       const char* which) {
    // pos only ever moves within the bytes, so this subtraction cannot wrap.
    if (bytes.size() - pos < 4) {
        Fail("%s is not a find-and-replace list: the length of the %s text is cut short",
             {name, which});
    }
    std::uint32_t raw = 0;
    // Rebuilds the value from byte 3 down to byte 0. The bytes 2C 01 00 00 give 300.
    for (int i = 3; i >= 0; --i) raw = raw << 8 | static_cast<unsigned char>(bytes[pos + i]);
    // A raw value of 2^31 or more turns negative here and is refused just below.
    const auto length = static_cast<std::int32_t>(raw);
    pos += 4;
    if (length < 0) {
        Fail("%s is not a find-and-replace list: the %s text has a negative length (%d)",
             {name, which, std::to_string(length)});
    }
    // Compares against the bytes that remain instead of adding length to pos, so a huge length
    // cannot overflow the check.
    if (static_cast<std::size_t>(length) > bytes.size() - pos) {
        Fail("%s is not a find-and-replace list: the %s text claims %d bytes but only %d follow",
             {name, which, std::to_string(length), std::to_string(bytes.size() - pos)});
    }
    std::string text(bytes.substr(pos, static_cast<std::size_t>(length)));
    pos += static_cast<std::size_t>(length);
    return text;
}

}  // namespace

std::string FormatReplaceList(const ReplaceList& list) {
    std::string out;
    AppendRecord(out, list.find);
    AppendRecord(out, list.replace);
    return out;
}

ReplaceList ParseReplaceList(std::string_view bytes, const std::string& name) {
    std::size_t pos = 0;
    ReplaceList list;
    list.find = ReadRecord(bytes, pos, name, "find");
    list.replace = ReadRecord(bytes, pos, name, "replace");
    // Both records parsed cleanly, but the file must end exactly at the end of the replace text.
    if (pos != bytes.size()) {
        Fail("%s is not a find-and-replace list: %d bytes follow the replace text",
             {name, std::to_string(bytes.size() - pos)});
    }
    return list;
}

ReplaceList ReadReplaceList(const std::string& path) {
    return ParseReplaceList(ReadFileBytes(path), path);
}

void WriteReplaceList(const std::string& path, const ReplaceList& list) {
    WriteFileSafely(path, FormatReplaceList(list));
}

}  // namespace tavrik
