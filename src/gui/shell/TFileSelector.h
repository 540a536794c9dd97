#pragma once

#include <QElapsedTimer>
#include <QString>
#include <QWidget>
#include <vector>

#include "shell/FileListing.h"
#include "shell/TFolderTree.h"

class QAction;
class QComboBox;
class QFileSystemModel;
class QLabel;
class QToolBar;

namespace tavrik {

class IPrompt;
class TMVCheckFileList;

// The file selector: the folder tree, and beside it the caption, the tool row with the filter
// box and the ticked file list of the chosen folder. The main window places the tree
// (FolderTree()) in its left pane and the selector above the editor area; it keeps the queue
// and answers the list's tick requests itself.
class TFileSelector : public QWidget {
    Q_OBJECT
public:
    // `prompt` reports a malformed filter mask; not owned.
    TFileSelector(IPrompt* prompt, QWidget* parent);

    TFolderTree* FolderTree() const { return folderTree_; }
    TMVCheckFileList* FileList() const { return fileList_; }
    QComboBox* FilterBox() const { return filterBox_; }
    QString CaptionText() const;

    // Puts a tool in the tool row in front of the filter box; nullptr adds a separator.
    void AddTool(QAction* action);
    void AddToolWidget(QWidget* widget);

    // Selects a folder in the tree; the file list follows.
    void SelectFolder(const QString& folder);
    QString CurrentFolder() const;
    // The filter lines of the file mode; the first is chosen and the list follows.
    void SetFilterLines(std::vector<FilterLine> lines);
    // Chooses a filter box entry by position and lists the folder with its masks.
    void ChooseFilter(int index);
    // Lists the folder again. `announce` false: the selection it restores is not announced.
    void Relist(bool announce = false);
    // Selects a row (-1: none) without announcing it.
    void SelectRowQuietly(int row);

signals:
    // The user selected another file in the list (or none).
    void selectionChanged();

private:
    void ShowFolder(const QString& folder);
    void ScrollToPendingFolder();

    IPrompt* prompt_;
    std::vector<FilterLine> filterLines_;
    bool quiet_ = false;
    QString pendingScroll_;  // the folder to scroll into view once the tree has read it
    QElapsedTimer pendingSince_;
    QFileSystemModel* folderModel_;
    TFolderTree* folderTree_;
    QLabel* caption_;
    QToolBar* tools_;
    QAction* filterLabel_;
    QComboBox* filterBox_;
    TMVCheckFileList* fileList_;
};

}  // namespace tavrik
