#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <string>

class QAction;
class QLabel;
class QToolBar;

namespace tavrik {

class TFileSelector;
class TQueue;

// Ticking files into the queue and out of it: one file, every file listed, every file beneath a
// folder, every file everywhere, with the file list's three tick buttons. The list's ticks, the
// count panel and the operation buttons (which run only when files are ticked) follow.
class FileTicking : public QObject {
    Q_OBJECT
public:
    // `selector`'s list shows the ticks; `countPanel` says how many files are ticked and
    // `statusPanel` what a folder tick did; `toolbars` hold the operation buttons.
    FileTicking(TQueue& queue, TFileSelector* selector, QLabel* countPanel, QLabel* statusPanel,
                QList<QToolBar*> toolbars);

    bool IsChecked(const std::string& path) const;
    void CheckFile(const std::string& path);
    void UncheckFile(const std::string& path);
    void UncheckEverywhere();
    // Ticks (or unticks) every file of the list, keeping its selection unannounced.
    void CheckAll();
    void UncheckAll();
    // Ticks (or unticks) every file in a folder and its subfolders that the current filter
    // shows, in path order; folders that cannot be read are named once in the status.
    void TickFolder(const QString& folder, bool tick);
    void EnableOperations(bool enable);
    void UpdateCountPanel();

    // The file list's buttons: "Uncheck All Files in All Directories", "Check All" and
    // "Uncheck All".
    QAction* ActionUncheckEverywhere() const { return actionUncheckEverywhere_; }
    QAction* ActionCheckAll() const { return actionCheckAll_; }
    QAction* ActionUncheckAll() const { return actionUncheckAll_; }

signals:
    // A click or Space ticked or unticked a row of the list.
    void rowTicked();

private:
    void OnTickRequested(int row, bool ticked);

    TQueue& queue_;
    TFileSelector* selector_;
    QLabel* countPanel_;
    QLabel* statusPanel_;
    QList<QToolBar*> toolbars_;
    QAction* actionUncheckEverywhere_;
    QAction* actionCheckAll_;
    QAction* actionUncheckAll_;
};

}  // namespace tavrik
