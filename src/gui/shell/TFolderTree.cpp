/*
 * Shows a tree of folders and drives only, in a single name column with single selection. A
 * context menu, opened by mouse on the clicked node or from the keyboard on the current node,
 * offers to tick or untick everything beneath a folder; the tree only emits tickBeneathRequested
 * with the folder path. ShowFolderMenu stores the menu's folder in menuFolder_, and
 * RequestForMenuFolder uses and clears it, falling back to the current node when the actions run
 * without the menu.
 */
#include "shell/TFolderTree.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileSystemModel>
#include <QKeyEvent>
#include <QMenu>

namespace tavrik {

TFolderTree::TFolderTree(QWidget* parent) : QTreeView(parent) {
    model_ = new QFileSystemModel(this);
    // Folders and drive roots are listed, but no files and no "." or ".." entries.
    model_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    model_->setRootPath(QStringLiteral("/"));
    setModel(model_);
    // Only column 0, the name, stays visible; size, type and date columns are hidden.
    for (int c = 1; c < model_->columnCount(); ++c) hideColumn(c);
    setHeaderHidden(true);
    setSelectionMode(QAbstractItemView::SingleSelection);

    menu_ = new QMenu(this);
    tickBeneath_ =
        menu_->addAction(QStringLiteral("Tick all files in this folder and its subfolders"));
    untickBeneath_ =
        menu_->addAction(QStringLiteral("Untick all files in this folder and its subfolders"));
    connect(tickBeneath_, &QAction::triggered, this, [this] { RequestForMenuFolder(true); });
    connect(untickBeneath_, &QAction::triggered, this, [this] { RequestForMenuFolder(false); });
}

QString TFolderTree::FolderOf(const QModelIndex& index) const {
    return index.isValid() ? model_->filePath(index) : QString();
}

void TFolderTree::RequestForMenuFolder(bool tick) {
    const QString folder = menuFolder_.isEmpty() ? FolderOf(currentIndex()) : menuFolder_;
    // The next use of the actions without the menu takes the current folder.
    menuFolder_.clear();
    if (!folder.isEmpty()) emit tickBeneathRequested(folder, tick);
}

void TFolderTree::ShowFolderMenu(const QModelIndex& index, const QPoint& globalPos) {
    menuFolder_ = FolderOf(index);
    // A click on empty space gives an invalid index, an empty folder and no menu.
    if (menuFolder_.isEmpty()) return;
    menu_->popup(globalPos);
}

void TFolderTree::contextMenuEvent(QContextMenuEvent* event) {
    if (event->reason() == QContextMenuEvent::Mouse) {
        // A click reaches the tree through its viewport, in the viewport's coordinates.
        ShowFolderMenu(indexAt(event->pos()), event->globalPos());
    } else {
        // From the keyboard: the current folder, the menu below its name.
        const QModelIndex index = currentIndex();
        // visualRect is in viewport coordinates, so the viewport maps it to the screen.
        ShowFolderMenu(index, viewport()->mapToGlobal(visualRect(index).bottomLeft()));
    }
    event->accept();
}

void TFolderTree::keyPressEvent(QKeyEvent* event) {
    // Shift+F10 becomes a keyboard context menu event so it takes the same path as the menu key;
    // its position is unused on that branch.
    if (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier) {
        QContextMenuEvent menuEvent(QContextMenuEvent::Keyboard, QPoint());
        contextMenuEvent(&menuEvent);
        return;
    }
    QTreeView::keyPressEvent(event);
}

}  // namespace tavrik
