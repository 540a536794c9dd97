#include "platform/SafeFileWriter.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/file.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <libdeflate.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>

#include "base/Errors.h"
#include "platform/CommittedWrites.h"
#include "platform/CopyRecord.h"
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

// What a file that is neither a regular file nor a folder is, in words.
std::string KindOfSpecialFile(mode_t mode) {
    if (S_ISFIFO(mode)) return "a named pipe";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    return "a special file";
}

bool HasReplaceHook() {
    std::lock_guard lock(gHookMutex);
    return static_cast<bool>(gReplaceHook);
}

std::string NameOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Copies `size` bytes from the start of `from` to `to`, with their CRC-32 (as the undo
// archive checks content). False, with `error`, on a failure or a file shorter than `size`.
bool CopyCounting(int from, int to, off_t size, uint32_t& crc, int& error) {
    std::string buffer(1 << 20, '\0');
    crc = 0;
    for (off_t at = 0; at < size;) {
        const size_t want = static_cast<size_t>(std::min<off_t>(size - at, buffer.size()));
        const ssize_t got = ::pread(from, buffer.data(), want, at);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            error = got < 0 ? errno : EIO;
            return false;
        }
        crc = libdeflate_crc32(crc, buffer.data(), static_cast<size_t>(got));
        if (to >= 0 && !PWriteAll(to, buffer.data(), static_cast<size_t>(got), at)) {
            error = errno;
            return false;
        }
        at += got;
    }
    return true;
}

bool ChecksumOf(int fd, off_t size, uint32_t& crc, int& error) {
    return CopyCounting(fd, -1, size, crc, error);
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
        // Renaming a file over a pipe, socket or device would remove it: refused.
        if (!S_ISREG(original_.st_mode)) {
            Fail("Cannot create file " + path_ + ": ",
                 "it is " + KindOfSpecialFile(original_.st_mode) + ", not a regular file",
                 "; it is unchanged");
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

// The temporary is complete: synced with the record of the file it is for, renamed to its
// ".new" name, copied over the file in place and removed. Until the copy is done the complete
// content stays under that name, and the next run over the folder finishes it.
bool SafeFileWriter::CopyIntoLinkedFile(const struct stat& now, std::optional<mode_t> mode,
                                        const timespec* times) {
    const off_t size = ::lseek(fd_, 0, SEEK_CUR);
    if (size < 0) return Fail(errno);
    // The file is written through the inode that was read, never through whatever the name
    // leads to by the time the copy starts.
    Fd to(::open(target_.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat opened;
    if (to.fd < 0 || ::fstat(to.fd, &opened) != 0) return Fail(errno);
    if (!S_ISREG(opened.st_mode) || opened.st_dev != now.st_dev || opened.st_ino != now.st_ino) {
        return Fail("Cannot create file " + path_ + ": ", kChanged);
    }
    if (!SnapshotBeforeCopyIn(now, size)) return false;
    const std::string record = EncodeCopyRecord(CopyRecord::For(now, NameOf(target_), size));
    if (!PWriteAll(fd_, record.data(), record.size(), size) || ::fsync(fd_) != 0) {
        return Fail(errno);
    }
    const std::string copy = CompleteCopyName(temp_);
    if (::rename(temp_.c_str(), copy.c_str()) != 0) return Fail(errno);
    temp_ = copy;
    int error = 0;
    bool copied = CopyOverInPlace(fd_, size, to.fd, error);
    const int target = to.fd;
    to.fd = -1;
    if (::close(target) != 0 && copied) {
        copied = false;
        error = errno;
    }
    if (!copied) {
        // Keep the copy: the file may be half-written now. The next run finishes it.
        ::close(fd_);
        fd_ = -1;
        return Fail("Cannot write file " + path_ + ": ",
                    SystemReason(error) +
                        "; it may be incomplete: the next run over its folder finishes it from " +
                        copy);
    }
    if (mode) (void)::chmod(target_.c_str(), *mode & 07777);
    if (times) (void)::utimensat(AT_FDCWD, target_.c_str(), times, 0);
    NoteCommittedWrite(now.st_dev, FolderOf(target_), static_cast<uint64_t>(size));
    ::close(fd_);
    fd_ = -1;
    ::unlink(copy.c_str());
    return true;
}

// The undo store keeps a replaced file's old inode, linked just before the rename; a file
// rewritten in place keeps its inode, so the store is shown a copy of the old content instead
// (a file that got a second link after the snapshot was taken is still listed for a link).
// The store ignores a file it copied whole when the snapshot was taken.
bool SafeFileWriter::SnapshotBeforeCopyIn(const struct stat& now, off_t newSize) {
    if (!HasReplaceHook()) return true;
    Fd old(::open(target_.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat st;
    if (old.fd < 0 || ::fstat(old.fd, &st) != 0) return Fail(errno);
    if (st.st_dev != now.st_dev || st.st_ino != now.st_ino) {
        return Fail("Cannot create file " + path_ + ": ", kChanged);
    }
    const std::string snapshot = TemporaryNameBeside(target_);
    Fd copy(::open(snapshot.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (copy.fd < 0) return Fail(errno);
    (void)::flock(copy.fd, LOCK_EX);  // a live process's, like every temporary
    struct Remove {
        const std::string& path;
        ~Remove() { ::unlink(path.c_str()); }
    } removeCopy{snapshot};
    KnownContent known;
    int error = 0;
    if (!CopyCounting(old.fd, copy.fd, now.st_size, known.oldChecksum, error) ||
        ::fsync(copy.fd) != 0) {
        return Fail(error != 0 ? error : errno);
    }
    // What the store records of the new content, so that the after-run state need not read it.
    if (known_) {
        known.newChecksum = known_->newChecksum;
        known.newDigest = known_->newDigest;
    } else if (!ChecksumOf(fd_, newSize, known.newChecksum, error)) {
        return Fail(error);
    }
    known.newSize = static_cast<uint64_t>(newSize);
    const std::string refused = AskReplaceHook(snapshot, now, &known);
    if (!refused.empty()) {
        return Fail("Cannot create file " + path_ + ": ", refused, "; the file is unchanged");
    }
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
