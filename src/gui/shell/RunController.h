#pragma once

#include <memory>
#include <string>

class QLabel;
class QWidget;

namespace tavrik {

class EditorArea;
class FileActions;
class FileTicking;
class IPrompt;
class MainStatusBar;
class PassRunner;
class TFileSelector;
class TQueue;
class TUndo;
struct Operation;

// Runs operations over the queue and undoes them, the one place the desktop program starts a
// run from: unsaved edits are settled first; while the run goes on the queue reports to the
// status bar with input held off and Cancel shown (PassRunner); afterwards come the messages,
// the run report, and the file list and editor pages brought up to date.
class RunController {
public:
    // `prompt` shows messages over `window`, which also holds the run report; a run shows its
    // progress, status and Cancel button on `statusBar`; `selector`, `editors`, `files` and
    // `ticking` are brought up to date after a run or an undo.
    RunController(TQueue& queue, TUndo& undo, IPrompt* prompt, QWidget* window,
                  MainStatusBar* statusBar, TFileSelector* selector, EditorArea& editors,
                  FileActions& files, FileTicking& ticking);
    ~RunController();

    // Runs an operation over the queue (progress, status, busy cursor, input held off), shows
    // an error in the general error report and refreshes the list afterwards.
    void RunPass(const Operation& op, const std::string& block);
    // Undoes the last undoable run or rename, then refreshes the list.
    void UndoLastRun();
    // Offers unsaved web edits for saving before a run or an undo rewrites files; false when
    // the edits could not be saved and the run should not start.
    bool SettleEditsBeforeRun();
    // Lists the folder again with the selected file kept, and shows every page's file anew.
    void RefreshAfterPass();
    // True when the last RunPass ended with an error (it was shown) or did not start.
    bool LastRunFailed() const { return lastRunFailed_; }
    // True while a run or an undo is in progress.
    bool Running() const;

private:
    TQueue& queue_;
    TUndo& undo_;
    IPrompt* prompt_;
    QWidget* window_;
    QLabel* status_;
    TFileSelector* selector_;
    EditorArea& editors_;
    FileActions& files_;
    FileTicking& ticking_;
    std::unique_ptr<PassRunner> runner_;
    bool lastRunFailed_ = false;
};

}  // namespace tavrik
