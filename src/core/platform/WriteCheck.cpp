#include "platform/WriteCheck.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "base/Errors.h"
#include "platform/FdIo.h"
#include "platform/SafeFile.h"

namespace tavrik {

namespace {

[[noreturn]] void Refuse(const std::string& path, int error, bool exists) {
    throw TavrikError("Cannot create file " + path + ": " + SystemReason(error) +
                      (exists ? "; the file is unchanged" : ""));
}

// The file the content would land in: links resolved, or the path itself when it is new.
std::string ResolvedTarget(const std::string& path) {
    char resolved[PATH_MAX];
    return ::realpath(path.c_str(), resolved) ? std::string(resolved) : path;
}

}  // namespace

void CheckWritable(const std::string& path) {
    // As the writer has it: a file without write bits is read-only for everyone, and only
    // others than the superuser are asked about the file's rights.
    const bool root = ::geteuid() == 0;
    struct stat st {};
    const bool exists = ::stat(path.c_str(), &st) == 0;
    if (exists) {
        if (S_ISDIR(st.st_mode)) Refuse(path, EISDIR, true);
        if ((st.st_mode & 0222) == 0 || (!root && ::access(path.c_str(), W_OK) != 0)) {
            Refuse(path, EACCES, true);
        }
    }
    // The new content goes to a temporary beside the file, which then takes its place.
    const std::string folder = FolderOf(exists ? ResolvedTarget(path) : path);
    struct stat folderStat {};
    if (::stat(folder.c_str(), &folderStat) != 0) Refuse(path, errno, exists);
    if (!S_ISDIR(folderStat.st_mode)) Refuse(path, ENOTDIR, exists);
    // Asked of the superuser too: a read-only file system refuses everyone.
    if (::access(folder.c_str(), W_OK | X_OK) != 0) Refuse(path, errno, exists);
}

}  // namespace tavrik
