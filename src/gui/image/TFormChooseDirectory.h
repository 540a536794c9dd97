#pragma once

#include <QDialog>
#include <QString>

class QFileSystemModel;
class QToolButton;
class QTreeView;

namespace tavrik {

class IPrompt;

// "Choose Directory": a tree of the file system's folders with OK and Cancel, and a flat button
// that creates a folder under the selected one. The last folder chosen is selected again the next
// time any of these dialogs opens.
class TFormChooseDirectory : public QDialog {
    Q_OBJECT
public:
    TFormChooseDirectory(IPrompt* prompt, QWidget* parent);

    // Shows the dialog starting at `start` (or the last folder chosen when empty); true on OK,
    // with the chosen folder in `folder`.
    bool Choose(const QString& start, QString& folder);

    // The folder selected in the tree; empty when none.
    QString SelectedFolder() const;
    void SelectFolder(const QString& folder);
    // Asks a name and creates that folder under the selected one, then selects it; a folder that
    // cannot be created is reported with the reason. False when nothing was created.
    bool CreateNewDirectory();

    QTreeView* Tree() const { return tree_; }
    QToolButton* ButtonNewDirectory() const { return newDirectory_; }

private:
    IPrompt* prompt_;
    QFileSystemModel* model_;
    QTreeView* tree_;
    QToolButton* newDirectory_;
};

}  // namespace tavrik
