/*
 * Keeps the queue, the file list's ticks, the count panel and the operation buttons in step as
 * files are ticked and unticked. The list model reads each row's tick from the queue through the
 * tick source set in the constructor, so every change goes to the queue first and the model is
 * then told to repaint one row or all rows. Changes arrive from the model's tickRequested signal
 * for one row, from the folder tree's tickBeneathRequested for a folder walk, and from the three
 * list actions. After each change the count panel is rewritten and the operation buttons follow
 * whether the queue holds files.
 */
#include "shell/FileTicking.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QToolBar>

#include "engine/Queue.h"
#include "files/FolderWalk.h"
#include "shell/AppPictures.h"
#include "shell/FolderTicks.h"
#include "shell/OperationActions.h"
#include "shell/TFileSelector.h"
#include "shell/TMVCheckFileList.h"

namespace tavrik {

FileTicking::FileTicking(TQueue& queue, TFileSelector* selector, QLabel* countPanel,
                         QLabel* statusPanel, QList<QToolBar*> toolbars)
    : queue_(queue),
      selector_(selector),
      countPanel_(countPanel),
      statusPanel_(statusPanel),
      toolbars_(std::move(toolbars)),
      actionUncheckEverywhere_(
          new QAction(QStringLiteral("Uncheck All Files in All Directories"), this)),
      actionCheckAll_(new QAction(QStringLiteral("Check All"), this)),
      actionUncheckAll_(new QAction(QStringLiteral("Uncheck All"), this)) {
    actionUncheckEverywhere_->setIcon(ToolbarIcon(QString(), QStringLiteral("uncheck-everywhere")));
    actionCheckAll_->setIcon(ToolbarIcon(QString(), QStringLiteral("check-all")));
    actionUncheckAll_->setIcon(ToolbarIcon(QString(), QStringLiteral("uncheck-all")));
    // Clearing the queue alone leaves the list's selection untouched; UncheckAll then runs its
    // pass over the listed rows with the selection held off and set back.
    connect(actionUncheckEverywhere_, &QAction::triggered, this, [this] {
        UncheckEverywhere();
        UncheckAll();
    });
    connect(actionCheckAll_, &QAction::triggered, this, &FileTicking::CheckAll);
    connect(actionUncheckAll_, &QAction::triggered, this, &FileTicking::UncheckAll);
    FileListModel* model = selector_->FileList()->Model();
    // The tick shown for a row is exactly whether the queue contains its full path, so the model
    // never needs to be told the tick itself, only to repaint.
    model->SetTickSource([this](const std::string& path) { return queue_.Contains(path); });
    connect(model, &FileListModel::tickRequested, this, &FileTicking::OnTickRequested);
    connect(selector_->FolderTree(), &TFolderTree::tickBeneathRequested, this,
            &FileTicking::TickFolder);
    // Brings the panel up to date with a queue that may already hold files when this object is
    // made.
    UpdateCountPanel();
}

bool FileTicking::IsChecked(const std::string& path) const {
    return queue_.Contains(path);
}

void FileTicking::UpdateCountPanel() {
    countPanel_->setText(QStringLiteral("%1 checked files").arg(queue_.Count()));
}

void FileTicking::EnableOperations(bool enable) {
    for (QToolBar* bar : toolbars_) {
        for (QAction* a : bar->actions()) {
            if (a->isSeparator()) continue;
            // An action only comes on when it is also marked available; one never marked counts as
            // available, and separators are left alone.
            a->setEnabled(enable && OperationActions::Available(a));
        }
    }
}

void FileTicking::CheckFile(const std::string& path) {
    queue_.Add(path);
    UpdateCountPanel();
    // Adding a file always leaves at least one ticked, so the buttons go on without checking the
    // count.
    EnableOperations(true);
}

void FileTicking::UncheckFile(const std::string& path) {
    queue_.Remove(path);
    // Buttons go off only when the last ticked file leaves; removing one of several leaves them as
    // they are.
    if (queue_.Count() == 0) EnableOperations(false);
    UpdateCountPanel();
}

void FileTicking::UncheckEverywhere() {
    // Every path goes at once: one by one, each would search the queue for itself.
    queue_.Clear();
    EnableOperations(false);
    UpdateCountPanel();
    selector_->FileList()->Model()->AllTicksChanged();
}

void FileTicking::CheckAll() {
    TMVCheckFileList* list = selector_->FileList();
    FileListModel* model = list->Model();
    const int selected = list->SelectedRow();
    // The selected row is remembered and cleared quietly, then set back the same way after the
    // pass, so the list announces no selection change.
    selector_->SelectRowQuietly(-1);
    // The queue takes each path once; the panel and buttons are brought up to date at the end.
    for (int row = 0; row < model->rowCount(); ++row) queue_.Add(model->FullPath(row));
    model->AllTicksChanged();
    selector_->SelectRowQuietly(selected);
    UpdateCountPanel();
    EnableOperations(queue_.Count() > 0);
}

void FileTicking::UncheckAll() {
    TMVCheckFileList* list = selector_->FileList();
    FileListModel* model = list->Model();
    const int selected = list->SelectedRow();
    selector_->SelectRowQuietly(-1);
    std::vector<std::string> paths;
    paths.reserve(model->rowCount());
    for (int row = 0; row < model->rowCount(); ++row) paths.push_back(model->FullPath(row));
    // The list's paths are gathered first and removed in one call rather than one search of the
    // queue per row.
    RemoveFromQueue(queue_, paths);
    model->AllTicksChanged();
    selector_->SelectRowQuietly(selected);
    UpdateCountPanel();
    EnableOperations(queue_.Count() > 0);
}

void FileTicking::TickFolder(const QString& folder, bool tick) {
    FolderTickResult result;
    // A big tree takes a moment to walk: the busy cursor goes to the display before the walk.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Flushes the cursor change to the display, since the walk below runs on this thread and
    // nothing repaints until it ends.
    QGuiApplication::sync();
    try {
        result = TickFilesUnder(queue_, folder.toStdString(), selector_->FileList()->Masks(), tick);
    } catch (const std::exception& e) {
        // On failure the cursor must still be restored; the status shows the error and the list,
        // count and buttons are left as they were.
        QApplication::restoreOverrideCursor();
        statusPanel_->setText(QString::fromStdString(e.what()));
        return;
    }
    QApplication::restoreOverrideCursor();
    // One repaint of the list's ticks and one count, whatever the number of files.
    selector_->FileList()->Model()->AllTicksChanged();
    UpdateCountPanel();
    EnableOperations(queue_.Count() > 0);
    // The two arg calls fill %1 then %2: 12 files changed in "/music" gives "12 files ticked in
    // /music and its subfolders".
    QString status = (tick ? QStringLiteral("%1 files ticked in %2 and its subfolders")
                           : QStringLiteral("%1 files unticked in %2 and its subfolders"))
                         .arg(result.changed)
                         .arg(folder);
    if (!result.unreadable.empty()) {
        status +=
            QStringLiteral("; ") + QString::fromStdString(UnreadableSummary(result.unreadable));
    }
    statusPanel_->setText(status);
}

void FileTicking::OnTickRequested(int row, bool ticked) {
    const std::string path = selector_->FileList()->Model()->FullPath(row);
    if (ticked) {
        CheckFile(path);
    } else {
        UncheckFile(path);
    }
    // Repaints only this row; CheckFile or UncheckFile has already changed the queue the tick is
    // read from.
    selector_->FileList()->Model()->TickChanged(row);
    emit rowTicked();
}

}  // namespace tavrik
