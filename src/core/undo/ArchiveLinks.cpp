// Linked snapshots: for operations that write a file's new content beside it and rename it
// over the old one, the old content needs no copy. The snapshot lists the files; just before
// each is replaced, its old inode is linked into a folder beside the archive and the archive
// records the content's checksum, compared again before undo writes anything. A file that has
// other hard links (the writer rewrites it in place) or lies on another file system than the
// archive gets a copied entry as in a whole snapshot.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <memory>
#include <mutex>

#include "platform/FdIo.h"
#include "undo/ArchiveLinks.h"
#include "undo/ArchiveWriter.h"
#include "undo/UndoArchive.h"

namespace tavrik {

using namespace archive;

namespace {

std::string LinkRecord(const std::string& relative, const struct stat& st) {
    std::string record = "P";
    PutU32(record, static_cast<uint32_t>(relative.size()));
    record += relative;
    PutU64(record, static_cast<uint64_t>(st.st_mtim.tv_sec));
    PutU64(record, static_cast<uint64_t>(st.st_mtim.tv_nsec));
    PutU32(record, static_cast<uint32_t>(st.st_mode & 07777));
    PutU64(record, static_cast<uint64_t>(st.st_size));
    PutU64(record, static_cast<uint64_t>(st.st_dev));
    PutU64(record, static_cast<uint64_t>(st.st_ino));
    PutU32(record, Crc(record.data(), record.size()));
    return record;
}

// Whether link records were lost, by archive path; kept past the hook for the after-run state.
std::mutex gNotesMutex;
std::map<std::string, LinkedRunNotes> gNotes;

void ForgetRunNotes(const std::string& archivePath) {
    std::lock_guard lock(gNotesMutex);
    gNotes.erase(archivePath);
}

void NoteWrittenContent(const std::string& archivePath, uint32_t entry, const KnownContent& known) {
    if (!known.newDigest) return;
    std::lock_guard lock(gNotesMutex);
    gNotes[archivePath].written[entry] = {*known.newDigest, known.newSize};
}

void NoteRecordsLost(const std::string& archivePath) {
    std::lock_guard lock(gNotesMutex);
    gNotes[archivePath].recordsLost = true;
}

// The files of a linked snapshot not linked yet, by device and inode, with their entry numbers.
// The records of the links made are gathered and appended to the archive in one write when the
// run is over (when the hook is let go), or when many have gathered. A kill before that leaves
// links without their record: undo then knows them by their inode (see PlanRestore).
class PendingLinks {
public:
    // `written` is the tag the archive ends with.
    PendingLinks(std::string archivePath, int archive, int store, const Tag& written)
        : archivePath_(std::move(archivePath)),
          archive_(archive),
          store_(store),
          key_(ArchiveKey()),
          writtenTag_(written),
          lastTag_(written) {}
    ~PendingLinks() {
        if (!WriteRecords()) NoteRecordsLost(archivePath_);
        ::close(archive_);
        ::close(store_);
    }
    void Expect(const struct stat& st, uint32_t entry) { pending_[{st.st_dev, st.st_ino}] = entry; }

    // Links the file about to be replaced, if it is one of ours, and records its checksum:
    // the one the writer knows (of the bytes it read, under the stamp the writer has just
    // checked), else read from the file.
    std::string BeforeReplace(const std::string& path, const struct stat& st,
                              const KnownContent* known) {
        std::lock_guard lock(mutex_);
        const auto found = pending_.find({st.st_dev, st.st_ino});
        if (found == pending_.end()) return {};
        const uint32_t entry = found->second;
        uint32_t crc = 0;
        if (known) {
            crc = known->oldChecksum;
        } else if (!Checksum(path, st, crc)) {
            return kCannotReadFile;
        }
        if (records_.size() >= kRecordsPerWrite * kRecordSize && !WriteRecords()) {
            NoteRecordsLost(archivePath_);
            return std::string(kCannotWrite) + " " + archivePath_;
        }
        const std::string name = std::to_string(entry);
        if (::linkat(AT_FDCWD, path.c_str(), store_, name.c_str(), 0) != 0 && errno != EEXIST) {
            return std::string(kCannotWrite) + " " + archivePath_;
        }
        const std::size_t at = records_.size();
        records_ += 'K';
        PutU32(records_, entry);
        PutU32(records_, crc);
        PutU32(records_, Crc(records_.data() + at, records_.size() - at));
        lastTag_ = ChainTag(key_, lastTag_, records_.data() + at, records_.size() - at);
        records_.append(reinterpret_cast<const char*>(lastTag_.data()), lastTag_.size());
        if (known) NoteWrittenContent(archivePath_, entry, *known);
        pending_.erase(found);
        return {};
    }

private:
    static constexpr std::size_t kRecordSize = 13 + kTagSize;
    static constexpr std::size_t kRecordsPerWrite = 4096;

    // Appends the records gathered; false when the archive cannot take them. A write that
    // fails midway is cut off again: a record cut short would make the archive unreadable.
    bool WriteRecords() {
        if (records_.empty()) return true;
        const off_t end = ::lseek(archive_, 0, SEEK_END);
        const bool written = end >= 0 && WriteAll(archive_, records_.data(), records_.size());
        if (!written && end >= 0) (void)!::ftruncate(archive_, end);
        records_.clear();
        // The next record chains on the last one in the file.
        if (written) writtenTag_ = lastTag_;
        lastTag_ = writtenTag_;
        return written;
    }

