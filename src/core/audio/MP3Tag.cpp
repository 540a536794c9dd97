#include "audio/MP3Tag.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "base/Errors.h"
#include "platform/CommittedWrites.h"
#include "platform/SafeFile.h"

namespace tavrik {

namespace {

constexpr char kFileMissing[] = "File does not exist!";
constexpr char kFileTooSmall[] = "File too small to be a MP3 file!";
constexpr char kNoTag[] = "MP3 does not contain a mp3 tag or wrong file format!";

using L = ID3v1Layout;

// Closes a descriptor when it goes out of scope.
class FileHandle {
public:
    explicit FileHandle(int fd) : fd_(fd) {}
    ~FileHandle() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    int Get() const { return fd_; }
    // Takes another descriptor in place of the current one.
    void Reset(int fd) {
        Close();
        fd_ = fd;
    }
    bool Ok() const { return fd_ >= 0; }
    // Closes now; false when closing reports an error (data may not have reached the disk).
    bool Close() {
        int fd = fd_;
        fd_ = -1;
        return fd < 0 || ::close(fd) == 0;
    }

private:
    int fd_;
};

bool ReadAt(int fd, char* buffer, size_t size, off_t offset) {
    while (size > 0) {
        ssize_t n = ::pread(fd, buffer, size, offset);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        buffer += n;
        size -= static_cast<size_t>(n);
        offset += n;
    }
    return true;
}

bool WriteAt(int fd, const char* data, size_t size, off_t offset) {
    while (size > 0) {
        ssize_t n = ::pwrite(fd, data, size, offset);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<size_t>(n);
        offset += n;
    }
    return true;
}

// Opens a file for rewriting its tail; a file without any write permission bit counts as
// read-only for every user, the superuser included, as everywhere else in the program.
int OpenForWriting(const std::string& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) == 0 && (st.st_mode & 0222) == 0) {
        errno = EACCES;
        return -1;
    }
    return ::open(path.c_str(), O_RDWR | O_CLOEXEC);
}

off_t FileSize(int fd) {
    struct stat st;
    return ::fstat(fd, &st) == 0 ? st.st_size : -1;
}

// A tag is written in place, not renamed into place: the run's closing sync is told of it too.
void NoteWrittenInPlace(int fd, const std::string& path, uint64_t bytes) {
    struct stat st;
    if (::fstat(fd, &st) == 0) NoteCommittedWrite(st.st_dev, FolderOf(path), bytes);
}

// The last 128 bytes of a file longer than 128 bytes; empty when it is not that long.
std::string LastBlock(int fd, off_t size, const std::string& path) {
    if (size <= static_cast<off_t>(L::kSize)) return {};
    std::string block(L::kSize, '\0');
    if (!ReadAt(fd, block.data(), L::kSize, size - static_cast<off_t>(L::kSize))) {
        Fail("Cannot read file %s: %s", {path, std::strerror(errno != 0 ? errno : EIO)});
    }
    return block;
}

bool BeginsWithTag(const std::string& block) {
    return block.compare(0, 3, "TAG") == 0;
}

// A field's bytes without the spaces at its end; zero bytes stay part of the value.
std::string FieldText(const std::string& block, size_t offset, size_t width) {
    std::string text = block.substr(offset, width);
    size_t end = text.find_last_not_of(' ');
    text.erase(end == std::string::npos ? 0 : end + 1);
    return text;
}

std::string NameOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

constexpr size_t kID3v2HeaderSize = 10;

// A whole ID3v2 header, not just its three letters: a known version (2.2 to 2.4), a revision,
// no flag the version does not define, and a syncsafe size (seven bits a byte).
bool IsID3v2Header(const char* h) {
    const auto byte = [&](int i) { return static_cast<unsigned char>(h[i]); };
    if (std::memcmp(h, "ID3", 3) != 0 || byte(3) < 2 || byte(3) > 4 || byte(4) == 0xff) {
        return false;
    }
    const unsigned definedFlags = byte(3) == 2 ? 0xc0 : byte(3) == 3 ? 0xe0 : 0xf0;
    if ((byte(5) & ~definedFlags) != 0) return false;
    for (int i = 6; i < 10; ++i) {
        if (byte(i) >= 0x80) return false;
    }
    return true;
}

}  // namespace

bool HasMp3Content(const std::string& path) {
    FileHandle file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!file.Ok()) Fail("Cannot open file %s: %s", {path, std::strerror(errno)});
    const off_t size = FileSize(file.Get());
    char start[kID3v2HeaderSize] = {};
    const size_t got = static_cast<size_t>(std::min<off_t>(size, sizeof start));
    if (got < 3 || !ReadAt(file.Get(), start, got, 0)) return false;
    const auto byte = [&](int i) { return static_cast<unsigned char>(start[i]); };
    if (got == sizeof start && IsID3v2Header(start)) return true;  // an ID3v2 tag comes first
    if (byte(0) == 0xff && (byte(1) & 0xe0) == 0xe0) return true;  // an MPEG audio frame
    // A file tagged before (audio with something in front of its first frame) stays editable.
    const std::string last = LastBlock(file.Get(), size, path);
    return !last.empty() && BeginsWithTag(last);
}

void TMP3Tag::SetFileName(const std::string& path) {
    fileName_ = path;
    ReadTag();
    if (onFileRead) onFileRead();
}

void TMP3Tag::ReportError() {
    if (onError) onError(lastError_);
}

