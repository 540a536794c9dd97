#include "platform/SafeFile.h"

#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/Errors.h"
#include "platform/FdIo.h"
#include "platform/SafeFileWriter.h"

#ifndef RENAME_NOREPLACE
#define RENAME_NOREPLACE (1 << 0)
#endif

namespace tavrik {

bool RegularFileExists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

namespace {

[[noreturn]] void CannotOpen(const std::string& path, int error) {
    Fail("Cannot open file %s: %s", {path, SystemReason(error)});
}

}  // namespace

bool ReadRegularFile(const std::string& path, std::string& bytes, FileStamp* stamp,
                     ReadStatus* read) {
    // Non-blocking, so that a pipe in the queue cannot hang the run; regular files ignore it.
    // Without following a link first, so the status tells a writer whether the path is the file.
    constexpr int kFlags = O_RDONLY | O_CLOEXEC | O_NONBLOCK;
    bool viaLink = false;
    Fd f(::open(path.c_str(), kFlags | O_NOFOLLOW));
    if (f.fd < 0 && errno == ELOOP) {
        viaLink = true;
        f.fd = ::open(path.c_str(), kFlags);
    }
    if (f.fd < 0) {
        // ENXIO: a socket, or a device without its driver; no regular file either way.
        if (errno == ENOENT || errno == ENOTDIR || errno == ENXIO) return false;
        CannotOpen(path, errno);
    }
    struct stat st;
    if (::fstat(f.fd, &st) != 0) CannotOpen(path, errno);
    if (!S_ISREG(st.st_mode)) return false;
    if (stamp) *stamp = FileStamp::Of(st);
    if (read) *read = {st, viaLink};
    // One byte of room past the known size, so the end shows without another buffer.
    const size_t known = static_cast<size_t>(st.st_size);
    bytes.resize(known + 1);
    size_t got = 0;
    while (true) {
        if (got == bytes.size()) bytes.resize(bytes.size() * 2);  // the file has grown
        ssize_t n = ::read(f.fd, bytes.data() + got, bytes.size() - got);
        if (n < 0) {
            if (errno == EINTR) continue;
            const int error = errno;
            bytes.clear();
            CannotOpen(path, error);
        }
        if (n == 0) break;
        got += static_cast<size_t>(n);
        // The size fstat gave, read with room to spare: the file ends there, no read for the
        // end needed. A read that stops short of that size is read on: Linux reads at most
        // 2 GiB at a time, and a read may return short just before an I/O error.
        if (got == known && known > 0) break;
    }
    bytes.resize(got);
    return true;
}

std::string ReadFileBytes(const std::string& path) {
    std::string bytes;
    if (!ReadRegularFile(path, bytes)) {
        if (!RegularFileExists(path) && ::access(path.c_str(), F_OK) == 0) {
            Fail("Cannot open file %s: it is not a regular file", {path});
        }
        CannotOpen(path, ENOENT);
    }
    return bytes;
}

void WriteFileSafely(const std::string& path, std::string_view content, const FileStamp* expected) {
    SafeFileWriter writer(path, false, expected);
    if (!writer.Append(content.data(), content.size()) || !writer.Commit()) writer.ThrowFailure();
}

std::int64_t SizeOfFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? static_cast<std::int64_t>(st.st_size) : -1;
}

StagedContent::StagedContent(const std::string& path, std::string_view content, bool durable)
    : writer_(std::make_unique<SafeFileWriter>(path)) {
    if (!writer_->WriteAhead(content.data(), content.size(), durable)) writer_->ThrowFailure();
}

bool SyncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    const bool synced = ::fsync(fd) == 0;
    const int error = errno;
    ::close(fd);
    errno = error;
    return synced;
}

StagedContent::~StagedContent() = default;

void StagedContent::Commit() {
    if (!writer_->Commit()) writer_->ThrowFailure();
}

bool RenameNoReplace(const std::string& from, const std::string& to) {
    if (::syscall(SYS_renameat2, AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) ==
        0) {
        return true;
    }
    if (errno != EINVAL && errno != ENOSYS) return false;
    // File systems without renameat2 support: a hard link fails when the target exists.
    if (::link(from.c_str(), to.c_str()) != 0) return false;
    if (::unlink(from.c_str()) != 0) {
        ::unlink(to.c_str());
        return false;
    }
    return true;
}

std::string FolderOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string WorkingFolder() {
    char buf[PATH_MAX];
    return ::getcwd(buf, sizeof buf) != nullptr ? std::string(buf) : std::string();
}

std::string AbsolutePath(const std::string& path) {
    if (!path.empty() && path[0] == '/') return path;
    return AbsolutePath(path, WorkingFolder());
}

std::string AbsolutePath(const std::string& path, const std::string& base) {
    if (!path.empty() && path[0] == '/') return path;
    if (base.empty()) return path;
    if (path.empty() || path == ".") return base;
    std::string rel = path;
    while (rel.rfind("./", 0) == 0) rel.erase(0, 2);
    return base == "/" ? "/" + rel : base + "/" + rel;
}

}  // namespace tavrik
