/*
 * Holds the table of the seven standard fields and parses a vorbis_comment into names and values,
 * converting the values as asked. It also runs the file pass of the edit. Parsing splits each raw
 * comment at its first "=" only when the part before it is a valid name, then converts the value:
 * high bytes can be masked to ASCII, or the text can become UTF-16LE through a lenient UTF-8
 * decoder. The edit pass builds an OggCommentEdit whose output goes through WriteToWriter into a
 * SafeFileWriter, which is committed only after the whole stream was written and the input closed.
 */
#include "audio/OggComments.h"

#include <array>

#include "audio/OggCommentEdit.h"
#include "platform/SafeFileWriter.h"

namespace tavrik {

namespace {

// After() writes the standard fields in this order. Key and written name differ only for the
// track: TRACK against TRACKNUMBER.
constexpr std::array<OggStandardField, 7> kStandardFields{{
    {"Title:", "TITLE", "TITLE"},
    {"Artist:", "ARTIST", "ARTIST"},
    {"Album:", "ALBUM", "ALBUM"},
    {"Track:", "TRACK", "TRACKNUMBER"},
    {"Date:", "DATE", "DATE"},
    {"Genre:", "GENRE", "GENRE"},
    {"Comment:", "COMMENT", "COMMENT"},
}};

// Decodes one UTF-8 sequence at `i`; a malformed one gives U+FFFD and advances one byte.
char32_t DecodeUtf8(std::string_view s, size_t& i) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char lead = byte(i);
    int extra = 0;
    char32_t cp = 0;
    char32_t min = 0;
    if (lead < 0x80) {
        ++i;
        return lead;
    } else if ((lead & 0xe0) == 0xc0) {
        // Example: C3 A9 gives extra 1 and cp 0x03, then (0x03 << 6) | 0x29 = U+00E9, and i
        // advances by 2.
        extra = 1, cp = lead & 0x1f, min = 0x80;
    } else if ((lead & 0xf0) == 0xe0) {
        extra = 2, cp = lead & 0x0f, min = 0x800;
    } else if ((lead & 0xf8) == 0xf0) {
        extra = 3, cp = lead & 0x07, min = 0x10000;
    } else {
        ++i;
        return 0xfffd;
    }
    // A sequence cut off by the end of the text yields U+FFFD, and decoding resumes at the next
    // byte.
    if (i + extra >= s.size()) {
        ++i;
        return 0xfffd;
    }
    for (int k = 1; k <= extra; ++k) {
        if ((byte(i + k) & 0xc0) != 0x80) {
            ++i;
            return 0xfffd;
        }
        cp = (cp << 6) | (byte(i + k) & 0x3f);
    }
    // Overlong forms are rejected (C0 80 decodes to 0, below min 0x80), as are values past
    // U+10FFFF and surrogate code points.
    if (cp < min || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) {
        ++i;
        return 0xfffd;
    }
    i += extra + 1;
    return cp;
}

std::string Utf16Bytes(std::string_view utf8) {
    std::string out;
    const auto put = [&](char32_t unit) {
        out.push_back(static_cast<char>(unit & 0xff));
        out.push_back(static_cast<char>((unit >> 8) & 0xff));
    };
    for (size_t i = 0; i < utf8.size();) {
        char32_t cp = DecodeUtf8(utf8, i);
        // Example: U+1F600 becomes 0xF600, giving the pair D83D DE00, each unit stored low byte
        // first.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            put(0xd800 + (cp >> 10));
            put(0xdc00 + (cp & 0x3ff));
        } else {
            put(cp);
        }
    }
    // The closing zero character adds two zero bytes.
    put(0);
    return out;
}

std::string Convert(std::string_view value, CommentConversion mode, bool* nonAscii) {
    switch (mode) {
        case CommentConversion::Native:
        case CommentConversion::Oem:
            return std::string(value);
        case CommentConversion::AsciiOnly: {
            std::string out(value);
            for (char& c : out) {
                if (static_cast<unsigned char>(c) & 0x80) {
                    c = '?';
                    if (nonAscii) *nonAscii = true;
                }
            }
            return out;
        }
        case CommentConversion::Utf16:
            return Utf16Bytes(value);
    }
    // Reached only for a value outside the enum's named cases.
    return std::string(value);
}

// The new stream goes straight into the safe writer's temporary.
long WriteToWriter(const void* buffer, size_t size, size_t count, void* sink) {
    auto* writer = static_cast<SafeFileWriter*>(sink);
    // Returns the item count on success and 0 when Append fails, so the editor's length check sees
    // a short write.
    if (size == 0) return -1;
    if (!writer->Append(static_cast<const char*>(buffer), size * count)) return 0;
    return static_cast<long>(count);
}

}  // namespace

std::span<const OggStandardField> OggStandardFields() {
    return kStandardFields;
}

bool ValidFieldName(std::string_view name) {
    for (char ch : name) {
        const auto c = static_cast<unsigned char>(ch);
        // 0x3D is "=". An empty name passes, so "=x" parses with an empty Name and Text "x".
        if (c < 0x20 || c > 0x7d || c == 0x3d) return false;
    }
    return true;
}

TStrComments ParseComments(const vorbis_comment& comments, CommentConversion mode, bool* nonAscii) {
    TStrComments parsed;
    // Null arrays count as no comments, and a null text or a non-positive length counts as an
    // empty comment.
    const int count = comments.user_comments ? comments.comments : 0;
    parsed.reserve(count > 0 ? static_cast<size_t>(count) : 0);
    for (int i = 0; i < count; ++i) {
        const char* text = comments.user_comments[i];
        const int length = comments.comment_lengths ? comments.comment_lengths[i] : 0;
        const std::string_view comment = text && length > 0
                                             ? std::string_view(text, static_cast<size_t>(length))
                                             : std::string_view();
        TStrComment c;
        std::string_view value = comment;
        const size_t eq = comment.find('=');
        if (eq != std::string_view::npos && ValidFieldName(comment.substr(0, eq))) {
            c.Name.assign(comment.substr(0, eq));
            value = comment.substr(eq + 1);
        }
        c.Value = Convert(value, mode, nonAscii);
        c.Text = c.Name.empty() ? c.Value : c.Name + "=" + c.Value;
        parsed.push_back(std::move(c));
    }
    return parsed;
}

std::string EditOggCommentsCallback(const std::string& path, const std::string& block) {
    OggCommentEdit edit(path, block, WriteToWriter);
    // A unique hidden temporary beside the file, as every rewrite uses: a fixed name such as
    // "song.ogg.temp" could be a file of the user's, or a queued one.
    SafeFileWriter writer(path, false, &edit.Stamp());
    if (!writer.Ok()) writer.ThrowFailure();
    edit.Write(&writer, &writer);
    // The input is closed before Commit puts the temporary in place of the file.
    edit.CloseInput();
    if (!writer.Commit()) writer.ThrowFailure();
    return path;
}

}  // namespace tavrik
