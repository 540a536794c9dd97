#include "platform/UserSecret.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/FdIo.h"
#include "platform/ProgramFolder.h"
#include "platform/SafeFile.h"

namespace tavrik {

namespace {

// Writes a new secret under a name of its own and links it into place, so a reader never sees
// a file cut short and two processes starting at once agree on one secret (the second link
// fails and that process reads the first one's).
bool CreateSecret(const std::string& path) {
    if (::sodium_init() < 0) return false;
    const std::string folder = FolderOf(path);
    if (!MakeUserFolder(folder)) return false;
    UserSecret secret;
    ::randombytes_buf(secret.data(), secret.size());
    const std::string temp = path + ".new" + std::to_string(::getpid());
    Fd out(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (out.fd < 0) return false;
    const bool written = WriteAll(out.fd, secret.data(), secret.size()) && ::fsync(out.fd) == 0;
    ::sodium_memzero(secret.data(), secret.size());
    const bool linked = written && ::link(temp.c_str(), path.c_str()) == 0;
    const int error = errno;
    ::unlink(temp.c_str());
    return linked || (written && error == EEXIST);
}

}  // namespace

std::optional<UserSecret> LoadOrCreateUserSecret(const std::string& path) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) {
        if (errno != ENOENT || !CreateSecret(path)) return std::nullopt;
    }
    // Opened without following a link and without blocking on a pipe, then judged by what was
    // opened, not by the name.
    Fd in(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (in.fd < 0 || ::fstat(in.fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() ||
        (st.st_mode & 077) != 0 || st.st_size != static_cast<off_t>(sizeof(UserSecret))) {
        return std::nullopt;
    }
    UserSecret secret;
    if (ReadFull(in.fd, secret.data(), secret.size()) != static_cast<ssize_t>(secret.size())) {
        return std::nullopt;
    }
    return secret;
}

}  // namespace tavrik
