#include "platform/Temporaries.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <random>
#include <set>

#include "platform/FdIo.h"
#include "platform/SafeFile.h"

namespace tavrik {

namespace {

constexpr std::string_view kMarker = ".tvk";
constexpr size_t kHexDigits = 12;
constexpr std::string_view kIncomplete = ".tmp";
constexpr std::string_view kComplete = ".new";
// "." + name + ".tvk" + 12 digits + ".tmp"
constexpr size_t kDecoration = 1 + kMarker.size() + kHexDigits + kIncomplete.size();
constexpr size_t kLongestName = 255;

bool IsHex(std::string_view text) {
    for (char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

std::string NameOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::string TemporaryNameBeside(const std::string& path) {
    thread_local std::mt19937_64 rng{std::random_device{}()};
    char digits[kHexDigits + 1];
    std::snprintf(digits, sizeof digits, "%012llx",
                  static_cast<unsigned long long>(rng() & 0xffffffffffffULL));
    std::string name = NameOf(path);
    // A name near the longest allowed is cut; such a temporary is still recognised.
    if (name.size() + kDecoration > kLongestName) name.resize(kLongestName - kDecoration);
    const std::string folder = FolderOf(path);
    return (folder == "/" ? "" : folder) + "/." + name + std::string(kMarker) + digits +
           std::string(kIncomplete);
}

std::string CompleteCopyName(const std::string& temporary) {
    return temporary.substr(0, temporary.size() - kIncomplete.size()) + std::string(kComplete);
}

std::optional<TemporaryName> ParseTemporaryName(std::string_view name) {
    if (name.size() <= kDecoration || name[0] != '.') return std::nullopt;
    const std::string_view end = name.substr(name.size() - kIncomplete.size());
    if (end != kIncomplete && end != kComplete) return std::nullopt;
    const size_t markerAt = name.size() - kIncomplete.size() - kHexDigits - kMarker.size();
    if (name.substr(markerAt, kMarker.size()) != kMarker) return std::nullopt;
    if (!IsHex(name.substr(markerAt + kMarker.size(), kHexDigits))) return std::nullopt;
    return TemporaryName{std::string(name.substr(1, markerAt - 1)), end == kComplete};
}

bool CopyOverInPlace(int from, off_t size, const std::string& target, int& error) {
    Fd to(::open(target.c_str(), O_WRONLY | O_CLOEXEC));
    if (to.fd < 0) {
        error = errno;
        return false;
    }
    std::string buffer(1 << 20, '\0');
    for (off_t at = 0; at < size;) {
        const size_t want = static_cast<size_t>(std::min<off_t>(size - at, buffer.size()));
        ssize_t got = ::pread(from, buffer.data(), want, at);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            error = got < 0 ? errno : EIO;
            return false;
        }
        if (!PWriteAll(to.fd, buffer.data(), static_cast<size_t>(got), at)) {
            error = errno;
            return false;
        }
        at += got;
    }
    if (::ftruncate(to.fd, size) != 0 || ::fsync(to.fd) != 0) {
        error = errno;
        return false;
    }
    const int fd = to.fd;
    to.fd = -1;
    if (::close(fd) != 0) {
        error = errno;
        return false;
    }
    return true;
}

std::vector<std::string> RecoverInterruptedWrites(const std::string& folder) {
    std::vector<std::string> notes;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return notes;
    std::vector<std::pair<std::string, TemporaryName>> found;
    while (dirent* e = ::readdir(dir)) {
        if (auto parsed = ParseTemporaryName(e->d_name)) found.emplace_back(e->d_name, *parsed);
    }
    ::closedir(dir);
    const std::string prefix = folder == "/" ? "/" : folder + "/";
    for (const auto& [name, temp] : found) {
        const std::string path = prefix + name;
        Fd f(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
        struct stat st;
        if (f.fd < 0 || ::fstat(f.fd, &st) != 0 || !S_ISREG(st.st_mode)) continue;
        // Only our own, and only those no live writer holds.
        if (st.st_uid != ::geteuid() || ::flock(f.fd, LOCK_EX | LOCK_NB) != 0) continue;
        if (!temp.complete) {
            ::unlink(path.c_str());
            continue;
        }
        const std::string target = prefix + temp.target;
        struct stat targetSt;
        int error = 0;
        if (::lstat(target.c_str(), &targetSt) != 0 || !S_ISREG(targetSt.st_mode)) {
            notes.push_back("The rewrite of " + target + " was interrupted and the file is gone; " +
                            "its complete new content is kept in " + path);
        } else if (!CopyOverInPlace(f.fd, st.st_size, target, error)) {
            notes.push_back("Cannot finish the interrupted rewrite of " + target + ": " +
                            SystemReason(error) + "; it may be incomplete, and its complete new " +
                            "content is kept in " + path);
        } else {
            ::unlink(path.c_str());
            notes.push_back("Finished the interrupted rewrite of " + target);
        }
    }
    return notes;
}

std::vector<std::string> RecoverInterruptedWritesBeside(const std::vector<std::string>& files) {
    std::set<std::string> folders;
    for (const std::string& f : files) folders.insert(FolderOf(f));
    std::vector<std::string> notes;
    for (const std::string& folder : folders) {
        for (std::string& note : RecoverInterruptedWrites(folder)) notes.push_back(std::move(note));
    }
    return notes;
}

}  // namespace tavrik