void TMP3Tag::ReadTag() {
    tagFound_ = false;
    record_ = ID3v1Record{};
    if (!RegularFileExists(fileName_)) {
        lastError_ = kFileMissing;
        ReportError();
        return;
    }
    FileHandle file(::open(fileName_.c_str(), O_RDONLY | O_CLOEXEC));
    if (!file.Ok()) Fail("Cannot open file %s: %s", {fileName_, std::strerror(errno)});
    const off_t size = FileSize(file.Get());
    if (size < 0) Fail("Cannot read file %s: %s", {fileName_, std::strerror(errno)});
    if (size <= static_cast<off_t>(L::kSize)) {
        lastError_ = kFileTooSmall;
        file.Close();
        ReportError();
        return;
    }
    const std::string block = LastBlock(file.Get(), size, fileName_);
    file.Close();
    record_.identifier = FieldText(block, 0, 3);
    record_.title = FieldText(block, L::kTitle, L::kTextWidth);
    record_.artist = FieldText(block, L::kArtist, L::kTextWidth);
    record_.album = FieldText(block, L::kAlbum, L::kTextWidth);
    record_.year = FieldText(block, L::kYear, L::kYearWidth);
    record_.comment = FieldText(block, L::kComment, L::kTextWidth);
    record_.genre = static_cast<uint8_t>(block[L::kGenre]);
    if (record_.identifier == "TAG") {
        tagFound_ = true;
        return;
    }
    // No tag: the record a new tag starts from, titled after the file.
    lastError_ = kNoTag;
    record_ = ID3v1Record{};
    record_.identifier = "TAG";
    record_.title = NameOf(fileName_).substr(0, L::kTextWidth);
    ReportError();
}

std::string TMP3Tag::TagBytes(const ID3v1Record& record) {
    std::string tag(L::kSize, '\0');
    auto place = [&](size_t offset, const std::string& text, size_t width) {
        tag.replace(offset, std::min(text.size(), width), text, 0, width);
    };
    tag.replace(0, 3, "TAG");
    place(L::kTitle, record.title, L::kTextWidth);
    place(L::kArtist, record.artist, L::kTextWidth);
    place(L::kAlbum, record.album, L::kTextWidth);
    place(L::kYear, record.year, L::kYearWidth);
    place(L::kComment, record.comment, L::kTextWidth);
    tag[L::kGenre] = static_cast<char>(record.genre);
    return tag;
}

void TMP3Tag::WriteTag() {
    lastError_.clear();
    if (!RegularFileExists(fileName_)) {
        lastError_ = kFileMissing;
        ReportError();
        return;
    }
    FileHandle file(OpenForWriting(fileName_));
    if (!file.Ok()) Fail("Cannot open file %s: %s", {fileName_, std::strerror(errno)});
    const off_t size = FileSize(file.Get());
    if (size < 0) Fail("Cannot read file %s: %s", {fileName_, std::strerror(errno)});
    const std::string old = LastBlock(file.Get(), size, fileName_);
    const bool replace = !old.empty() && BeginsWithTag(old);
    const off_t position = replace ? size - static_cast<off_t>(L::kSize) : size;
    const std::string tag = TagBytes(record_);
    if (!WriteAt(file.Get(), tag.data(), tag.size(), position)) {
        const int error = errno;
        // Put the file back as it was: cut an appended tail off, or restore the old tag.
        if (replace) {
            (void)WriteAt(file.Get(), old.data(), old.size(), position);
        } else {
            (void)!::ftruncate(file.Get(), size);
        }
        Fail("Cannot write file %s: %s", {fileName_, std::strerror(error)});
    }
    NoteWrittenInPlace(file.Get(), fileName_, tag.size());
    if (!file.Close()) Fail("Cannot write file %s: %s", {fileName_, std::strerror(errno)});
}

void TMP3Tag::RemoveTag() {
    if (RegularFileExists(fileName_)) {
        FileHandle file(OpenForWriting(fileName_));
        const bool writable = file.Ok();
        if (!writable) {
            // A file we may only read is fine as long as there is nothing to cut off.
            file.Reset(::open(fileName_.c_str(), O_RDONLY | O_CLOEXEC));
            if (!file.Ok()) Fail("Cannot open file %s: %s", {fileName_, std::strerror(errno)});
        }
        const off_t size = FileSize(file.Get());
        if (size < 0) Fail("Cannot read file %s: %s", {fileName_, std::strerror(errno)});
        const std::string last = LastBlock(file.Get(), size, fileName_);
        if (!last.empty() && BeginsWithTag(last)) {
            if (!writable) Fail("Cannot open file %s: %s", {fileName_, std::strerror(EACCES)});
            // Cutting the tail off is a single step: the audio data before it is untouched.
            if (::ftruncate(file.Get(), size - static_cast<off_t>(L::kSize)) != 0) {
                Fail("Cannot write file %s: %s", {fileName_, std::strerror(errno)});
            }
            NoteWrittenInPlace(file.Get(), fileName_, 0);
        }
        file.Close();
    }
    record_ = ID3v1Record{};
    ReadTag();
}

void TMP3Tag::SetField(std::string& field, std::string_view text, size_t width) {
    field.assign(text.substr(0, width));
    if (onFieldChanged) onFieldChanged();
}

void TMP3Tag::SetTitle(std::string_view text) {
    SetField(record_.title, text, L::kTextWidth);
}
void TMP3Tag::SetArtist(std::string_view text) {
    SetField(record_.artist, text, L::kTextWidth);
}
void TMP3Tag::SetAlbum(std::string_view text) {
    SetField(record_.album, text, L::kTextWidth);
}
void TMP3Tag::SetYear(std::string_view text) {
    SetField(record_.year, text, L::kYearWidth);
}
void TMP3Tag::SetComment(std::string_view text) {
    SetField(record_.comment, text, L::kTextWidth);
}

void TMP3Tag::SetGenre(int number) {
    record_.genre = static_cast<uint8_t>(number & 0xff);
    if (onFieldChanged) onFieldChanged();
}

}  // namespace tavrik
