#include "platform/SafeFileWriter.h"

#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <random>

#include "platform/FdIo.h"
#include "platform/SafeFile.h"

namespace tavrik {

namespace {

// Follows symbolic links to the file that really holds the content; `st` receives that file's
// status (from the same lstat when the path is no link, the common case), and `found` whether
// it exists.
std::string ResolveLinks(const std::string& path, struct stat& st, bool& found) {
    std::string current = path;
    for (int depth = 0; depth < 40; ++depth) {
        found = ::lstat(current.c_str(), &st) == 0;
        if (!found || !S_ISLNK(st.st_mode)) return current;
        char buf[PATH_MAX];
        ssize_t n = ::readlink(current.c_str(), buf, sizeof buf - 1);
        if (n < 0) break;
        std::string target(buf, static_cast<size_t>(n));
        current = (!target.empty() && target[0] == '/') ? target : FolderOf(current) + "/" + target;
    }
    found = ::stat(current.c_str(), &st) == 0;
    return current;
}

// The process's own user and group, asked once.
uid_t OwnUser() {
    static const uid_t uid = ::geteuid();
    return uid;
}
gid_t OwnGroup() {
    static const gid_t gid = ::getegid();
    return gid;
}

// The permission bits a new file gets (0666 less the umask), asked once: most rewritten files
// already have them, and their temporary file then needs no chmod.
mode_t CreatedMode() {
    static const mode_t mode = [] {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        return static_cast<mode_t>(0666 & ~mask);
    }();
    return mode;
}

std::string TempNameBeside(const std::string& path) {
    thread_local std::mt19937_64 rng{std::random_device{}()};
    char suffix[40];
    std::snprintf(suffix, sizeof suffix, ".tvk%012llx.tmp",
                  static_cast<unsigned long long>(rng() & 0xffffffffffffULL));
    size_t slash = path.find_last_of('/');
    std::string folder = slash == std::string::npos ? "." : path.substr(0, slash);
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    return folder + "/." + name + suffix;
}

void MakeFolders(const std::string& folder) {
    if (folder.empty() || folder == "/" || folder == ".") return;
    struct stat st;
    if (::stat(folder.c_str(), &st) == 0) return;
    MakeFolders(FolderOf(folder));
    ::mkdir(folder.c_str(), 0777);
}

}  // namespace

SafeFileWriter::SafeFileWriter(const std::string& path, bool createFolders)
    : target_(ResolveLinks(path, original_, exists_)) {
    if (exists_) {
        if (S_ISDIR(original_.st_mode)) return;
        // No write bit at all means read-only, for root too.
        // (root may write anything access() could refuse, so it is asked only for others.)
        if ((original_.st_mode & 0222) == 0 ||
            (OwnUser() != 0 && ::access(target_.c_str(), W_OK) != 0)) {
            return;
        }
        if (original_.st_nlink > 1) {
            inPlace_ = ok_ = true;
            return;
        }
    } else if (createFolders) {
        MakeFolders(FolderOf(target_));
    }
    temp_ = TempNameBeside(target_);
    fd_ = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd_ >= 0) {
        ok_ = true;
    } else if (exists_) {
        // No right to create files in the folder: the file itself can still be rewritten in
        // place once the whole new content is in memory.
        inPlace_ = ok_ = true;
    }
}

SafeFileWriter::~SafeFileWriter() {
    if (fd_ >= 0) {
        ::close(fd_);
        ::unlink(temp_.c_str());
    }
}

bool SafeFileWriter::Append(const char* data, size_t size) {
    if (!ok_) return false;
    if (inPlace_) {
        inMemory_.append(data, size);
        return true;
    }
    ok_ = WriteAll(fd_, data, size);
    return ok_;
}

bool SafeFileWriter::Commit(std::optional<mode_t> mode, const timespec* times) {
    if (!ok_) return false;
    ok_ = false;  // one commit only
    if (inPlace_) {
        int fd = ::open(target_.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        if (fd < 0) return false;
        bool good = WriteAll(fd, inMemory_.data(), inMemory_.size());
        if (good && mode) good = ::fchmod(fd, *mode & 07777) == 0;
        if (good && times) good = ::futimens(fd, times) == 0;
        return ::close(fd) == 0 && good;
    }
    bool good = true;
    if (mode) {
        good = ::fchmod(fd_, *mode & 07777) == 0;
    } else if (exists_ && (original_.st_mode & 07777) != CreatedMode()) {
        good = ::fchmod(fd_, original_.st_mode & 07777) == 0;
    }
    if (good && exists_ && (original_.st_uid != OwnUser() || original_.st_gid != OwnGroup())) {
        (void)!::fchown(fd_, original_.st_uid, original_.st_gid);  // only owner or root may
    }
    if (good && times) good = ::futimens(fd_, times) == 0;
    good = ::close(fd_) == 0 && good;
    fd_ = -1;
    if (!good || ::rename(temp_.c_str(), target_.c_str()) != 0) {
        ::unlink(temp_.c_str());
        return false;
    }
    return true;
}

}  // namespace tavrik
