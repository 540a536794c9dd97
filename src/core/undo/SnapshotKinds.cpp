// The snapshots that hold less than every file's content: a tail snapshot (length, time, mode
// and last bytes of each file) and a names snapshot (the renames of the run, appended as they
// happen).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "platform/FdIo.h"
#include "platform/NoFollowPath.h"
#include "platform/SafeFile.h"
#include "platform/Temporaries.h"
#include "undo/ArchiveLinks.h"
#include "undo/ArchiveWriter.h"
#include "undo/UndoArchive.h"

namespace tavrik {

using namespace archive;

namespace {

// The tail record of one file, with the status it was listed with (taken an instant before:
// a file cut since then reads short and is refused), or empty when it is gone since.
std::string TailRecord(const std::string& path, const struct stat& st, const std::string& relative,
                       uint32_t tailBytes) {
    Fd in(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (in.fd < 0) {
        if (errno == ENOENT) return {};
        throw UndoArchiveError(kCannotReadFile, path);
    }
    const uint64_t size = static_cast<uint64_t>(st.st_size);
    const uint32_t length = static_cast<uint32_t>(std::min<uint64_t>(size, tailBytes));
    std::string tail(length, '\0');
    if (::pread(in.fd, tail.data(), length, static_cast<off_t>(size - length)) !=
        static_cast<ssize_t>(length)) {
        throw UndoArchiveError(kCannotReadFile, path);
    }
    std::string record;
    PutFileHead(record, 'T', relative, st, size);
    PutU32(record, length);
    record += tail;
    PutU32(record, Crc(record.data(), record.size()));
    return record;
}

// `path` relative to `base`, its folder resolved (the file itself may be a link, or gone);
// empty when it does not lie under the base.
std::string RelativeToBase(const std::string& path, const std::string& base) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return {};
    // A run renames file after file in the same folders: the last one resolved is kept.
    static thread_local std::string lastFolder, lastResolved;
    const std::string given = slash == 0 ? "/" : path.substr(0, slash);
    if (given != lastFolder) {
        lastResolved = CanonicalPath(given);
        lastFolder = given;
    }
    const std::string& folder = lastResolved;
    if (folder.empty()) return {};
    const std::string full = (folder == "/" ? "" : folder) + path.substr(slash);
    const std::string prefix = base == "/" ? "/" : base + "/";
    if (full.size() <= prefix.size() || full.compare(0, prefix.size(), prefix) != 0) return {};
    return full.substr(prefix.size());
}

}  // namespace

void WriteTailArchive(const std::string& archivePath, const std::vector<std::string>& files,
                      uint32_t tailBytes) {
    if (tailBytes == 0 || tailBytes > kMaxTail) throw UndoArchiveError(kCannotWrite, archivePath);
    const std::vector<Source> sources = FilesToArchive(archivePath, files);
    const std::string base = CommonFolder(sources);
    const size_t skip = base == "/" ? 1 : base.size() + 1;
    NewArchive out(archivePath, {SnapshotKind::Tail, tailBytes, base});
    std::string pending;
    uint32_t count = 0;
    for (const Source& source : sources) {
        std::string record;
        try {
            record =
                TailRecord(source.resolved, source.status, source.resolved.substr(skip), tailBytes);
        } catch (const UndoArchiveError& e) {
            throw UndoArchiveError(e.what(), source.given);
        }
        if (record.empty()) continue;  // gone since: left out
        pending += record;
        ++count;
        if (pending.size() >= kChunk) {
            out.Write(pending);
            pending.clear();
        }
    }
    out.Write(pending);
    out.Finish(count);
}

void WriteNamesArchive(const std::string& archivePath, const std::vector<std::string>& files) {
    const std::vector<Source> sources = FilesToArchive(archivePath, files);
    NewArchive out(archivePath, {SnapshotKind::Names, 0, CommonFolder(sources)});
    out.Finish(0);
}

ReplaceHook WriteSnapshotArchive(const std::string& archivePath,
                                 const std::vector<std::string>& files,
                                 const SnapshotRequest& request) {
    // Anything but our own folder of links beside the archive is refused before a byte is
    // written: the links of an older snapshot are deleted below.
    CheckLinkFolders(archivePath);
    // The temporaries a killed run or undo left beside the archive (no live process holds them).
    (void)RecoverInterruptedWrites(FolderOf(archivePath));
    switch (request.kind) {
        case SnapshotKind::Linked:
            return WriteLinkedArchive(archivePath, files, kUndoCompressionLevel);
        case SnapshotKind::Tail:
            WriteTailArchive(archivePath, files, request.tailBytes);
            break;
        case SnapshotKind::Names:
            WriteNamesArchive(archivePath, files);
            break;
        case SnapshotKind::Whole:
            WriteWholeArchive(archivePath, files, kUndoCompressionLevel);
            break;
    }
    // Links an older linked snapshot at this path kept belong to no archive any more.
    RemoveLinkStore(archivePath);
    return {};
}

void AppendRenameRecord(const std::string& archivePath, const std::string& from,
                        const std::string& to) {
    // Not blocking on a pipe put in the archive's place; only a regular file is appended to.
    Fd file(::open(archivePath.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC));
    struct stat st;
    if (file.fd < 0 || ::fstat(file.fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        throw UndoArchiveError(kCannotWrite, archivePath);
    }
    const ArchiveHeader header = ReadHeader(file.fd, archivePath);
    const std::string oldName = RelativeToBase(from, header.base);
    const std::string newName = RelativeToBase(to, header.base);
    // The file is under its old name when the rename is recorded before it is made, else
    // under its new one.
    struct stat renamed;
    // Renames are recorded within one folder only: undo refuses any other.
    if (header.kind != SnapshotKind::Names || oldName.empty() || newName.empty() ||
        FolderOf(oldName) != FolderOf(newName) ||
        (::lstat(from.c_str(), &renamed) != 0 && ::lstat(to.c_str(), &renamed) != 0)) {
        throw UndoArchiveError(kCannotWrite, archivePath);
    }
    std::string record = "R";
    PutU32(record, static_cast<uint32_t>(oldName.size()));
    record += oldName;
    PutU32(record, static_cast<uint32_t>(newName.size()));
    record += newName;
    PutU64(record, static_cast<uint64_t>(renamed.st_ino));
    PutU32(record, Crc(record.data(), record.size()));
    const off_t end = ::lseek(file.fd, 0, SEEK_END);
    Tag previous;
    if (end < 0 || !TagBefore(file.fd, static_cast<uint64_t>(end), previous)) {
        throw UndoArchiveError(kCannotWrite, archivePath);
    }
    const Tag tag = ChainTag(ArchiveKey(), previous, record.data(), record.size());
    record.append(reinterpret_cast<const char*>(tag.data()), tag.size());
    if (!WriteAll(file.fd, record.data(), record.size())) {
        throw UndoArchiveError(kCannotWrite, archivePath);
    }
}

}  // namespace tavrik
