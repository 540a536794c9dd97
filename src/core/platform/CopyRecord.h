#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tavrik {

// What a writer records at the end of a complete temporary before copying it in place over a
// file with several hard links: the file it is for (by device and inode, with its size and
// time before the copy, and its full name in the folder) and how much of the temporary is
// content. Only a temporary carrying a valid record is ever copied over a file by the
// recovery of an interrupted run.
struct CopyRecord {
    uint64_t contentSize = 0;
    uint64_t device = 0;
    uint64_t inode = 0;
    uint64_t size = 0;  // of the file before the copy
    int64_t modifiedSeconds = 0;
    int64_t modifiedNanoseconds = 0;
    std::string name;  // of the file, in the temporary's folder

    // The record of a copy of `contentSize` bytes over the file `name` of status `st`.
    static CopyRecord For(const struct stat& st, const std::string& name, uint64_t contentSize);
    // Whether `st` is the file the record was made for (the same device and inode).
    bool IsTheFile(const struct stat& st) const;
};

// The bytes appended after the content.
std::string EncodeCopyRecord(const CopyRecord& record);
// The record at the end of the open temporary of `fileSize` bytes; none when there is no
// valid one (a file that is not ours, or one cut short).
std::optional<CopyRecord> ReadCopyRecord(int fd, off_t fileSize);

// The 64-bit FNV-1a of the bytes: a stable, cheap hash for names and records (not a guard
// against anyone who means harm).
uint64_t Fnv1a(std::string_view bytes);

}  // namespace tavrik
