#include "audio/OggComments.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "audio/OggVorbisEditor.h"
#include "base/Errors.h"
#include "base/NumberText.h"
#include "engine/ParamBlock.h"
#include "platform/FdIo.h"
#include "platform/SafeFileWriter.h"

namespace tavrik {

namespace {

constexpr std::array<OggStandardField, 7> kStandardFields{{
    {"Title:", "TITLE", "TITLE"},
    {"Artist:", "ARTIST", "ARTIST"},
    {"Album:", "ALBUM", "ALBUM"},
    {"Track:", "TRACK", "TRACKNUMBER"},
    {"Date:", "DATE", "DATE"},
    {"Genre:", "GENRE", "GENRE"},
    {"Comment:", "COMMENT", "COMMENT"},
}};

// More custom fields than this in one block is taken as a mistake, not as a request.
constexpr int kMaxCustomFields = 65536;

std::string UpperAscii(std::string_view text) {
    std::string upper(text);
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return upper;
}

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
        extra = 1, cp = lead & 0x1f, min = 0x80;
    } else if ((lead & 0xf0) == 0xe0) {
        extra = 2, cp = lead & 0x0f, min = 0x800;
    } else if ((lead & 0xf8) == 0xf0) {
        extra = 3, cp = lead & 0x07, min = 0x10000;
    } else {
        ++i;
        return 0xfffd;
    }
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
        if (cp >= 0x10000) {
            cp -= 0x10000;
            put(0xd800 + (cp >> 10));
            put(0xdc00 + (cp & 0x3ff));
        } else {
            put(cp);
        }
    }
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
    return std::string(value);
}

// ---- streams handed to the Ogg editor ----

// An open file descriptor with the first error met on it.
struct FileStream {
    int fd = -1;
    int error = 0;
};

long ReadStream(void* buffer, size_t size, size_t count, void* source) {
    auto* stream = static_cast<FileStream*>(source);
    if (size == 0 || count == 0) return 0;
    const size_t wanted = size * count;
    size_t got = 0;
    while (got < wanted) {
        ssize_t n = ::read(stream->fd, static_cast<char*>(buffer) + got, wanted - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            stream->error = errno;
            return 0;
        }
        if (n == 0) break;
        got += static_cast<size_t>(n);
    }
    return static_cast<long>(got / size);
}

// The new stream goes straight into the safe writer's temporary.
long WriteToWriter(const void* buffer, size_t size, size_t count, void* sink) {
    auto* writer = static_cast<SafeFileWriter*>(sink);
    if (size == 0) return -1;
    if (!writer->Append(static_cast<const char*>(buffer), size * count)) return 0;
    return static_cast<long>(count);
}

// Closes a descriptor when it goes out of scope.
struct ScopedFd {
    int fd = -1;
    ~ScopedFd() {
        if (fd >= 0) ::close(fd);
    }
    bool Close() {
        int f = fd;
        fd = -1;
        return f < 0 || ::close(f) == 0;
    }
};

}  // namespace

std::span<const OggStandardField> OggStandardFields() {
    return kStandardFields;
}

bool ValidFieldName(std::string_view name) {
    for (char ch : name) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c > 0x7d || c == 0x3d) return false;
    }
    return true;
}

TStrComments ParseComments(const vorbis_comment& comments, CommentConversion mode, bool* nonAscii) {
    TStrComments parsed;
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
    std::array<bool, kStandardFields.size()> flagged{};
    for (size_t f = 0; f < kStandardFields.size(); ++f) {
        flagged[f] = ParamFlag(block, kStandardFields[f].key);
    }

    FileStream input;
    ScopedFd inputFd{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
    struct stat read;
    if (inputFd.fd < 0 || ::fstat(inputFd.fd, &read) != 0) {
        Fail("Cannot open file %s: %s", {path, SystemReason(errno)});
    }
    input.fd = inputFd.fd;
    const FileStamp stamp = FileStamp::Of(read);

    OggVorbisEditor editor;
    if (editor.Open(&input, ReadStream, WriteToWriter) != 0) {
        std::string reason = editor.LastError();
        if (input.error != 0) reason = SystemReason(input.error);
        throw TavrikError("Cannot open " + path + ": " + reason);
    }

    // The values the file has now; a later comment of a name replaces an earlier one.
    std::array<std::string, kStandardFields.size()> values;
    for (const TStrComment& c : ParseComments(*editor.Comments(), CommentConversion::Native)) {
        const std::string upper = UpperAscii(c.Name);
        for (size_t f = 0; f < kStandardFields.size(); ++f) {
            if (upper == kStandardFields[f].field) values[f] = c.Value;
        }
    }
    for (size_t f = 0; f < kStandardFields.size(); ++f) {
        if (flagged[f]) {
            values[f] = ParamValue(block, std::string(kStandardFields[f].key) + OggCommentKeys::kValueSuffix);
        }
    }
    int customCount = ParseInteger(ParamValue(block, OggCommentKeys::kCustomCount));
    if (customCount > kMaxCustomFields) {
        Fail("CUSTOM_COUNT %s is more custom fields than one file can take",
             {std::to_string(customCount)});
    }

    // A unique hidden temporary beside the file, as every rewrite uses: a fixed name such as
    // "song.ogg.temp" could be a file of the user's, or a queued one.
    SafeFileWriter writer(path, false, &stamp);
    if (!writer.Ok()) writer.ThrowFailure();

    vorbis_comment* comments = editor.Comments();
    vorbis_comment_clear(comments);
    for (size_t f = 0; f < kStandardFields.size(); ++f) {
        const std::string entry = std::string(kStandardFields[f].field) + "=" + values[f];
        vorbis_comment_add(comments, entry.c_str());
    }
    for (int i = 0; i < customCount; ++i) {
        const std::string n = std::to_string(i);
        const std::string entry =
            ParamValue(block, OggCommentKeys::kCustomName + n) + "=" +
            ParamValue(block, OggCommentKeys::kCustomValue + n);
        vorbis_comment_add(comments, entry.c_str());
    }

    const bool written = editor.Write(&writer) == 0;
    if (!written || input.error != 0) {
        // A read error looks like the end of the input to the editor: never take that output.
        std::string reason = written ? std::string() : editor.LastError();
        if (input.error != 0) reason = "cannot read " + path + ": " + SystemReason(input.error);
        if (!writer.Failure().empty()) reason = writer.Failure();
        throw TavrikError(reason.empty() ? "Cannot write comments"
                                         : "Cannot write comments: " + reason);
    }
    inputFd.Close();
    if (!writer.Commit()) writer.ThrowFailure();
    return path;
}

}  // namespace tavrik
