/*
 * Finds the last component of a path, raises the overwrite failure with the system's reason, and
 * opens a path's folder without following links.
 */
#include "undo/RestorePaths.h"

#include <cerrno>
#include <cstring>

#include "platform/NoFollowPath.h"
#include "platform/SafeFile.h"
#include "undo/ArchiveFormat.h"

namespace tavrik::restore {

using namespace archive;

std::string NameOf(const std::string& path) {
    // Without a slash, npos + 1 is 0 and the whole string is returned; "/a/b.mp3" gives "b.mp3".
    return path.substr(path.find_last_of('/') + 1);
}

void OverwriteFailed(const std::string& path, int error) {
    throw UndoArchiveError(
        std::string(archive::kOverwriteFailed) + " (" + std::strerror(error) + ")", path);
}

int OpenParent(const std::string& path, bool create) {
    const int fd = OpenFolderNoFollow(FolderOf(path), create);
    if (fd >= 0) return fd;
    // ELOOP or ENOTDIR means a link or a file stands where a folder is expected.
    if (errno == ELOOP || errno == ENOTDIR) throw UndoArchiveError(kThroughLink, path);
    if (errno == ENOENT) return -1;
    OverwriteFailed(path, errno);
}

}  // namespace tavrik::restore
