#pragma once

// Reading undo archives back: their entries, what an undo would do, and the undo itself.

#include <string>
#include <vector>

#include "undo/ArchiveRecords.h"

namespace tavrik {

// A file undo will not overwrite without being told to.
struct RestoreConflict {
    std::string path;
    std::string reason;  // "changed since the run", "owned by another user", ...
};

// A file the run wrote in place of one it removed (a conversion's output and its source).
struct Replacement {
    FileState output;    // as the run left it
    std::string source;  // the file undo brings back
};

// What an undo would do, found without touching anything.
struct RestorePlan {
    std::vector<ArchiveEntry> entries;
    std::vector<RestoreConflict> conflicts;
    std::vector<std::string> created;   // files the run created: named, and left in place
    std::vector<RenameRecord> renames;  // to be renamed back, newest first
    // The outputs of a conversion that removed its source (the same name but for the
    // extension), as the run left them: deleted once the source is back.
    std::vector<Replacement> replacements;
};

// Checks the whole archive (checksums, sizes, end marker, every stored path under its base
// folder, the tags made with the user's key) and compares every file with its state after the
// run. A damaged or foreign archive, or a folder on a file's way that is now a symbolic link,
// throws before anything is written: "Cannot read archive", "written by another user or changed
// since: not restored" (kUntrusted), "Cannot restore through a symbolic link". A file that is
// there and differs from the run's end state (or whose end state was never recorded), belongs
// to another user, or is now a symbolic link, is a conflict; one removed since (or its folder)
// is not, nor one that is already as the archive holds it (an undo that was killed restored it).
RestorePlan PlanRestore(const std::string& archivePath);

// How an undo goes.
struct RestoreOptions {
    // Restore files changed since the run too (see RestoreUndoArchive).
    bool force = false;
    // When not empty, an existing folder every file is restored under instead: each path is
    // taken relative to the archive's base folder and put under this one (folders made as
    // needed, never through a symbolic link), so nothing outside it is touched. An archive of
    // another user (or of an earlier version) may be restored so; a file already there is a
    // conflict ("already in the folder"). Throws "Overwriting file failed (REASON)" naming the
    // folder when it is no folder.
    std::string intoFolder;
};
// PlanRestore, for an undo with these options.
RestorePlan PlanRestore(const std::string& archivePath, const RestoreOptions& options);

// Plans, then writes every file back at its path with its last-write time and mode bits, never
// through a symbolic link and never with more bits than the file has now (a file made anew gets
// no execute bits; setuid, setgid and sticky never); a file removed since the run is made
// again, and so is a missing folder under the base folder. With conflicts and without `force`,
// throws "Files were changed after the run" (naming the first) and writes nothing; with
// `force`, restores them too. A read-only file throws "Overwriting file failed (Permission
// denied)" before anything is written; a file that cannot be replaced throws "Overwriting file
// failed (REASON)", files restored before it staying so. A tail entry is written back in place:
// the file is cut or extended to its old length and its old last bytes written; one that would
// need more than those bytes to reach that length is left ("changed since the run").
// Temporaries are named and locked as a run's, and those a killed undo left are removed first.
// The outputs of a conversion that removed its source are deleted once the source is back,
// while unchanged since the run (a changed one is a conflict, and stays).
// Renames are undone newest first, each in its folder and never over an existing file: a name
// taken since ("name taken since the run"), or a renamed file gone ("gone since the run"), is
// left and returned; the others are renamed back. A rename already undone (the same file
// under its old name) is passed over, so a second try finishes the first, and so is one
// recorded but never made (a run killed in between). Without the state after the run (a run
// killed), every rename is a conflict like a changed file.
std::vector<RestoreConflict> RestoreUndoArchive(const std::string& archivePath, bool force = false);
// The same with options: `force` as above, or everything restored under `intoFolder`.
std::vector<RestoreConflict> RestoreUndoArchive(const std::string& archivePath,
                                                const RestoreOptions& options);

// The entries of a sound archive (throws "Cannot read archive" otherwise).
std::vector<ArchiveEntry> ListUndoArchive(const std::string& archivePath);

}  // namespace tavrik
