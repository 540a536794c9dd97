/*
 * Builds the dry-run previews of the tag operations. The ID3v1 previews read the file's last 128
 * bytes themselves, compare them with the bytes the edited tag would have, and list the fields
 * whose shown text differs. The Ogg preview runs the comment edit against an output that discards
 * everything, then compares the comments before and after. Each preview makes the run's refusals
 * before it describes a change, returns Unchanged when nothing would differ, and reports failures
 * as TavrikError through Fail.
 */
#include "audio/TagPreview.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "audio/ID3Genres.h"
#include "audio/ID3Operations.h"
#include "audio/MP3Tag.h"
#include "audio/OggCommentEdit.h"
#include "base/Errors.h"
#include "platform/SafeFile.h"
#include "platform/WriteCheck.h"

namespace tavrik {

namespace {

using L = ID3v1Layout;

// Shown as the old side of a field the file lacks, and as the new side of a field that goes.
constexpr const char* kNone = "(none)";
constexpr const char* kRemoved = "(removed)";

// Where one field lies in the 128-byte tag; the offsets and widths come from ID3v1Layout.
struct ID3Field {
    const char* name;
    size_t offset;
    size_t width;
};

// The fields in the order the preview lists them; the genre is a single byte, shown by name.
constexpr ID3Field kID3Fields[] = {
    {"TITLE", L::kTitle, L::kTextWidth},     {"ARTIST", L::kArtist, L::kTextWidth},
    {"ALBUM", L::kAlbum, L::kTextWidth},     {"YEAR", L::kYear, L::kYearWidth},
    {"COMMENT", L::kComment, L::kTextWidth}, {"GENRE", L::kGenre, 1},
};

// A missing file is Skipped with a reason, not reported as an error.
FilePreview NotFound(const std::string& path) {
    FilePreview preview;
    preview.status = FileStatus::Skipped;
    preview.reason = "not found";
    preview.text = path + ": not found; nothing is written\n";
    return preview;
}

FilePreview Unchanged(const std::string& path, const std::string& what) {
    FilePreview preview;
    preview.status = FileStatus::Unchanged;
    preview.text = path + ": " + what + "\n";
    return preview;
}

std::string ChangeLine(std::string_view name, const std::string& before, const std::string& after) {
    return "  " + std::string(name) + ": " + before + " -> " + after + "\n";
}

// The file's ID3v1 tag, its last 128 bytes, or empty when it has none. Fails as the tag code
// does when the file cannot be read.
std::string ID3TagBlock(const std::string& path) {
    // The descriptor is closed before any Fail, which throws, so neither the open nor the read
    // failure leaks it.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) Fail("Cannot open file %s: %s", {path, std::strerror(errno)});
    struct stat st;
    ssize_t got = 0;
    int error = 0;
    // Only a file longer than the tag is read: at 128 bytes or fewer `got` stays 0 and the result
    // is empty.
    std::string block(L::kSize, '\0');
    if (::fstat(fd, &st) != 0) {
        error = errno;
    } else if (st.st_size > static_cast<off_t>(L::kSize)) {
        got = ::pread(fd, block.data(), L::kSize, st.st_size - static_cast<off_t>(L::kSize));
        if (got < 0) error = errno;
        // A short read of the last bytes counts as an I/O error rather than as no tag.
        if (got >= 0 && got != static_cast<ssize_t>(L::kSize)) error = EIO;
    }
    ::close(fd);
    if (error != 0) Fail("Cannot read file %s: %s", {path, std::strerror(error)});
    // A tag is present only when the block starts with "TAG".
    if (got != static_cast<ssize_t>(L::kSize) || block.compare(0, 3, "TAG") != 0) return {};
    return block;
}

// The refusals of the tag writer, which opens the file for writing in place: a file without a
// write bit is read-only for the superuser too.
void CheckTagWritable(const std::string& path) {
    struct stat st;
    int error = 0;
    // The write bits are checked first, since access() would let the superuser pass; when stat
    // fails, the access call still runs and its errno is reported.
    if (::stat(path.c_str(), &st) == 0 && (st.st_mode & 0222) == 0) {
        error = EACCES;
    } else if (::access(path.c_str(), W_OK) != 0) {  // the superuser meets a read-only disk
        error = errno;
    }
    if (error != 0) Fail("Cannot open file %s: %s", {path, std::strerror(error)});
}

// A field of a 128-byte tag as a reader shows it: without the zero bytes and spaces that pad
// it; the genre by its name.
std::string ID3FieldText(const std::string& tag, const ID3Field& field) {
    // The genre byte is read unsigned, giving 0 to 255; a number without a known name is shown as
    // its digits.
    if (field.offset == L::kGenre) {
        const int number = static_cast<unsigned char>(tag[L::kGenre]);
        const std::string_view name = ID3GenreName(number);
        return name.empty() ? std::to_string(number) : std::string(name);
    }
    std::string text = tag.substr(field.offset, field.width);
    // The view's explicit length of 2 keeps the NUL in the set; a field made only of padding gives
    // npos and is erased to empty, and "Abc  \0\0" becomes "Abc".
    const size_t end = text.find_last_not_of(std::string_view("\0 ", 2));
    text.erase(end == std::string::npos ? 0 : end + 1);
    return text;
}

// Only a to z are raised and every other byte stays as it is, so names match without regard to
// case for ASCII only.
std::string UpperAscii(std::string_view text) {
    std::string upper(text);
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return upper;
}

// The new stream of a dry run goes nowhere.
long DiscardStream(const void*, size_t size, size_t count, void*) {
    // Claims that every item was written; a zero item size is reported as a failure.
    return size == 0 ? -1 : static_cast<long>(count);
}

// The comment lines of an edit: each comment written against the file's last one of that name,
// then the file's comments that the edit drops.
std::string OggChangeLines(const TStrComments& before, const std::vector<std::string>& after) {
    std::string lines;
    std::vector<std::string> written;
    for (const std::string& entry : after) {
        // An entry without "=" is all name, with an empty value.
        const size_t eq = entry.find('=');
        const std::string name = entry.substr(0, eq);
        const std::string value = eq == std::string::npos ? std::string() : entry.substr(eq + 1);
        const std::string upper = UpperAscii(name);
        written.push_back(upper);
        const TStrComment* old = nullptr;
        // The scan runs to the end, so with repeated names the last earlier comment is the one
        // compared.
        for (const TStrComment& c : before) {
            if (!c.Name.empty() && UpperAscii(c.Name) == upper) old = &c;
        }
        // A name the file lacked shows (none); an unchanged value gives no line.
        if (!old) {
            lines += ChangeLine(name, kNone, QuotedTagText(value));
        } else if (old->Value != value) {
            lines += ChangeLine(name, QuotedTagText(old->Value), QuotedTagText(value));
        }
    }
    // Earlier comments whose name matches none of the new entries are listed as dropped; one with
    // an empty name is shown by its whole text.
    for (const TStrComment& c : before) {
        bool kept = false;
        for (const std::string& name : written)
            kept = kept || (!c.Name.empty() && UpperAscii(c.Name) == name);
        if (kept) continue;
        lines += c.Name.empty() ? "  " + QuotedTagText(c.Text) + " -> " + kRemoved + "\n"
                                : ChangeLine(c.Name, QuotedTagText(c.Value), kRemoved);
    }
    return lines;
}

}  // namespace

std::string QuotedTagText(std::string_view text) {
    // Each control byte becomes two upper-case hex digits, so a line feed is written as \x0A;
    // bytes from 0x80 up pass unchanged.
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string quoted = "\"";
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (ch == '"' || ch == '\\') {
            quoted += '\\';
            quoted += ch;
        } else if (c < 0x20 || c == 0x7f) {
            quoted += "\\x";
            quoted += kHex[c >> 4];
            quoted += kHex[c & 15];
        } else {
            quoted += ch;
        }
    }
    return quoted + "\"";
}

