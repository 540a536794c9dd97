#pragma once

#include <string>
#include <vector>

#include "undo/ArchiveRecords.h"
#include "undo/SnapshotRequest.h"

namespace tavrik {

// The undo action of the user interface ("Undo ..." with Ctrl+Z), and where undo errors show.
class IUndoView {
public:
    virtual ~IUndoView() = default;
    virtual void SetUndoAction(const std::string& caption, const std::string& hint,
                               bool enabled) = 0;
    // An error box (error style, OK button) with the text.
    virtual void ShowUndoError(const std::string& text) = 0;
    // A Yes/No question before undo overwrites files changed after the run; true for Yes.
    virtual bool AskRestoreAnyway(const std::string& /*text*/) { return false; }
    // An information box after undo (the files the run created, left in place).
    virtual void ShowUndoNote(const std::string& /*text*/) {}
};

// Numbered snapshot archives ("1.dat", "2.dat", ...) of the queued files, newest first, and
// undo level by level. Deletes the archives it holds when destroyed.
class TUndo : public ISnapshotTaker {
public:
    // `queuedFiles` is the queue's list of files (TQueue::Files), read at every snapshot; it
    // must outlive the store.
    TUndo(const std::vector<std::string>& queuedFiles, std::string archiveFolder,
          IUndoView* view = nullptr);
    TUndo(std::vector<std::string>&&, std::string, IUndoView* = nullptr) = delete;
    ~TUndo() override;
    TUndo(const TUndo&) = delete;
    TUndo& operator=(const TUndo&) = delete;

    // The maximum number of snapshots held; 0 switches snapshots off.
    void SetLevels(int levels) { levels_ = levels < 0 ? 0 : levels; }
    int Levels() const { return levels_; }

    // Archives every queued file that exists under the description. When the archive cannot
    // be written the error is shown and the run goes on without that level.
    void Snapshot(const std::string& description) override;
    // The same, keeping of each file what the request's kind says.
    void TakeSnapshot(const SnapshotRequest& request) override;
    // Records a rename of the run in its names snapshot; a failure is shown once per run.
    void Renamed(const std::string& from, const std::string& to) override;
    // One rename made outside a pass (the Generic editor page's Apply), undoable on its own
    // level under the description.
    void RecordRename(const std::string& description, const std::string& from,
                      const std::string& to);
    // Records in the newest snapshot how its files (and the queued files it does not hold:
    // files the run created) stand now; called by the front end when a run is over, failed or
    // not. Without it, undo treats every file as changed and asks first.
    void RecordAfterRun();
    // Restores the newest snapshot and steps back one level. Files changed since their run are
    // listed in a question first; on No nothing is restored. Renames that cannot be undone (a
    // name taken since) are listed in an error, the others undone. False when it failed, was
    // declined or left a rename: the archive is kept for another try.
    bool Undo();
    // The renames the last Undo set out to take back, newest first (old name `from`, name
    // after the run `to`), then the conversion outputs it deleted for their sources; the front
    // end moves its queued names back with them.
    const std::vector<RenameRecord>& LastRenames() const { return lastRenames_; }
    // The full path of the first free "n.dat" in the archive folder.
    std::string NextArchiveName() const;

    const std::vector<std::string>& Descriptions() const { return descriptions_; }
    const std::vector<std::string>& Archives() const { return archives_; }
    const std::string& ArchiveFolder() const { return folder_; }
    bool CanUndo() const { return !archives_.empty(); }

    // The folder undo archives go to: the program's folder, or the per-user data folder when
    // the program is installed or its folder is not writable.
    static std::string DefaultArchiveFolder();

private:
    void TakeSnapshotOf(const SnapshotRequest& request, const std::vector<std::string>& files);
    void ShowState();
    void Report(const std::string& text);

    const std::vector<std::string>& queuedFiles_;
    std::string folder_;
    IUndoView* view_;
    int levels_ = 5;
    std::vector<std::string> descriptions_;
    std::vector<std::string> archives_;
    bool afterRunPending_ = false;  // the newest snapshot waits for RecordAfterRun
    std::vector<RenameRecord> lastRenames_;
    bool renameReported_ = false;  // a rename of this run could not be recorded, and said so
};

}  // namespace tavrik