    // The checksum of the content about to be replaced (read from the same inode).
    static bool Checksum(const std::string& path, const struct stat& st, uint32_t& crc) {
        Fd in(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
        struct stat now;
        if (in.fd < 0 || ::fstat(in.fd, &now) != 0 || now.st_ino != st.st_ino) return false;
        static thread_local std::string buffer(kChunk, '\0');
        crc = 0;
        for (;;) {
            const ssize_t got = ReadFull(in.fd, buffer.data(), buffer.size());
            if (got < 0) return false;
            crc = Crc(buffer.data(), static_cast<std::size_t>(got), crc);
            if (static_cast<std::size_t>(got) < buffer.size()) return true;
        }
    }

    std::string archivePath_;
    int archive_, store_;
    UserSecret key_;
    Tag writtenTag_, lastTag_;  // the archive's last tag, and that of the last record gathered
    std::mutex mutex_;
    std::map<std::pair<dev_t, ino_t>, uint32_t> pending_;
    std::string records_;  // of the links made, not written yet
};

}  // namespace

namespace archive {

std::string LinkStoreOf(const std::string& archivePath) {
    return archivePath + ".links";
}

LinkedRunNotes TakeRunNotes(const std::string& archivePath) {
    std::lock_guard lock(gNotesMutex);
    const auto found = gNotes.find(archivePath);
    if (found == gNotes.end()) return {};
    LinkedRunNotes notes = std::move(found->second);
    gNotes.erase(found);
    return notes;
}

}  // namespace archive

void RemoveLinkStore(const std::string& archivePath) {
    DiscardLinkFolder(LinkStoreOf(archivePath));
}

void RemoveUndoArchive(const std::string& archivePath) {
    ForgetRunNotes(archivePath);
    ::unlink(archivePath.c_str());
    RemoveLinkStore(archivePath);
}

ReplaceHook WriteLinkedArchive(const std::string& archivePath,
                               const std::vector<std::string>& files, int compressionLevel) {
    const std::vector<Source> sources = FilesToArchive(archivePath, files);
    ForgetRunNotes(archivePath);  // of an older run's archive at this path
    const std::string base = CommonFolder(sources);
    const size_t skip = base == "/" ? 1 : base.size() + 1;
    // The links go to a new folder that replaces the one of an older archive at this path
    // only once the archive is complete: a failure leaves the older archive whole.
    const std::string storePath = LinkStoreOf(archivePath), newStore = storePath + ".new";
    CheckLinkFolders(archivePath);
    RemoveLinkFolder(newStore);  // left by a snapshot that failed
    struct stat store;
    if (::mkdir(newStore.c_str(), 0700) != 0) throw UndoArchiveError(kCannotWrite, archivePath);
    {
        const Fd made(OpenLinkFolder(newStore));
        if (made.fd < 0 || ::fstat(made.fd, &store) != 0) {
            throw UndoArchiveError(kCannotWrite, archivePath);
        }
    }
    struct StoreGuard {
        const std::string& path;
        bool keep = false;
        ~StoreGuard() {
            if (!keep) RemoveLinkFolder(path);
        }
    } guard{newStore};
    std::vector<std::pair<struct stat, uint32_t>> expected;
    uint32_t count = 0;
    {
        NewArchive out(archivePath, {SnapshotKind::Linked, 0, base});
        std::string pending;
        for (const Source& source : sources) {
            const struct stat& st = source.status;
            const std::string relative = source.resolved.substr(skip);
            if (st.st_nlink > 1 || st.st_dev != store.st_dev) {
                out.Write(pending);
                pending.clear();
                if (AppendCopiedEntry(out, source, relative, compressionLevel)) ++count;
                continue;
            }
            pending += LinkRecord(relative, st);
            expected.emplace_back(st, count++);
        }
        out.Write(pending);
        out.Finish(count);
    }
    // The older archive is replaced: its links go (renamed aside now, deleted while the run
    // goes). A kill before the new folder takes their place leaves an archive with no link
    // taken yet, which restores nothing and loses nothing.
    DiscardLinkFolder(storePath);
    if (::rename(newStore.c_str(), storePath.c_str()) != 0) {
        ::unlink(archivePath.c_str());  // useless without its links
        throw UndoArchiveError(kCannotWrite, archivePath);
    }
    guard.keep = true;
    const int archive = ::open(archivePath.c_str(), O_RDWR | O_APPEND | O_NONBLOCK | O_CLOEXEC);
    const int folder = OpenLinkFolder(storePath);
    struct stat written;
    Tag tag;
    if (archive < 0 || folder < 0 || ::fstat(archive, &written) != 0 ||
        !TagBefore(archive, static_cast<uint64_t>(written.st_size), tag)) {
        if (archive >= 0) ::close(archive);
        if (folder >= 0) ::close(folder);
        throw UndoArchiveError(kCannotWrite, archivePath);
    }
    auto links = std::make_shared<PendingLinks>(archivePath, archive, folder, tag);
    for (const auto& [st, entry] : expected) links->Expect(st, entry);
    return [links](const std::string& path, const struct stat& st, const KnownContent* known) {
        return links->BeforeReplace(path, st, known);
    };
}

}  // namespace tavrik
