#include "shell/RunController.h"

#include <sys/stat.h>

#include <QLabel>
#include <QStringList>

#include "base/Errors.h"
#include "common/TEditorPage.h"
#include "engine/OperationTable.h"
#include "engine/Queue.h"
#include "engine/RunControl.h"
#include "platform/CommittedWrites.h"
#include "platform/Temporaries.h"
#include "shell/EditorArea.h"
#include "shell/FileActions.h"
#include "shell/FileTicking.h"
#include "shell/GuiContext.h"
#include "shell/MainStatusBar.h"
#include "shell/PassRunner.h"
#include "shell/RunSettings.h"
#include "shell/TFileSelector.h"
#include "shell/TMVCheckFileList.h"
#include "undo/Undo.h"

namespace tavrik {

RunController::RunController(TQueue& queue, TUndo& undo, IPrompt* prompt, QWidget* window,
                             MainStatusBar* statusBar, TFileSelector* selector, EditorArea& editors,
                             FileActions& files, FileTicking& ticking)
    : queue_(queue),
      undo_(undo),
      prompt_(prompt),
      window_(window),
      status_(statusBar->StatusPanel()),
      selector_(selector),
      editors_(editors),
      files_(files),
      ticking_(ticking),
      runner_(std::make_unique<PassRunner>(statusBar->Progress(), statusBar->StatusPanel())) {
    // The queue reports to the progress bar and the status panel.
    runner_->SetCancelButton(statusBar->Cancel());
    queue_.SetObserver(runner_.get());
    queue_.SetRunOptions(RunOptionsFromSettings(&runner_->StopFlag()));
}

RunController::~RunController() = default;

bool RunController::Running() const {
    return runner_->Running();
}

bool RunController::SettleEditsBeforeRun() {
    return editors_.CurrentPage()->CanLeave();
}

void RunController::RunPass(const Operation& op, const std::string& block) {
    // Unsaved edits in the web editor are settled before the run: afterwards the page is read
    // again from the processed file, and saving the old text then would undo the run's work.
    lastRunFailed_ = true;
    if (!SettleEditsBeforeRun()) return;
    std::string error;
    QStringList recovered;
    // Options may have changed the two settings since the last run.
    queue_.SetRunOptions(RunOptionsFromSettings(&runner_->StopFlag()));
    const bool ran = runner_->Run([&] {
        // Before anything is read: finish or clear what a killed run left beside these files.
        for (const std::string& note : RecoverInterruptedWritesBeside(queue_.Files())) {
            recovered << QString::fromStdString(note);
        }
        try {
            RunOperation(op, queue_, block);
        } catch (const std::exception& e) {
            error = ErrorText(e);
        }
        // What the files look like now, so that undo can tell later changes from the run's.
        undo_.RecordAfterRun();
        // One sync per written file system, so a power cut after the run keeps its results;
        // a failing sync is the run's failure, shown with any other.
        try {
            SyncCommittedWrites();
        } catch (const std::exception& e) {
            error += (error.empty() ? "" : "\n") + std::string(e.what());
        }
    });
    if (!ran) return;
    lastRunFailed_ = !error.empty();
    if (!recovered.isEmpty()) prompt_->ShowInfo(window_, recovered.join('\n'));
    if (queue_.Stopped()) {
        status_->setText(QStringLiteral("Cancelled after %1 of %2 files.")
                             .arg(FilesReached(queue_.Outcomes()))
                             .arg(queue_.Outcomes().size()));
    }
    // The general error report: shown once input is accepted again.
    if (!error.empty()) prompt_->ShowError(window_, QString::fromStdString(error));
    // Failed and skipped files are listed with their reasons, so a quiet skip is not taken
    // for success.
    runner_->ReportRun(window_, op, queue_.Files(), queue_.Stopped());
    RefreshAfterPass();
    ticking_.UpdateCountPanel();
}

void RunController::UndoLastRun() {
    if (!undo_.CanUndo() || !SettleEditsBeforeRun()) return;
    runner_->Run([this] {
        runner_->SetBusy(true);
        undo_.Undo();
    });
    // Ticked files renamed back stay ticked under their old names; a name that could not be
    // taken back (its file is still there) stays as it is.
    for (const RenameRecord& r : undo_.LastRenames()) {
        struct stat st {};
        if (::lstat(r.to.c_str(), &st) != 0) queue_.Rename(r.to, r.from);
    }
    RefreshAfterPass();
}

void RunController::RefreshAfterPass() {
    // Every page showing a file the run rewrote shows it again, selected in the list or not:
    // a page left with the old text would write it back over the run's work on Save.
    editors_.FilesMayHaveChanged();
    TMVCheckFileList* list = selector_->FileList();
    int row = list->SelectedRow();
    const std::string selected = list->Model()->FullPath(row);
    files_.ReloadFileList();
    if (row >= 0) {
        // The same file where it still exists (a sort by size or date may have moved it),
        // else the row at the same place.
        FileListModel* model = list->Model();
        for (int r = 0; r < model->rowCount(); ++r) {
            if (model->FullPath(r) == selected) row = r;
        }
        if (row < model->rowCount()) selector_->SelectRowQuietly(row);
        files_.OpenSelectedFile(/*askToSave=*/false);
    }
}

}  // namespace tavrik
