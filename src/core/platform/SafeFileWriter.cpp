#include "platform/SafeFileWriter.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/file.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>

#include "base/Errors.h"
#include "platform/CommittedWrites.h"
#include "platform/FdIo.h"
#include "platform/RenameDurability.h"
#include "platform/SafeFile.h"
#include "platform/Temporaries.h"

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

constexpr const char* kDeleted = "it was deleted during the run; it was not created again";
constexpr const char* kChanged =
    "another program changed it during the run; it was left as that program wrote it";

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

void MakeFolders(const std::string& folder) {
    if (folder.empty() || folder == "/" || folder == ".") return;
    struct stat st;
    if (::stat(folder.c_str(), &st) == 0) return;
    MakeFolders(FolderOf(folder));
    ::mkdir(folder.c_str(), 0777);
}

// Copies the extended attributes of `from` (user attributes, ACLs, security labels) to the
// open file `to`. Attributes this process may not set (another user's namespace, a file system
// without them) are passed over, as cp --preserve=xattr does.
void CopyExtendedAttributes(const std::string& from, int to) {
    ssize_t size = ::llistxattr(from.c_str(), nullptr, 0);
    if (size <= 0) return;
    std::string names(static_cast<size_t>(size), '\0');
    size = ::llistxattr(from.c_str(), names.data(), names.size());
    if (size <= 0) return;
    names.resize(static_cast<size_t>(size));
    std::string value;
    for (size_t at = 0; at < names.size();) {
        const char* name = names.c_str() + at;
        at += std::strlen(name) + 1;
        ssize_t length = ::lgetxattr(from.c_str(), name, nullptr, 0);
        if (length < 0) continue;
        value.resize(static_cast<size_t>(length));
        length = ::lgetxattr(from.c_str(), name, value.data(), value.size());
        if (length < 0) continue;
        (void)::fsetxattr(to, name, value.data(), static_cast<size_t>(length), 0);
    }
}

std::mutex gHookMutex;
ReplaceHook gReplaceHook;

// What the hook says about replacing the file (empty: go on).
std::string AskReplaceHook(const std::string& path, const struct stat& st,
                           const KnownContent* known) {
    ReplaceHook hook;
    {
        std::lock_guard lock(gHookMutex);
        hook = gReplaceHook;
    }
    return hook ? hook(path, st, known) : std::string();
}

}  // namespace

SafeFileWriter::SafeFileWriter(const std::string& path, bool createFolders,
                               const FileStamp* expected)
    : path_(path), target_(ResolveLinks(path, original_, exists_)) {
    if (expected) {
        expected_ = *expected;
    } else if (exists_) {
        expected_ = FileStamp::Of(original_);
    }
    Open(createFolders, expected != nullptr);
}

SafeFileWriter::SafeFileWriter(const std::string& path, const struct stat& asRead)
    : original_(asRead),
      exists_(true),
      path_(path),
      target_(path),
      expected_(FileStamp::Of(asRead)) {
    Open(false, true);
}

// Refuses what cannot be rewritten and creates the temporary beside the file.
void SafeFileWriter::Open(bool createFolders, bool mustExist) {
    if (exists_) {
        if (S_ISDIR(original_.st_mode)) {
            Fail(EISDIR);
            return;
        }
        // No write bit at all means read-only, for root too. Root may write anything else;
        // for the owner the owner's bits decide (an ACL never narrows them); others ask.
        const bool writable = (original_.st_mode & 0222) != 0 &&
                              (OwnUser() == 0 || (original_.st_uid == OwnUser()
                                                      ? (original_.st_mode & S_IWUSR) != 0
                                                      : ::access(target_.c_str(), W_OK) == 0));
        if (!writable) {
            Fail(EACCES);
            return;
        }
    } else if (mustExist) {
        Fail("Cannot create file " + path_ + ": ", kDeleted);
        return;
    } else if (createFolders) {
        MakeFolders(FolderOf(target_));
    }
    temp_ = TemporaryNameBeside(target_);
    // Read and write: a file with several hard links gets the content copied from here.
    fd_ = ::open(temp_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd_ < 0) {
        // Without a temporary beside it the file could only be truncated and rewritten, which
        // a kill or a full disk leaves half-done: refused.
        Fail(errno);
        return;
    }
    // Marks the temporary as held by a live process (see RecoverInterruptedWrites).
    (void)::flock(fd_, LOCK_EX);
    ok_ = true;
}

SafeFileWriter::~SafeFileWriter() {
    if (fd_ >= 0) {
        ::close(fd_);
        ::unlink(temp_.c_str());
    }
}

bool SafeFileWriter::Fail(int error) {
    // The user should know what is on disk now: the file as it was.
    return Fail("Cannot create file " + path_ + ": ", SystemReason(error),
                exists_ ? "; the file is unchanged" : "");
}

bool SafeFileWriter::Fail(const std::string& message, const std::string& reason,
                          const std::string& outcome) {
    if (failure_.empty()) {
        failure_ = message + reason + outcome;
        reason_ = reason;
    }
    ok_ = false;
    return false;
}

void SafeFileWriter::ThrowFailure() const {
    throw TavrikError(failure_.empty() ? "Cannot create file " + path_ : failure_);
}

bool SafeFileWriter::Append(const char* data, size_t size) {
    if (!ok_) return false;
    if (!WriteAll(fd_, data, size)) return Fail(errno);
    written_ += size;
    return true;
}

