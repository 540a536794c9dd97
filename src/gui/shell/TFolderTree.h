#pragma once

#include <QString>
#include <QTreeView>

class QAction;
class QFileSystemModel;
class QMenu;

namespace tavrik {

// The folder tree of the file selector: the file system's folders, and a menu (right click, or
// the menu key or Shift+F10 on the current folder) that ticks or unticks every file in a folder
// and its subfolders. The tree only asks; the main window keeps the queue and does it.
class TFolderTree : public QTreeView {
    Q_OBJECT
public:
    explicit TFolderTree(QWidget* parent = nullptr);

    QFileSystemModel* FolderModel() const { return model_; }
    // The folder of a tree node; empty for an invalid one.
    QString FolderOf(const QModelIndex& index) const;

    QMenu* FolderMenu() const { return menu_; }
    QAction* ActionTickBeneath() const { return tickBeneath_; }
    QAction* ActionUntickBeneath() const { return untickBeneath_; }
    // Opens the menu for a folder node at a point of the screen.
    void ShowFolderMenu(const QModelIndex& index, const QPoint& globalPos);

signals:
    // Every file in `folder` and its subfolders is to be ticked (or unticked).
    void tickBeneathRequested(const QString& folder, bool tick);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Asks for the folder the menu was opened on, or the current folder when the actions run
    // without the menu.
    void RequestForMenuFolder(bool tick);

    QFileSystemModel* model_;
    QMenu* menu_;
    QAction* tickBeneath_;
    QAction* untickBeneath_;
    QString menuFolder_;
};

}  // namespace tavrik
