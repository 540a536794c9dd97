// Undo: an archive is input like any other file. Every path it holds lies under its one base
// folder; the way to each file is opened one folder at a time without following a symbolic
// link (the stored paths were resolved when the snapshot was taken, so a link on the way was
// put there later); files are replaced through a temporary file and a rename, never written
// through a link; permission bits never include setuid, setgid or sticky.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

#include "platform/FdIo.h"
#include "platform/NoFollowPath.h"
#include "platform/SafeFile.h"
#include "platform/Temporaries.h"
#include "undo/ArchiveFormat.h"
#include "undo/ArchiveLinks.h"
#include "undo/ArchiveRestore.h"
#include "undo/ConversionUndo.h"
#include "undo/RestoreInto.h"
#include "undo/RestorePaths.h"

namespace tavrik {

using namespace archive;
using namespace restore;

namespace {

// The mode bits a restored file gets: never more than the file has now (an archive, even one of
// ours, cannot make a file executable), and no execute bit on a file made anew.
mode_t RestoredMode(uint32_t recorded, const struct stat* now) {
    return static_cast<mode_t>(recorded & (now ? now->st_mode : 0666) & 0777);
}

// True when a tail entry can be written back over the file as it is now: the archive holds its
// last bytes, so the part before them must be there already (a crafted size would otherwise
// make a sparse file of any length).
bool TailFits(const ArchiveEntry& e, uint64_t currentSize) {
    return e.size - e.tail.size() <= currentSize;
}

// Whether the file is already as the archive holds it: its size, time and content are the
// entry's (an undo that was killed had restored it). A retry need not ask about it.
bool RestoredAlready(const ArchiveEntry& e, int folder, const std::string& name,
                     const struct stat& st, uint32_t tailBytes) {
    if (static_cast<uint64_t>(st.st_size) != e.size || st.st_mtim.tv_sec != e.modifiedSeconds ||
        st.st_mtim.tv_nsec != e.modifiedNanoseconds) {
        return false;
    }
    Fd in(::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (in.fd < 0) return false;
    if (e.tailOnly) {
        // The archive holds the last bytes themselves: compared as they are.
        const std::size_t n = static_cast<std::size_t>(std::min<uint64_t>(e.size, tailBytes));
        std::string last(n, '\0');
        return ::pread(in.fd, last.data(), n, static_cast<off_t>(e.size - n)) ==
                   static_cast<ssize_t>(n) &&
               last == e.tail;
    }
    // A copied or linked entry holds the CRC-32 of its content (the archive's tag vouches for
    // it); with the size and the time to the nanosecond it tells a file undo itself put back.
    static thread_local std::string buffer(kChunk, '\0');
    uint32_t crc = 0;
    for (;;) {
        const ssize_t got = ReadFull(in.fd, buffer.data(), buffer.size());
        if (got < 0) return false;
        crc = Crc(buffer.data(), static_cast<std::size_t>(got), crc);
        if (static_cast<std::size_t>(got) < buffer.size()) break;
    }
    return crc == (e.linked ? e.linkedChecksum : e.contentChecksum);
}

// Compares one held file with the state the run left it in. Only a file that is there and
// differs holds newer work; one removed since (with its folder or not) is written back.
void CheckEntry(const ArchiveEntry& e, const ArchiveContents& contents,
                const std::unordered_map<std::string, const FileState*>& after, RestorePlan& plan) {
    Fd folder(OpenParent(e.path, false));
    if (folder.fd < 0) return;
    const std::string name = NameOf(e.path);
    struct stat st;
    if (::fstatat(folder.fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return;
    if (S_ISLNK(st.st_mode)) {
        plan.conflicts.push_back({e.path, "now a symbolic link"});
        return;
    }
    if (!S_ISREG(st.st_mode)) OverwriteFailed(e.path, EISDIR);
    const uint32_t tailBytes = e.tailOnly ? contents.header.tailBytes : 0;
    if (RestoredAlready(e, folder.fd, name, st, tailBytes)) return;
    if ((st.st_mode & 0222) == 0) OverwriteFailed(e.path, EACCES);
    if (e.tailOnly && !TailFits(e, static_cast<uint64_t>(st.st_size))) {
        plan.conflicts.push_back({e.path, kChangedSinceRun});
        return;
    }
    if (!contents.afterRunRecorded) {
        plan.conflicts.push_back({e.path, "state at the end of the run not recorded"});
        return;
    }
    const auto found = after.find(e.path);
    const FileState now = FileStateAt(folder.fd, name, e.path, tailBytes);
    if (found == after.end() || !(*found->second == now)) {
        plan.conflicts.push_back({e.path, kChangedSinceRun});
        return;
    }
    if (st.st_uid != ::geteuid()) {
        plan.conflicts.push_back({e.path, "owned by another user"});
    }
}

// Writes each entry, once its checksum holds, over its file by a rename in its folder.
class RestoringSink : public IEntrySink {
public:
    explicit RestoringSink(bool createFolders) : createFolders_(createFolders) {}
    ~RestoringSink() override { Abandon(); }

    void Begin(const ArchiveEntry& e) override {
        Abandon();
        folder_ = OpenParent(e.path, createFolders_);
        if (folder_ < 0) OverwriteFailed(e.path, ENOENT);
        name_ = NameOf(e.path);
        path_ = e.path;
        // Named and locked as a run's temporaries are, so that the recovery every run makes
        // removes one an undo killed midway left behind, and never one of a live undo.
        for (int attempt = 0; attempt < 100 && file_ < 0; ++attempt) {
            temp_ = NameOf(TemporaryNameBeside(e.path));
            file_ = ::openat(folder_, temp_.c_str(),
                             O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
            if (file_ < 0 && errno != EEXIST) break;
        }
        if (file_ < 0) {
            temp_.clear();
            OverwriteFailed(e.path, errno);
        }
        if (::flock(file_, LOCK_EX | LOCK_NB) != 0) Fail();
    }

    void Data(const char* data, std::size_t n) override {
        if (!WriteAll(file_, data, n)) Fail();
    }

    void End(const ArchiveEntry& e) override {
        struct stat old;
        const bool replacing = ::fstatat(folder_, name_.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0 &&
                               S_ISREG(old.st_mode);
        mode_ = RestoredMode(e.mode, replacing ? &old : nullptr);
        if (::fchmod(file_, mode_) != 0) Fail();
        if (replacing && (old.st_uid != ::geteuid() || old.st_gid != ::getegid())) {
            (void)!::fchown(file_, old.st_uid, old.st_gid);  // only root may; the owner stays
        }
        timespec times[2];
        times[0].tv_sec = 0;
        times[0].tv_nsec = UTIME_OMIT;
        times[1].tv_sec = static_cast<time_t>(e.modifiedSeconds);
        times[1].tv_nsec = static_cast<long>(e.modifiedNanoseconds);
        if (replacing && old.st_nlink > 1) {
            // A file with other names keeps them: the complete content is copied into it in
            // place. A failure midway loses nothing, as the archive stays until the undo ends.
            CopyIntoLinkedFile(times);
            Abandon();
            return;
        }
        if (::futimens(file_, times) != 0) Fail();
        const int fd = file_;
        file_ = -1;
        if (::close(fd) != 0) Fail();
        if (::renameat(folder_, temp_.c_str(), folder_, name_.c_str()) != 0) Fail();
        temp_.clear();
        Abandon();
    }

private:
    void CopyIntoLinkedFile(const timespec times[2]) {
        const int target = ::openat(folder_, name_.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
        if (target < 0) Fail();
        std::string buffer(1 << 20, '\0');
        off_t offset = 0;
        bool ok = true;
        while (ok) {
            const ssize_t n = ::pread(file_, buffer.data(), buffer.size(), offset);
            if (n < 0) ok = false;
            if (n <= 0) break;
            ok = WriteAll(target, buffer.data(), static_cast<std::size_t>(n));
            offset += n;
        }
        ok = ok && ::ftruncate(target, offset) == 0 && ::fchmod(target, mode_) == 0 &&
             ::futimens(target, times) == 0 && ::fdatasync(target) == 0;
        const int error = errno;
        ::close(target);
        if (!ok) {
            errno = error;
            Fail();
        }
    }

    [[noreturn]] void Fail() {
        const int error = errno;
        Abandon();
        OverwriteFailed(path_, error);
    }

    void Abandon() {
        if (file_ >= 0) ::close(file_);
        if (folder_ >= 0 && !temp_.empty()) ::unlinkat(folder_, temp_.c_str(), 0);
        if (folder_ >= 0) ::close(folder_);
        file_ = folder_ = -1;
        temp_.clear();
    }

    bool createFolders_;
    mode_t mode_ = 0;
    int folder_ = -1, file_ = -1;
    std::string name_, temp_, path_;
};

// Writes a tail entry back in place: the file cut or extended to its old length, its old last
// bytes written, its mode and time set. A file gone since cannot be made from its end: left.
void RestoreTail(const ArchiveEntry& e, std::vector<RestoreConflict>& left) {
    Fd folder(OpenParent(e.path, false));
    const std::string name = NameOf(e.path);
    Fd file(folder.fd < 0 ? -1
                          : ::openat(folder.fd, name.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC));
    if (file.fd < 0 && (folder.fd < 0 || errno == ENOENT)) {
        left.push_back({e.path, "gone since the run (the undo archive holds only its end)"});
        return;
    }
    struct stat st;
    if (file.fd < 0 || ::fstat(file.fd, &st) != 0) OverwriteFailed(e.path, errno);
    if (!S_ISREG(st.st_mode)) OverwriteFailed(e.path, EISDIR);
    if (!TailFits(e, static_cast<uint64_t>(st.st_size))) {
        left.push_back({e.path, kChangedSinceRun});
        return;
    }
    const off_t size = static_cast<off_t>(e.size);
    timespec times[2];
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = static_cast<time_t>(e.modifiedSeconds);
    times[1].tv_nsec = static_cast<long>(e.modifiedNanoseconds);
    if (::ftruncate(file.fd, size) != 0 ||
        !PWriteAll(file.fd, e.tail.data(), e.tail.size(),
                   size - static_cast<off_t>(e.tail.size())) ||
        ::fchmod(file.fd, RestoredMode(e.mode, &st)) != 0 || ::futimens(file.fd, times) != 0 ||
        ::fdatasync(file.fd) != 0) {
        OverwriteFailed(e.path, errno);
    }
}

// Reads the linked content of an entry, checking its size and checksum (throws "Cannot read
// archive" naming the archive when they do not hold, or the link is gone); with a sink, passes
// it on as the archive reader does.
void LinkedContent(const std::string& archivePath, const ArchiveEntry& e, IEntrySink* sink) {
    const std::string name = std::to_string(e.number);
    Fd store(OpenLinkFolder(LinkStoreOf(archivePath)));
    // Not blocking: a pipe planted under a link's name is refused, not waited on.
    Fd in(store.fd < 0
              ? -1
              : ::openat(store.fd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat st;
    if (in.fd < 0 || ::fstat(in.fd, &st) != 0 || !S_ISREG(st.st_mode) ||
        static_cast<uint64_t>(st.st_size) != e.size) {
        throw UndoArchiveError(kCannotReadArchive, archivePath);
    }
    static thread_local std::string buffer(kChunk, '\0');
    uint32_t crc = 0;
    uint64_t size = 0;
    if (sink) sink->Begin(e);
    for (;;) {
        const ssize_t got = ReadFull(in.fd, buffer.data(), buffer.size());
        if (got < 0) throw UndoArchiveError(kCannotReadArchive, archivePath);
        crc = Crc(buffer.data(), static_cast<std::size_t>(got), crc);
        size += static_cast<uint64_t>(got);
        if (sink) sink->Data(buffer.data(), static_cast<std::size_t>(got));
        if (static_cast<std::size_t>(got) < buffer.size()) break;
    }
    if (size != e.size || crc != e.linkedChecksum)
        throw UndoArchiveError(kCannotReadArchive, archivePath);
    if (sink) sink->End(e);
}

// Finds the links a killed run made without writing their records: a link under an entry's
// number that is still the inode the entry was listed with, of its size and time, holds the
// content the run replaced. Its checksum is taken from it; one that fails these checks is not
// used (the entry stays one the run did not replace).
void TakeUnrecordedLinks(const std::string& archivePath, std::vector<ArchiveEntry>& entries) {
    Fd store(OpenLinkFolder(LinkStoreOf(archivePath)));
    if (store.fd < 0) return;
    static thread_local std::string buffer(kChunk, '\0');
    for (ArchiveEntry& e : entries) {
        if (!e.linked || e.linkTaken) continue;
        const std::string name = std::to_string(e.number);
        Fd in(::openat(store.fd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        struct stat st;
        if (in.fd < 0 || ::fstat(in.fd, &st) != 0 || !S_ISREG(st.st_mode) ||
            static_cast<uint64_t>(st.st_dev) != e.device ||
            static_cast<uint64_t>(st.st_ino) != e.inode ||
            static_cast<uint64_t>(st.st_size) != e.size || st.st_mtim.tv_sec != e.modifiedSeconds ||
            st.st_mtim.tv_nsec != e.modifiedNanoseconds) {
            continue;
        }
        uint32_t crc = 0;
        for (;;) {
            const ssize_t got = ReadFull(in.fd, buffer.data(), buffer.size());
            if (got < 0) break;
            crc = Crc(buffer.data(), static_cast<std::size_t>(got), crc);
            if (static_cast<std::size_t>(got) < buffer.size()) {
                e.linkTaken = true;
                e.linkedChecksum = crc;
                break;
            }
        }
    }
}

// Renames one file back, in its folder, never over an existing file.
void RenameBack(const RenameRecord& r, std::vector<RestoreConflict>& left) {
    Fd newFolder(OpenParent(r.to, false));
    Fd oldFolder(OpenParent(r.from, false));
    const std::string newName = NameOf(r.to), oldName = NameOf(r.from);
    struct stat now, old;
    const bool newThere = newFolder.fd >= 0 &&
                          ::fstatat(newFolder.fd, newName.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0;
    const bool oldThere = oldFolder.fd >= 0 &&
                          ::fstatat(oldFolder.fd, oldName.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0;
    // A file system that ignores letter case sees both names as the one file.
    const bool sameFile =
        oldThere && newThere && old.st_dev == now.st_dev && old.st_ino == now.st_ino;
    if (!sameFile && oldThere && old.st_ino == r.inode) return;  // back already (a second try)
    if (!newThere) {
        left.push_back({r.to, "gone since the run"});
        return;
    }
    if (S_ISDIR(now.st_mode) || oldFolder.fd < 0) {
        left.push_back({r.to, "changed since the run"});
        return;
    }
    if (oldThere && !sameFile) {
        left.push_back({r.from, "name taken since the run"});
        return;
    }
    int rc = ::syscall(SYS_renameat2, newFolder.fd, newName.c_str(), oldFolder.fd, oldName.c_str(),
                       sameFile ? 0 : 1 /* RENAME_NOREPLACE */);
    if (rc != 0 && (errno == EINVAL || errno == ENOSYS) && !sameFile) {
        // Without renameat2: a hard link fails when the name is taken.
        rc = ::linkat(newFolder.fd, newName.c_str(), oldFolder.fd, oldName.c_str(), 0);
        if (rc == 0) ::unlinkat(newFolder.fd, newName.c_str(), 0);
    }
    if (rc == 0) return;
    if (errno == EEXIST) {
        left.push_back({r.from, "name taken since the run"});
    } else {
        left.push_back({r.to, std::string("not renamed back (") + std::strerror(errno) + ")"});
    }
}

// Removes the temporaries an earlier undo (or run) that was killed left beside the files and
// the archive; those of a live process are locked and stay. Its notes (a copy-in finished) are
// for the run that left them: every run makes them again.
void RemoveLeftovers(const std::string& archivePath, const RestorePlan& plan) {
    std::vector<std::string> files{archivePath};
    for (const ArchiveEntry& e : plan.entries) files.push_back(e.path);
    (void)RecoverInterruptedWritesBeside(files);
}

// Reads the archive open as `fd` (its tags verified unless it goes under `into`) and plans.
RestorePlan PlanFrom(int fd, const std::string& archivePath, const std::string& into) {
    ArchiveContents contents = ReadArchive(fd, archivePath, {true, nullptr, into.empty()});
    // A run that recorded its end wrote every record; only a killed one may have left links
    // without.
    if (contents.header.kind == SnapshotKind::Linked && !contents.afterRunRecorded) {
        TakeUnrecordedLinks(archivePath, contents.entries);
    }
    if (!into.empty()) Reroot(contents, into);
    std::unordered_map<std::string, const FileState*> after;
    for (const FileState& s : contents.afterRun) after.emplace(s.path, &s);
    RestorePlan plan;
    std::unordered_set<std::string> held;
    for (const ArchiveEntry& e : contents.entries) {
        // A file the run never replaced was never linked: there is nothing to put back.
        const bool untouched = e.linked && !e.linkTaken;
        if (!untouched) plan.entries.push_back(e);
        if (held.insert(e.path).second && !untouched) {
            if (into.empty()) {
                CheckEntry(e, contents, after, plan);
            } else {
                CheckEntryInto(e, plan);
            }
        }
    }
    // The linked content is checked like the archive's own before anything is written.
    for (const ArchiveEntry& e : plan.entries) {
        if (e.linked) LinkedContent(archivePath, e, nullptr);
    }
    ClassifyCreated(contents, held, plan);
    plan.renames.assign(contents.renames.rbegin(), contents.renames.rend());
    for (const RenameRecord& r : plan.renames) {
        // A link planted on the way to a renamed file stops the undo before any rename.
        const Fd to(OpenParent(r.to, false));
        const Fd from(OpenParent(r.from, false));
        // A run that was killed may have renamed more than it recorded: asked first.
        if (!contents.afterRunRecorded && into.empty()) {
            plan.conflicts.push_back({r.to, "state at the end of the run not recorded"});
        }
    }
    return plan;
}

}  // namespace

RestorePlan PlanRestore(const std::string& archivePath) {
    return PlanRestore(archivePath, RestoreOptions{});
}

RestorePlan PlanRestore(const std::string& archivePath, const RestoreOptions& options) {
    const std::string into = IntoFolder(options);
    const Fd archive(OpenArchive(archivePath));
    return PlanFrom(archive.fd, archivePath, into);
}

std::vector<RestoreConflict> RestoreUndoArchive(const std::string& archivePath, bool force) {
    RestoreOptions options;
    options.force = force;
    return RestoreUndoArchive(archivePath, options);
}

std::vector<RestoreConflict> RestoreUndoArchive(const std::string& archivePath,
                                                const RestoreOptions& options) {
    const std::string into = IntoFolder(options);
    // One descriptor for the plan and the restore: the archive restored is the one verified.
    const Fd archive(OpenArchive(archivePath));
    const RestorePlan plan = PlanFrom(archive.fd, archivePath, into);
    if (!plan.conflicts.empty() && !options.force) {
        throw UndoArchiveError("Files were changed after the run", plan.conflicts.front().path);
    }
    std::vector<RestoreConflict> left;
    if (plan.entries.empty() && plan.renames.empty() && plan.replacements.empty()) return left;
    RemoveLeftovers(archivePath, plan);
    // A file or folder removed since the run is made again: it held no newer work. Under the
    // folder named, its missing folders are made as the archive's base folder's are.
    RestoringSink sink(/*createFolders=*/true);
    RerootingSink rerooting(sink, into);
    if (into.empty()) {
        ReadArchive(archive.fd, archivePath, {true, &sink, true});
    } else {
        rerooting.SetBase(ReadHeader(archive.fd, archivePath).base);
        ReadArchive(archive.fd, archivePath, {true, &rerooting, false});
    }
    for (const ArchiveEntry& e : plan.entries) {
        if (e.tailOnly) RestoreTail(e, left);
        if (e.linked) LinkedContent(archivePath, e, &sink);
    }
    for (const RenameRecord& r : plan.renames) RenameBack(r, left);
    // Only once the files they replaced are back, so that a failure never leaves neither.
    RemoveReplacements(plan, left);
    return left;
}

std::vector<ArchiveEntry> ListUndoArchive(const std::string& archivePath) {
    return ReadArchive(archivePath, /*contents=*/true).entries;
}

}  // namespace tavrik
