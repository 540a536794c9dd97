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

#include "platform/CopyRecord.h"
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
// "~" and 16 hex digits of the hash, at the end of a cut name.
constexpr size_t kHashMark = 1 + 16;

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

// FNV-1a of the whole name: stable from one version to the next, so a later run finds the
// temporaries of an earlier one.
uint64_t NameHash(std::string_view name) {
    return Fnv1a(name);
}

// The file's name as its temporaries hold it: whole when it fits, else cut with its hash.
std::string HeldName(std::string_view name) {
    if (name.size() + kDecoration <= kLongestName) return std::string(name);
    char hash[kHashMark + 1];
    std::snprintf(hash, sizeof hash, "~%016llx", static_cast<unsigned long long>(NameHash(name)));
    return std::string(name.substr(0, kLongestName - kDecoration - kHashMark)) + hash;
}

// A file name a record may give: one entry of the folder, nothing that leads elsewhere.
bool IsPlainName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

// Finishes the copy of the complete temporary `path` (open as `from`, of status `st`) into
// the file its record names; a line saying what was done.
std::string FinishCopy(const std::string& prefix, const std::string& path, int from,
                       const struct stat& st, const TemporaryName& temp) {
    const std::string named = prefix + temp.target;
    const std::optional<CopyRecord> record = ReadCopyRecord(from, st.st_size);
    if (!record || !IsPlainName(record->name) || !TemporaryNameIsFor(temp, record->name)) {
        return path + " is named like an interrupted rewrite of " + named +
               " but holds no record of one; it was left alone";
    }
    const std::string target = prefix + record->name;
    // Not following a link, and not waiting on a pipe: the file written was a regular one.
    Fd to(::open(target.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    const int openError = errno;
    struct stat now;
    if (to.fd < 0 && openError == ENOENT) {
        // The content alone is what the user may want: the record goes.
        if (::ftruncate(from, static_cast<off_t>(record->contentSize)) == 0) (void)::fsync(from);
        return "The rewrite of " + target + " was interrupted and the file is gone; " +
               "its complete new content is kept in " + path;
    }
    if (to.fd >= 0 && ::fstat(to.fd, &now) == 0 && S_ISREG(now.st_mode) && record->IsTheFile(now)) {
        int error = 0;
        if (!CopyOverInPlace(from, static_cast<off_t>(record->contentSize), to.fd, error)) {
            return "Cannot finish the interrupted rewrite of " + target + ": " +
                   SystemReason(error) + "; it may be incomplete: the next run over its " +
                   "folder finishes it from " + path;
        }
        ::unlink(path.c_str());
        return "Finished the interrupted rewrite of " + target;
    }
    if (to.fd < 0 && openError != ELOOP && openError != ENXIO && openError != EISDIR) {
        return "Cannot finish the interrupted rewrite of " + target + ": " +
               SystemReason(openError) + "; the next run over its folder finishes it from " +
               path;
    }
    // Another file has the name now (or a link, a folder, a pipe): the copy is not for it.
    ::unlink(path.c_str());
    return "The interrupted rewrite of " + target +
           " was not finished: another program replaced the file since; the stale new content "
           "was removed";
}

}  // namespace

std::string TemporaryNameBeside(const std::string& path) {
    thread_local std::mt19937_64 rng{std::random_device{}()};
    char digits[kHexDigits + 1];
    std::snprintf(digits, sizeof digits, "%012llx",
                  static_cast<unsigned long long>(rng() & 0xffffffffffffULL));
    const std::string folder = FolderOf(path);
    return (folder == "/" ? "" : folder) + "/." + HeldName(NameOf(path)) + std::string(kMarker) +
           digits + std::string(kIncomplete);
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

bool TemporaryNameIsFor(const TemporaryName& temporary, std::string_view name) {
    return temporary.target == HeldName(name);
}

bool CopyOverInPlace(int from, off_t size, int to, int& error) {
    std::string buffer(1 << 20, '\0');
    for (off_t at = 0; at < size;) {
        const size_t want = static_cast<size_t>(std::min<off_t>(size - at, buffer.size()));
        ssize_t got = ::pread(from, buffer.data(), want, at);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            error = got < 0 ? errno : EIO;
            return false;
        }
        if (!PWriteAll(to, buffer.data(), static_cast<size_t>(got), at)) {
            error = errno;
            return false;
        }
        at += got;
    }
    if (::ftruncate(to, size) != 0 || ::fsync(to) != 0) {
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
        // Only regular files (or entries whose type the file system does not tell) are ours.
        if (e->d_type != DT_REG && e->d_type != DT_UNKNOWN) continue;
        if (auto parsed = ParseTemporaryName(e->d_name)) found.emplace_back(e->d_name, *parsed);
    }
    ::closedir(dir);
    const std::string prefix = folder == "/" ? "/" : folder + "/";
    for (const auto& [name, temp] : found) {
        const std::string path = prefix + name;
        // Read and write: a stale copy's record is cut off. Never waiting on a pipe.
        constexpr int kFlags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
        Fd f(::open(path.c_str(), O_RDWR | kFlags));
        if (f.fd < 0 && errno == EACCES) f.fd = ::open(path.c_str(), O_RDONLY | kFlags);
        struct stat st;
        if (f.fd < 0 || ::fstat(f.fd, &st) != 0 || !S_ISREG(st.st_mode)) continue;
        // Only our own, and only those no live writer holds.
        if (st.st_uid != ::geteuid() || ::flock(f.fd, LOCK_EX | LOCK_NB) != 0) continue;
        if (!temp.complete) {
            ::unlink(path.c_str());
            continue;
        }
        notes.push_back(FinishCopy(prefix, path, f.fd, st, temp));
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
