#pragma once

// The records an undo archive holds, as its format reads them and its store hands them out.

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace tavrik {

// What went wrong with an archive; `what()` is the user's text, `path` the file concerned.
class UndoArchiveError : public std::runtime_error {
public:
    UndoArchiveError(const std::string& text, std::string path)
        : std::runtime_error(text), path_(std::move(path)) {}
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

// One file held by an archive.
struct ArchiveEntry {
    std::string path;  // absolute: the archive's base folder and the entry's relative path
    int64_t modifiedSeconds = 0;
    int64_t modifiedNanoseconds = 0;
    uint32_t mode = 0;
    uint64_t size = 0;
    uint32_t contentChecksum = 0;  // a copied entry's CRC-32 of its whole content, as stored
    bool tailOnly = false;         // a tail snapshot: `tail` holds the file's last bytes
    std::string tail;
    // A linked snapshot's entry: its content is the inode linked in just before the run
    // replaced the file (`linkTaken`), with that checksum; never linked, it was not replaced.
    bool linked = false;
    bool linkTaken = false;
    uint32_t linkedChecksum = 0;
    uint32_t number = 0;  // the entry's place in the archive, its link's name
    // The device and inode of the file a linked entry stands for, as listed: a link whose record
    // a killed run did not write is known by them.
    uint64_t device = 0, inode = 0;
};

// A file renamed by the run, as a names snapshot records it (absolute paths).
struct RenameRecord {
    std::string from, to;
    uint64_t inode = 0;  // of the file renamed: tells a rename already undone
};

// A file as it was when the run ended, as compared before undo.
struct FileState {
    std::string path;  // absolute
    bool exists = false;
    uint64_t size = 0;
    int64_t modifiedSeconds = 0;
    int64_t modifiedNanoseconds = 0;
    // SHA-256 of the content (of its last bytes for a tail snapshot): a file changed on
    // purpose to look unchanged would need a collision.
    std::array<unsigned char, 32> digest{};
    bool operator==(const FileState&) const = default;
};

}  // namespace tavrik
