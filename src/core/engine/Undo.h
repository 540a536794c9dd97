#pragma once

#include <string>
#include <vector>

#include "engine/QueueObserver.h"

namespace tavrik {

class TQueue;

// The undo action of the user interface ("Undo ..." with Ctrl+Z), and where undo errors show.
class IUndoView {
public:
    virtual ~IUndoView() = default;
    virtual void SetUndoAction(const std::string& caption, const std::string& hint,
                               bool enabled) = 0;
    // An error box (error style, OK button) with the text.
    virtual void ShowUndoError(const std::string& text) = 0;
};

// Numbered snapshot archives ("1.dat", "2.dat", ...) of the queued files, newest first, and
// undo level by level. Deletes the archives it holds when destroyed.
class TUndo : public ISnapshotTaker {
public:
    TUndo(const TQueue& queue, std::string archiveFolder, IUndoView* view = nullptr);
    ~TUndo() override;
    TUndo(const TUndo&) = delete;
    TUndo& operator=(const TUndo&) = delete;

    // The maximum number of snapshots held; 0 switches snapshots off.
    void SetLevels(int levels) { levels_ = levels < 0 ? 0 : levels; }
    int Levels() const { return levels_; }

    // Archives every queued file that exists under the description.
    void Snapshot(const std::string& description) override;
    // Restores the newest snapshot and steps back one level. False when it failed: the archive
    // is kept for another try and the error was shown.
    bool Undo();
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
    void ShowState();
    void Report(const std::string& text);

    const TQueue& queue_;
    std::string folder_;
    IUndoView* view_;
    int levels_ = 5;
    std::vector<std::string> descriptions_;
    std::vector<std::string> archives_;
};

}  // namespace tavrik
