#pragma once

#include <sys/stat.h>

#include <optional>
#include <string>

namespace tavrik {

// Writes a file's new content so that the file is never left half-written: the content goes
// to a temporary file in the same folder that replaces the original on Commit. A symbolic link
// is followed (the link stays a link); a file with several hard links is rewritten in place on
// Commit, after the whole content is in memory, so the links stay shared. A read-only file is
// refused. Without Commit nothing changes.
class SafeFileWriter {
public:
    explicit SafeFileWriter(const std::string& path, bool createFolders = false);
    ~SafeFileWriter();
    SafeFileWriter(const SafeFileWriter&) = delete;
    SafeFileWriter& operator=(const SafeFileWriter&) = delete;

    // False when the file cannot be written (read-only, no rights in the folder).
    bool Ok() const { return ok_; }
    bool Append(const char* data, size_t size);
    // Replaces the file. `mode` sets the permission bits (default: the original's, or those
    // of a new file); `times` (access, modification) sets the file times.
    bool Commit(std::optional<mode_t> mode = std::nullopt, const timespec* times = nullptr);

private:
    // Declared first: the constructor fills them while it resolves target_.
    struct stat original_ {};
    bool exists_ = false;
    std::string target_;
    std::string temp_;
    std::string inMemory_;  // for files with several hard links
    int fd_ = -1;
    bool ok_ = false;
    bool inPlace_ = false;
};

}  // namespace tavrik
