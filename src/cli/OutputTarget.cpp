/*
 * Checks whether a path may take a run's output file: lstat looks at the path itself and, for a
 * link, stat looks at its target; a blocking object is named by its kind.
 */
#include "OutputTarget.h"

#include <sys/stat.h>

namespace tavrik {

namespace {

std::string KindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a named pipe";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a regular file";
}

}  // namespace

std::string RefusedOutputTarget(const std::string& path) {
    struct stat link;
    if (::lstat(path.c_str(), &link) != 0) return "";  // nothing there: written anew
    if (S_ISREG(link.st_mode)) return "";
    if (!S_ISLNK(link.st_mode)) return "is " + KindOf(link.st_mode);
    struct stat target;
    // A link whose target cannot be stat'ed is reported as a link to nothing.
    if (::stat(path.c_str(), &target) != 0) return "is a link to nothing";
    if (S_ISREG(target.st_mode)) return "";
    return "is a link to " + KindOf(target.st_mode);
}

bool PathTaken(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

}  // namespace tavrik
