/*
 * Resolves paths to canonical form, even for a file that does not exist yet, and opens folders by
 * walking down from "/" with openat and O_NOFOLLOW, so that no symbolic link anywhere in the chain
 * is followed.
 */
#include "platform/NoFollowPath.h"

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "platform/SafeFile.h"

namespace tavrik {

std::string CanonicalPath(const std::string& path) {
    std::unique_ptr<char, decltype(&::free)> real(::realpath(path.c_str(), nullptr), ::free);
    if (real) return real.get();
    // Only a missing final name falls back to resolving the folder; any other realpath failure
    // gives empty.
    if (errno != ENOENT) return {};
    const std::size_t slash = path.find_last_of('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (!IsPlainPathComponent(name)) return {};
    std::unique_ptr<char, decltype(&::free)> folder(::realpath(FolderOf(path).c_str(), nullptr),
                                                    ::free);
    if (!folder) return {};
    const std::string f = folder.get();
    // Avoids a doubled slash at the root: a missing "/x" gives "" + "/" + "x" = "/x".
    return (f == "/" ? "" : f) + "/" + name;
}

bool IsPlainPathComponent(const std::string& component) {
    return !component.empty() && component != "." && component != ".." &&
           component.find('/') == std::string::npos && component.find('\0') == std::string::npos;
}

int OpenFolderNoFollow(const std::string& folder, bool create) {
    if (folder.empty() || folder[0] != '/') {
        errno = EINVAL;
        return -1;
    }
    int fd = ::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    std::size_t at = 1;
    while (fd >= 0 && at < folder.size()) {
        std::size_t end = folder.find('/', at);
        if (end == std::string::npos) end = folder.size();
        const std::string name = folder.substr(at, end - at);
        at = end + 1;
        // Doubled or trailing slashes, as in "/a//b/", give empty components, which are skipped.
        if (name.empty()) continue;
        if (!IsPlainPathComponent(name)) {
            ::close(fd);
            errno = EINVAL;
            return -1;
        }
        int next = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (next < 0 && errno == ENOENT && create) {
            // EEXIST covers a folder made by another process meanwhile; the reopen with O_NOFOLLOW
            // still refuses a link made there.
            if (::mkdirat(fd, name.c_str(), 0777) == 0 || errno == EEXIST) {
                next = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            }
        }
        // close may change errno, so the failed openat's error is kept for the caller when next is
        // -1 and the loop ends.
        const int saved = errno;
        ::close(fd);
        errno = saved;
        fd = next;
    }
    return fd;
}

}  // namespace tavrik
