/*
 * Maps the generic editor's file attributes onto POSIX calls: read-only is the owner write bit,
 * hidden is a leading dot, and time and name changes go through stat, utimensat and a no-replace
 * rename. WriteHidden renames through RenameInFolder and hands back the new path, so later calls
 * on the same file must use it.
 */
#include "files/GenericFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "files/Renaming.h"
#include "platform/SafeFile.h"

namespace tavrik {

GenericAttributes ReadGenericAttributes(const std::string& path) {
    GenericAttributes a;
    struct stat st;
    // A failed stat leaves readOnly false; hidden is judged from the name alone, so it is set even
    // for a file that cannot be read.
    if (::stat(path.c_str(), &st) == 0) a.readOnly = (st.st_mode & S_IWUSR) == 0;
    a.hidden = SplitPath(path).name.rfind('.', 0) == 0;
    return a;
}

bool ReadModifiedTime(const std::string& path, std::int64_t& seconds) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return false;
    seconds = static_cast<std::int64_t>(st.st_mtim.tv_sec);
    return true;
}

bool WriteModifiedTime(const std::string& path, std::int64_t seconds) {
    struct timespec times[2];
    times[0].tv_sec = 0;
    // UTIME_OMIT leaves the access time untouched; only the modification time is set, with zero
    // nanoseconds.
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = static_cast<time_t>(seconds);
    times[1].tv_nsec = 0;
    // Like the original platform, a file without write access keeps its time.
    if (::access(path.c_str(), W_OK) != 0) return false;
    return ::utimensat(AT_FDCWD, path.c_str(), times, 0) == 0;
}

bool RenameInFolder(const std::string& path, const std::string& newName, std::string& newPath) {
    if (newName.empty() || newName.find('/') != std::string::npos || newName == "." ||
        newName == "..") {
        return false;
    }
    std::string target = SplitPath(path).folder + "/" + newName;
    // Renaming to the same name counts as a failure, not as a no-op.
    if (target == path) return false;
    if (!RenameNoReplace(path, target)) return false;
    newPath = std::move(target);
    return true;
}

bool WriteReadOnly(const std::string& path, bool readOnly) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return false;
    // Only permission bits are kept, so the comparison and chmod ignore the file-type bits; e.g.
    // 0644 made read-only becomes 0444, and 0444 made writable becomes 0644.
    mode_t mode = st.st_mode & 07777;
    mode_t wanted = readOnly ? (mode & ~(S_IWUSR | S_IWGRP | S_IWOTH)) : (mode | S_IWUSR);
    if (wanted == mode) return true;
    return ::chmod(path.c_str(), wanted) == 0;
}

bool WriteHidden(std::string& path, bool hidden) {
    const std::string name = SplitPath(path).name;
    const bool isHidden = name.rfind('.', 0) == 0;
    if (isHidden == hidden) return true;
    std::string newName = name;
    if (hidden) {
        newName.insert(0, ".");
    } else {
        // All leading dots go: "..notes" becomes "notes"; a name of only dots becomes empty and
        // RenameInFolder refuses it.
        newName.erase(0, newName.find_first_not_of('.'));
    }
    std::string newPath;
    if (!RenameInFolder(path, newName, newPath)) return false;
    path = std::move(newPath);
    return true;
}

}  // namespace tavrik
