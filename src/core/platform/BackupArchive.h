#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/SafeFileWriter.h"
#include "platform/SnapshotKind.h"

namespace tavrik {

// What went wrong with an archive; `what()` is the user's text, `path` the file concerned.
class BackupError : public std::runtime_error {
public:
    BackupError(const std::string& text, std::string path)
        : std::runtime_error(text), path_(std::move(path)) {}
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

// One file held by an archive.
struct BackupEntry {
    std::string path;  // absolute: the archive's base folder and the entry's relative path
    int64_t modifiedSeconds = 0;
    int64_t modifiedNanoseconds = 0;
    uint32_t mode = 0;
    uint64_t size = 0;
    bool tailOnly = false;  // a tail snapshot: `tail` holds the file's last bytes
    std::string tail;
    // A linked snapshot's entry: its content is the inode linked in just before the run
    // replaced the file (`linkTaken`), with that checksum; never linked, it was not replaced.
    bool linked = false;
    bool linkTaken = false;
    uint32_t linkedChecksum = 0;
    uint32_t number = 0;  // the entry's place in the archive, its link's name
    // The device and inode of the file a linked entry stands for, as listed: a link whose record
    // a killed run did not write is known by them.
    uint64_t device = 0, inode = 0;
};

// A file renamed by the run, as a names snapshot records it (absolute paths).
struct RenameRecord {
    std::string from, to;
    uint64_t inode = 0;  // of the file renamed: tells a rename already undone
};

// A file as it was when the run ended, as compared before undo.
struct FileState {
    std::string path;  // absolute
    bool exists = false;
    uint64_t size = 0;
    int64_t modifiedSeconds = 0;
    int64_t modifiedNanoseconds = 0;
    uint32_t checksum = 0;  // CRC-32 of the content
    bool operator==(const FileState&) const = default;
};

// Writes every existing file of `files` (in that order, each once) with its last-write time,
// mode bits and zlib-compressed content, each with a checksum. Paths are stored resolved (no
// symbolic link) and relative to the one folder that holds them all. Content zlib cannot shrink
// is stored as it is. The archive is written under a temporary name beside `archivePath` and
// renamed into place only when complete, so a failure leaves an older archive at that path as
// it was. Throws BackupError: "The undo archive cannot be one of the files to process" (the
// archive path is a queued file, or a link to one), "Cannot write to archive" (naming the
// archive), "Cannot read file" or "Compression error" (naming the file).
void WriteBackupArchive(const std::string& archivePath, const std::vector<std::string>& files,
                        int compressionLevel);

// Writes a tail snapshot: of every existing file of `files`, its length, time, mode bits and
// last `tailBytes` bytes (all of a shorter file), for operations that change nothing else (and
// may cut the file or add to its end). Same guarantees and errors as WriteBackupArchive.
void WriteTailArchive(const std::string& archivePath, const std::vector<std::string>& files,
                      uint32_t tailBytes);

// Writes a names snapshot: no content, a base folder holding every existing file of `files`,
// and room for the renames the run makes (AppendRenameRecord). Same guarantees and errors.
void WriteNamesArchive(const std::string& archivePath, const std::vector<std::string>& files);

// Writes a linked snapshot, for operations that write a file's new content beside it and
// rename it over the old one: the files are listed, and the hook returned (for
// SetReplaceHook while the run goes) links each file's old inode into a folder beside the
// archive (LinkStoreOf) just before it is replaced, recording its checksum; a file whose link
// cannot be made is not replaced; the checksums a writer tells (SafeFileWriter::
// SetKnownContent) spare reading the file then and after the run (RecordAfterRunState). A file
// with other hard links (rewritten in place) or on another file system than the archive is
// copied into the archive as by WriteBackupArchive.
// Same guarantees and errors as WriteBackupArchive.
ReplaceHook WriteLinkedArchive(const std::string& archivePath,
                               const std::vector<std::string>& files, int compressionLevel);

// The snapshot of the kind asked for (the whole kind compressed at kUndoCompressionLevel); for
// a linked snapshot, the hook to set while the run goes (else an empty one).
ReplaceHook WriteSnapshotArchive(const std::string& archivePath,
                                 const std::vector<std::string>& files,
                                 const SnapshotRequest& request);

// Deletes an archive with the links a linked snapshot keeps beside it. The links are renamed
// aside at once and deleted in the background, as deleting them frees the old content of every
// file the run replaced and takes a while.
void RemoveBackupArchive(const std::string& archivePath);
// Deletes the links beside an archive (kept by a linked snapshot), if any, the same way.
void RemoveLinkStore(const std::string& archivePath);
// Waits until the links deleted in the background are gone (done anyway when the process ends).
void WaitForDiscardedLinks();

// Adds to a names snapshot one rename the run made; both names must lie under the archive's
// base folder. Throws "Cannot write to archive".
void AppendRenameRecord(const std::string& archivePath, const std::string& from,
                        const std::string& to);

// Adds to a complete archive the state of its files after the run, and of the files in
// `filesAfterRun` it does not hold (files the run created), replacing any state recorded before.
// Throws "Cannot write to archive" or "Cannot read archive".
void RecordAfterRunState(const std::string& archivePath,
                         const std::vector<std::string>& filesAfterRun);

// A file undo will not overwrite without being told to.
struct RestoreConflict {
    std::string path;
    std::string reason;  // "changed since the run", "owned by another user", ...
};

// What an undo would do, found without touching anything.
struct RestorePlan {
    std::vector<BackupEntry> entries;
    std::vector<RestoreConflict> conflicts;
    std::vector<std::string> created;   // files the run created: named, and left in place
    std::vector<RenameRecord> renames;  // to be renamed back, newest first
};

// Checks the whole archive (checksums, sizes, end marker, every stored path under its base
// folder) and compares every file with its state after the run. A damaged or foreign archive,
// or a folder on a file's way that is now a symbolic link, throws before anything is written:
// "Cannot read archive", "Cannot restore through a symbolic link". A file that differs from
// the run's end state (or whose end state was never recorded), belongs to another user, or is
// now a symbolic link, is a conflict.
RestorePlan PlanRestore(const std::string& archivePath);

// Plans, then writes every file back at its path with its mode bits (never setuid, setgid or
// sticky) and last-write time, never through a symbolic link. With conflicts and without
// `force`, throws "Files were changed after the run" (naming the first) and writes nothing;
// with `force`, restores them too (a missing folder under the base folder is made again). A
// read-only file throws "Overwriting file failed (Permission denied)" before anything is
// written; a file that cannot be replaced throws "Overwriting file failed (REASON)", files
// restored before it staying so. A tail entry is written back in place: the file is cut or
// extended to its old length and its old last bytes written.
// Renames are undone newest first, each in its folder and never over an existing file: a name
// taken since ("name taken since the run"), or a renamed file gone ("gone since the run"), is
// left and returned; the others are renamed back. A rename already undone (the same file
// under its old name) is passed over, so a second try finishes the first. Without the state
// after the run (a run killed), every rename is a conflict like a changed file.
std::vector<RestoreConflict> RestoreBackupArchive(const std::string& archivePath,
                                                  bool force = false);

// The entries of a sound archive (throws "Cannot read archive" otherwise).
std::vector<BackupEntry> ListBackupArchive(const std::string& archivePath);

// The zlib level undo archives are written with.
inline constexpr int kUndoCompressionLevel = 1;

}  // namespace tavrik
