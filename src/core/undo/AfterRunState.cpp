// How the files of a run stand when it is over, recorded at the end of its archive so that undo
// can tell the files changed since.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <unordered_set>

#include "platform/FdIo.h"
#include "platform/NoFollowPath.h"
#include "undo/ArchiveFormat.h"
#include "undo/ArchiveLinks.h"
#include "undo/UndoArchive.h"

namespace tavrik {

using namespace archive;

namespace {

// The state of a file whose content its writer told: its time from the file, its digest from
// the writer while the size matches (a file changed since then with the same size still
// differs from it in its digest); read like any other file otherwise.
FileState WrittenFileState(const std::string& path, const WrittenContent& written) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
        static_cast<uint64_t>(st.st_size) != written.size) {
        return FileStateAt(AT_FDCWD, path, path);
    }
    FileState s;
    s.path = path;
    s.exists = true;
    s.size = written.size;
    s.modifiedSeconds = st.st_mtim.tv_sec;
    s.modifiedNanoseconds = st.st_mtim.tv_nsec;
    s.digest = written.digest;
    return s;
}

}  // namespace

void RecordAfterRunState(const std::string& archivePath,
                         const std::vector<std::string>& filesAfterRun) {
    const ArchiveContents contents = ReadArchive(archivePath, /*contents=*/false);
    std::vector<FileState> states;
    std::unordered_set<std::string> held;
    const uint32_t tail = contents.header.tailBytes;
    const LinkedRunNotes notes = TakeRunNotes(archivePath);
    // Without the records of its links the section would call those files unchanged by the run:
    // left out, undo asks before restoring anything.
    if (notes.recordsLost) throw UndoArchiveError(kCannotWrite, archivePath);
    // The digest a writer made of what it put in place (on its worker) spares reading the file.
    const std::map<uint32_t, WrittenContent>& written = notes.written;
    for (const ArchiveEntry& e : contents.entries) {
        // A linked entry never linked: the run did not replace that file, undo leaves it.
        if (held.insert(e.path).second && !(e.linked && !e.linkTaken)) {
            const auto known = e.linkTaken ? written.find(e.number) : written.end();
            states.push_back(known != written.end() ? WrittenFileState(e.path, known->second)
                                                    : FileStateAt(AT_FDCWD, e.path, e.path, tail));
        }
    }
    // Only a run that writes whole files may create one (a conversion's new name). A rename
    // run's files are not compared before undo, as renaming them back loses nothing.
    const bool mayCreate =
        contents.header.kind == SnapshotKind::Whole || contents.header.kind == SnapshotKind::Linked;
    for (const std::string& file : filesAfterRun) {
        if (!mayCreate) break;
        // A queued name the archive holds as it is (a resolved path) needs no resolving.
        if (held.count(file)) continue;
        const std::string resolved = CanonicalPath(file);
        if (resolved.empty() || held.count(resolved)) continue;
        FileState s = FileStateAt(AT_FDCWD, resolved, resolved);
        if (s.exists && held.insert(resolved).second) states.push_back(std::move(s));
    }
    Fd out(::open(archivePath.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC));
    // Written after the renames; a rename record cut short (a kill) is cut off.
    const off_t at = static_cast<off_t>(contents.endOfRenames);
    Tag previous;
    if (out.fd < 0 || !TagBefore(out.fd, contents.endOfRenames, previous)) {
        throw UndoArchiveError(kCannotWrite, archivePath);
    }
    const std::string section = AfterRunSection(states, ArchiveKey(), previous);
    if (::ftruncate(out.fd, at) != 0 || !PWriteAll(out.fd, section.data(), section.size(), at)) {
        throw UndoArchiveError(kCannotWrite, archivePath);
    }
    // The archive's content was synced when it was taken; this section only spares a question
    // before undo, and one lost or cut short by a crash makes undo ask (the run's own closing
    // sync takes it along when the archive lies with the files). A names snapshot's section is
    // synced here: cut short, it cannot be told from damage, and the archive would be refused.
    if (contents.header.kind == SnapshotKind::Names && ::fdatasync(out.fd) != 0) {
        throw UndoArchiveError(kCannotWrite, archivePath);
    }
}

}  // namespace tavrik