FilePreview PreviewEditID3Tags(const std::string& path, const std::string& block) {
    const TMP3Tag tag = EditedID3Tag(path, block);
    // The run writes nothing to a file that is not there.
    if (!RegularFileExists(path)) return NotFound(path);
    CheckTagWritable(path);
    const std::string before = ID3TagBlock(path);
    // The bytes the edited tag would have, compared whole with the file's current tag.
    const std::string after = TMP3Tag::TagBytes(tag.Record());
    if (before == after) return Unchanged(path, "the ID3v1 tag stays as it is");
    std::string lines;
    for (const ID3Field& field : kID3Fields) {
        const std::string old = before.empty() ? std::string() : ID3FieldText(before, field);
        const std::string now = ID3FieldText(after, field);
        // A field whose shown text stays the same is skipped; with no tag before, old is empty, so
        // only the new non-empty fields are listed, each against (none).
        if (old == now && !(before.empty() && !now.empty())) continue;
        lines +=
            ChangeLine(field.name, before.empty() ? kNone : QuotedTagText(old), QuotedTagText(now));
    }
    FilePreview preview;
    // The middle case is reached when the bytes differ only where no shown text does, such as in
    // the padding that ID3FieldText strips.
    if (before.empty()) {
        preview.text = path + ": a new ID3v1 tag\n" + lines;
    } else if (lines.empty()) {
        preview.text = path + ": the ID3v1 tag is rewritten; no field's text changes\n";
    } else {
        preview.text = path + ":\n" + lines;
    }
    return preview;
}

FilePreview PreviewRemoveID3Tags(const std::string& path, const std::string& /*block*/) {
    // Writability is checked only once a tag is found, so a read-only file with nothing to remove
    // is still Unchanged.
    if (!RegularFileExists(path)) return NotFound(path);
    const std::string before = ID3TagBlock(path);
    if (before.empty()) return Unchanged(path, "no ID3v1 tag; nothing changes");
    CheckTagWritable(path);
    FilePreview preview;
    preview.text = path + ": the ID3v1 tag is removed\n";
    for (const ID3Field& field : kID3Fields) {
        const std::string old = ID3FieldText(before, field);
        if (!old.empty()) preview.text += ChangeLine(field.name, QuotedTagText(old), kRemoved);
    }
    return preview;
}

FilePreview PreviewEditOggComments(const std::string& path, const std::string& block) {
    // The edit gets DiscardStream as its output, so the Write below produces no file.
    OggCommentEdit edit(path, block, DiscardStream);
    CheckWritable(path);
    edit.Write(nullptr, nullptr);

    std::vector<std::string> before;
    for (const TStrComment& c : edit.Before()) before.push_back(c.Text);
    // The full comment texts are compared in order, so a change of order alone still goes on to
    // the line listing.
    if (before == edit.After()) return Unchanged(path, "the comments stay as they are");
    const std::string lines = OggChangeLines(edit.Before(), edit.After());
    FilePreview preview;
    // No lines means the texts differ only in order, in the case of a name, or in repeats, since
    // OggChangeLines matches names without regard to case and lists only changed values.
    preview.text = lines.empty()
                       ? path + ": the comments are rewritten in order; no value changes\n"
                       : path + ":\n" + lines;
    return preview;
}

}  // namespace tavrik
