/*
 * Connects the file list to the editor area and to the file system. Selecting or ticking a row
 * opens its file in the current editor page. The list's menu, the Delete key and F2 all go through
 * two QActions to delete or rename the selected file. Deletes and renames keep the tick queue in
 * step, renames are recorded for undo, and both list the folder again afterwards.
 */
#include "shell/FileActions.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QMenu>

#include "common/TEditorPage.h"
#include "files/GenericFile.h"
#include "shell/EditorArea.h"
#include "shell/FileTicking.h"
#include "shell/GuiContext.h"
#include "shell/TFileSelector.h"
#include "shell/TMVCheckFileList.h"
#include "shell/Trash.h"
#include "undo/Undo.h"

namespace tavrik {

FileActions::FileActions(TFileSelector* selector, FileTicking& ticking, TUndo& undo,
                         EditorArea& editors, IPrompt* prompt, QWidget* window)
    : selector_(selector),
      ticking_(ticking),
      undo_(undo),
      editors_(editors),
      prompt_(prompt),
      window_(window),
      actionDelete_(new QAction(QStringLiteral("&Delete"), this)),
      actionRename_(new QAction(QStringLiteral("&Rename"), this)) {
    TMVCheckFileList* list = selector_->FileList();
    // Every change of selection reopens the file, and the default argument means unsaved edits are
    // asked about first.
    connect(selector_, &TFileSelector::selectionChanged, this, [this] { OpenSelectedFile(); });
    connect(&ticking_, &FileTicking::rowTicked, this, &FileActions::OpenSelectedFileAfterTick);
    connect(list, &QWidget::customContextMenuRequested, this, &FileActions::ShowMenu);
    // Delete and F2 on the list do its menu's Delete and Rename.
    connect(list, &TMVCheckFileList::deleteRequested, actionDelete_, &QAction::trigger);
    connect(list, &TMVCheckFileList::renameRequested, actionRename_, &QAction::trigger);
    connect(actionDelete_, &QAction::triggered, this, &FileActions::DeleteSelectedFile);
    connect(actionRename_, &QAction::triggered, this, &FileActions::RenameSelectedFile);
}

void FileActions::ReloadFileList() {
    selector_->Relist();
}

void FileActions::OpenSelectedFileAfterTick() {
    // A page that edits its file does not read it again, so a tick never offers to save (or
    // drops) the edits made to it.
    TEditorPage* page = editors_.CurrentPage();
    // Compares the list's selected file with the page's current file, so a tick on a different
    // file still opens that file.
    if (page->HoldsEdits() && selector_->FileList()->FileName() == page->CurrentFile()) return;
    OpenSelectedFile();
}

void FileActions::OpenSelectedFile(bool askToSave) {
    const QString path = selector_->FileList()->FileName();
    // Does nothing when no row is selected, or when the path is not a regular file, such as a
    // folder or a file deleted since the listing.
    if (path.isEmpty() || !QFileInfo(path).isFile()) return;
    TEditorPage* page = editors_.CurrentPage();
    // Without askToSave the page's file is replaced without asking CanLeave.
    if (!askToSave || page->CanLeave()) page->OpenFile(path);
}

void FileActions::ShowMenu(const QPoint& pos) {
    TMVCheckFileList* list = selector_->FileList();
    QMenu menu(window_);
    menu.addAction(actionDelete_);
    menu.addAction(actionRename_);
    const bool selected = list->SelectedRow() >= 0;
    // Delete and Rename are greyed only while the menu is up with no row selected. They are
    // enabled again afterwards because QAction::trigger does nothing on a disabled action, which
    // would silence the Delete and F2 keys.
    actionDelete_->setEnabled(selected);
    actionRename_->setEnabled(selected);
    menu.exec(list->viewport()->mapToGlobal(pos));
    actionDelete_->setEnabled(true);
    actionRename_->setEnabled(true);
}

void FileActions::DeleteSelectedFile() {
    TMVCheckFileList* list = selector_->FileList();
    const int row = list->SelectedRow();
    if (row < 0) return;
    const std::string path = list->Model()->FullPath(row);
    const QString file = QString::fromStdString(path);
    const QString name = QFileInfo(file).fileName();
    const bool toTrash = TrashAvailableFor(file);
    QString question =
        QStringLiteral("Are you sure you want to delete ") + name + QStringLiteral("?");
    if (!toTrash) {
        question += QStringLiteral(
            "\n\nThere is no trash for this folder: the file will be "
            "deleted permanently.");
    }
    // No is the default: a stray Enter keeps the file.
    if (prompt_->AskChoice(window_, QStringLiteral("Confirm"), question,
                           {QStringLiteral("&Yes"), QStringLiteral("&No")}, 1) != 0) {
        return;
    }
    // The tick is removed before the file goes, so the queue holds no path to a missing file. It
    // stays removed even when the deletion then fails.
    if (ticking_.IsChecked(path)) ticking_.UncheckFile(path);
    const bool gone = toTrash ? MoveFileToTrash(file) : QFile::remove(file);
    if (!gone) {
        prompt_->ShowInfo(window_,
                          toTrash ? QStringLiteral("%1 could not be moved to the trash.").arg(name)
                                  : QStringLiteral("The file could not be deleted"));
    }
    ReloadFileList();
    const int count = list->Model()->rowCount();
    // Keeps the selection on the same row, or on the new last row: deleting row 5 of 6 leaves 5
    // rows and selects row 4.
    if (count > 0) list->SelectRow(qMin(row, count - 1));
}

void FileActions::RenameSelectedFile() {
    const QString path = selector_->FileList()->FileName();
    if (path.isEmpty()) return;
    const QString name = QFileInfo(path).fileName();
    QString entered = name;
    if (!prompt_->AskText(window_, QStringLiteral("Enter New Filename"),
                          QStringLiteral("Please enter a new filename for ") + name, entered)) {
        return;
    }
    // A Linux file name may hold anything but the folder separator and the NUL byte.
    if (entered.contains(QLatin1Char('/')) || entered.contains(QChar(0))) {
        prompt_->ShowInfo(window_, QStringLiteral("The filename is invalid. Filenames may not "
                                                  "contain the character /."));
        return;
    }
    const std::string oldPath = path.toStdString();
    std::string newPath;
    // Only a successful rename is recorded for undo and moves the tick from the old path to the
    // new one. The folder is listed again either way.
    if (RenameInFolder(oldPath, entered.toStdString(), newPath)) {
        undo_.RecordRename("Rename", oldPath, newPath);
        if (ticking_.IsChecked(oldPath)) {
            ticking_.UncheckFile(oldPath);
            ticking_.CheckFile(newPath);
        }
    }
    ReloadFileList();
}

}  // namespace tavrik