bool SafeFileWriter::WriteAhead(const char* data, size_t size, bool alwaysSync) {
    if (!Append(data, size) || !(alwaysSync ? SyncData() : SyncBeforeRename())) return false;
    (void)::sync_file_range(fd_, 0, 0, SYNC_FILE_RANGE_WRITE);
    return true;
}

bool SafeFileWriter::StillTheFileRead(struct stat& now) {
    const bool there = ::lstat(target_.c_str(), &now) == 0;
    if (!expected_) {
        // A new file: the rename refuses one that appeared meanwhile.
        return true;
    }
    if (!there) {
        return Fail("Cannot create file " + path_ + ": ", kDeleted);
    }
    if (!expected_->Matches(now)) {
        return Fail("Cannot create file " + path_ + ": ", kChanged);
    }
    return true;
}

bool SafeFileWriter::KeepAttributes(std::optional<mode_t> mode, const timespec* times) {
    if (exists_) CopyExtendedAttributes(target_, fd_);
    if (mode) {
        if (::fchmod(fd_, *mode & 07777) != 0) return Fail(errno);
    } else if (exists_ && (original_.st_mode & 07777) != CreatedMode()) {
        if (::fchmod(fd_, original_.st_mode & 07777) != 0) return Fail(errno);
    }
    if (exists_ && (original_.st_uid != OwnUser() || original_.st_gid != OwnGroup())) {
        (void)!::fchown(fd_, original_.st_uid, original_.st_gid);  // only owner or root may
    }
    if (times && ::futimens(fd_, times) != 0) return Fail(errno);
    return true;
}

// The temporary is complete: synced, renamed to its ".new" name, copied over the file in
// place and removed. Until the copy is done the complete content stays under that name.
bool SafeFileWriter::CopyIntoLinkedFile(const struct stat& now, std::optional<mode_t> mode,
                                        const timespec* times) {
    const off_t size = ::lseek(fd_, 0, SEEK_CUR);
    if (size < 0 || ::fsync(fd_) != 0) return Fail(errno);
    const std::string copy = CompleteCopyName(temp_);
    if (::rename(temp_.c_str(), copy.c_str()) != 0) return Fail(errno);
    temp_ = copy;
    int error = 0;
    if (!CopyOverInPlace(fd_, size, target_, error)) {
        // Keep the copy: the file may be half-written now. The next run finishes it.
        ::close(fd_);
        fd_ = -1;
        return Fail("Cannot write file " + path_ + ": ",
                    SystemReason(error) +
                        "; it may be incomplete, and its complete new content is kept in " + copy);
    }
    if (mode) (void)::chmod(target_.c_str(), *mode & 07777);
    if (times) (void)::utimensat(AT_FDCWD, target_.c_str(), times, 0);
    NoteCommittedWrite(now.st_dev, FolderOf(target_), static_cast<uint64_t>(size));
    ::close(fd_);
    fd_ = -1;
    ::unlink(copy.c_str());
    return true;
}

bool SafeFileWriter::SyncData() {
    if (!ok_) return false;
    if (::fdatasync(fd_) != 0) return Fail(errno);
    synced_ = true;
    return true;
}

bool SafeFileWriter::SyncBeforeRename() {
    if (synced_ || !expected_) return true;
    synced_ = true;
    if (ReplacingRenameKeepsData(fd_, original_.st_dev)) return true;
    if (::fdatasync(fd_) != 0) return Fail(errno);
    return true;
}

bool SafeFileWriter::Commit(std::optional<mode_t> mode, const timespec* times) {
    if (!ok_) return false;
    ok_ = false;  // one commit only
    struct stat now;
    if (!StillTheFileRead(now)) return false;  // the safety check before the rename
    if (expected_ && now.st_nlink > 1) return CopyIntoLinkedFile(now, mode, times);
    if (!KeepAttributes(mode, times) || !SyncBeforeRename()) return false;
    if (expected_) {
        const std::string refused = AskReplaceHook(target_, now, known_ ? &*known_ : nullptr);
        if (!refused.empty()) {
            ::close(fd_);
            fd_ = -1;
            ::unlink(temp_.c_str());
            return Fail("Cannot create file " + path_ + ": ", refused, "; the file is unchanged");
        }
    }
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(temp_.c_str());
        return Fail(error);
    }
    const bool renamed =
        expected_ ? ::rename(temp_.c_str(), target_.c_str()) == 0 : RenameNoReplace(temp_, target_);
    if (!renamed) {
        const int error = errno;
        ::unlink(temp_.c_str());
        return Fail(error);
    }
    // The temporary was made beside the file, so the file's device is the folder's; a new file
    // has none to tell, and its folder's device is asked.
    struct stat folder;
    if (expected_) {
        NoteCommittedWrite(now.st_dev, FolderOf(target_), written_);
    } else if (::stat(FolderOf(target_).c_str(), &folder) == 0) {
        NoteCommittedWrite(folder.st_dev, FolderOf(target_), written_);
    }
    return true;
}

std::string AskBeforeDeleting(const std::string& path, const struct stat& st) {
    return AskReplaceHook(path, st, nullptr);
}

ReplaceHook SetReplaceHook(ReplaceHook hook) {
    std::lock_guard lock(gHookMutex);
    std::swap(gReplaceHook, hook);
    return hook;
}

}  // namespace tavrik
