#pragma once

#include <vorbis/codec.h>

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tavrik {

// One standard field of the Edit Ogg Vorbis Comments dialog, in the order fields are written.
struct OggStandardField {
    std::string_view caption;  // dialog row ("Track:")
    std::string_view key;      // parameter key ("TRACK"); its value is under key + "_VALUE"
    std::string_view field;    // Vorbis comment name written ("TRACKNUMBER")
};

// The seven standard fields: TITLE, ARTIST, ALBUM, TRACKNUMBER, DATE, GENRE, COMMENT.
std::span<const OggStandardField> OggStandardFields();

// How ParseComments converts comment values.
enum class CommentConversion {
    Native,     // the system's text, which is UTF-8 here: the stored bytes as they are
    AsciiOnly,  // bytes with the high bit set become "?" and the caller's flag is set
    Oem,        // the console's text, UTF-8 here as well: the stored bytes as they are
    Utf16,      // UTF-16 little-endian bytes ending in a zero character
};

// One parsed comment.
struct TStrComment {
    std::string Name;   // empty when the comment has no "=" or an invalid name
    std::string Value;  // converted as asked
    std::string Text;   // Name + "=" + Value, or Value alone when Name is empty
};

// The parsed comments of a stream, in stream order.
using TStrComments = std::vector<TStrComment>;

// True when every byte of a field name lies in 0x20-0x3C or 0x3E-0x7D.
bool ValidFieldName(std::string_view name);

// Splits each comment at its first "=" into a valid name and a value; a comment without "=" or
// with an invalid name is all value. `nonAscii` (may be null) is set when AsciiOnly replaced a
// byte.
TStrComments ParseComments(const vorbis_comment& comments, CommentConversion mode,
                           bool* nonAscii = nullptr);

// File pass of "Edit Ogg Vorbis Comments": rewrites the file's comment header with the seven
// standard fields (flagged ones from the block, the rest as the file had them) followed by the
// custom fields; every other comment is dropped. The stream is written to path + ".temp",
// which replaces the file only once it is complete. Returns the path.
std::string EditOggCommentsCallback(const std::string& path, const std::string& block);

// The key names of the edit-ogg-comments block besides the standard fields' (each field's key
// is a flag, its value is under key + kValueSuffix); custom field n is under kCustomName + n
// and kCustomValue + n.
struct OggCommentKeys {
    static constexpr const char* kValueSuffix = "_VALUE";
    static constexpr const char* kCustomCount = "CUSTOM_COUNT";
    static constexpr const char* kCustomName = "CUSTOM_NAME";
    static constexpr const char* kCustomValue = "CUSTOM_VALUE";
};

}  // namespace tavrik
