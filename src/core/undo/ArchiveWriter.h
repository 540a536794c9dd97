#pragma once

// Writing a new undo archive: the files it holds, the archive under its temporary name, and
// the copied entries of the whole kind.

#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <vector>

#include "undo/ArchiveFormat.h"

namespace tavrik::archive {

// A file to archive: the name it was queued under (for messages), its resolved path, and its
// status when it was listed.
struct Source {
    std::string given, resolved;
    struct stat status {};
};

// The files to archive: each existing regular file once, by its resolved path. Throws when the
// archive itself is among the files (the run would overwrite the archive, or the snapshot the
// file).
std::vector<Source> FilesToArchive(const std::string& archivePath,
                                   const std::vector<std::string>& files);

// The deepest folder that holds every file ("/" at worst).
std::string CommonFolder(const std::vector<Source>& files);

// An archive being written: under a temporary name beside its path, renamed into place by
// Finish. Until then a failure removes the temporary file and an older archive stays as it
// was. Every error throws "Cannot write to archive" naming the archive.
class NewArchive {
public:
    NewArchive(const std::string& archivePath, const ArchiveHeader& header);
    ~NewArchive();
    NewArchive(const NewArchive&) = delete;
    NewArchive& operator=(const NewArchive&) = delete;

    int Fd() const { return fd_; }
    const std::string& Path() const { return path_; }
    void Write(const std::string& bytes);
    // Appends the end record for `count` entries and the tag of all it holds, syncs, and renames
    // the archive into place.
    void Finish(uint32_t count);

private:
    std::string path_, temp_;
    int fd_ = -1;
    UserSecret key_;
};

// Appends a whole (copied) entry for the file; false when it is gone since it was listed.
bool AppendCopiedEntry(NewArchive& out, const Source& source, const std::string& relative,
                       int compressionLevel);

}  // namespace tavrik::archive
