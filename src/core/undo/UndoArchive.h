#pragma once

// Writing undo archives: a snapshot of each kind, what the run renamed, how its files stand
// when it is over; and deleting them.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/SafeFileWriter.h"
#include "undo/ArchiveRecords.h"
#include "undo/SnapshotRequest.h"

namespace tavrik {

// Every archive ends with a tag made with the user's key (ArchiveMac.h); a key file that others
// could read or replace throws kKeyRefused naming it. A link, file or pipe where the folder of
// links beside the archive (or its ".new"/".old" stage) belongs throws kNotLinkFolder naming it,
// before anything is written.

// Writes every existing file of `files` (in that order, each once) with its last-write time,
// mode bits and zlib-compressed content, each with a checksum. Paths are stored resolved (no
// symbolic link) and relative to the one folder that holds them all. Content zlib cannot shrink
// is stored as it is. The archive is written under a temporary name beside `archivePath` and
// renamed into place only when complete, so a failure leaves an older archive at that path as
// it was. Throws UndoArchiveError: "The undo archive cannot be one of the files to process" (the
// archive path is a queued file, or a link to one), "Cannot write to archive" (naming the
// archive), "Cannot read file" or "Compression error" (naming the file).
void WriteWholeArchive(const std::string& archivePath, const std::vector<std::string>& files,
                       int compressionLevel);

// Writes a tail snapshot: of every existing file of `files`, its length, time, mode bits and
// last `tailBytes` bytes (all of a shorter file), for operations that change nothing else (and
// may cut the file or add to its end). Same guarantees and errors as WriteWholeArchive.
void WriteTailArchive(const std::string& archivePath, const std::vector<std::string>& files,
                      uint32_t tailBytes);

// Writes a names snapshot: no content, a base folder holding every existing file of `files`,
// and room for the renames the run makes (AppendRenameRecord). Same guarantees and errors.
void WriteNamesArchive(const std::string& archivePath, const std::vector<std::string>& files);

// Writes a linked snapshot, for operations that write a file's new content beside it and
// rename it over the old one: the files are listed, and the hook returned (for
// SetReplaceHook while the run goes) links each file's old inode into a folder beside the
// archive (LinkStoreOf) just before it is replaced, recording its checksum; a file whose link
// cannot be made is not replaced; the checksum a writer tells (SafeFileWriter::
// SetKnownContent) spares reading the file then. A file
// with other hard links (rewritten in place) or on another file system than the archive is
// copied into the archive as by WriteWholeArchive.
// Same guarantees and errors as WriteWholeArchive.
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
void RemoveUndoArchive(const std::string& archivePath);
// Deletes the links beside an archive (kept by a linked snapshot), if any, the same way.
void RemoveLinkStore(const std::string& archivePath);
// Waits until the links deleted in the background are gone (done anyway when the process ends).
void WaitForDiscardedLinks();

// Adds to a names snapshot one rename the run makes (recorded just before it is made, or just
// after); both names must lie under the archive's base folder, the file under one of them.
// Throws "Cannot write to archive".
void AppendRenameRecord(const std::string& archivePath, const std::string& from,
                        const std::string& to);

// Adds to a complete archive the state of its files after the run, and of the files in
// `filesAfterRun` it does not hold (files the run created), replacing any state recorded before.
// Throws "Cannot write to archive" or "Cannot read archive".
void RecordAfterRunState(const std::string& archivePath,
                         const std::vector<std::string>& filesAfterRun);

// The zlib level undo archives are written with.
inline constexpr int kUndoCompressionLevel = 1;

}  // namespace tavrik
