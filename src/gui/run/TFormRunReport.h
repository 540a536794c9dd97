#pragma once

#include <QDialog>
#include <functional>

#include "engine/RunReport.h"

class QLabel;
class QPushButton;
class QTreeWidget;

namespace tavrik {

// After a run that failed, skipped files or was cancelled: every queued file with its status
// and reason. "&Copy" puts the list on the clipboard as text; "&Save as JSON..." writes the
// document tavrik-batch --report writes.
class TFormRunReport : public QDialog {
    Q_OBJECT
public:
    TFormRunReport(RunReport report, bool cancelled, QWidget* parent);

    // Whether a run with these outcomes gets a report: a file failed or was skipped, or the
    // run was cancelled.
    static bool Wanted(const RunReport& report, bool cancelled);

    const RunReport& Report() const { return report_; }
    QTreeWidget* List() const { return list_; }
    QPushButton* ButtonCopy() const { return copy_; }
    QPushButton* ButtonSave() const { return save_; }
    // The list as text, a line per file: path (and " -> new path"), status, reason, by tabs.
    QString ListText() const;
    // Writes the JSON document to `path`; false (the reason shown in the window) on failure.
    bool SaveJson(const QString& path);
    // Asks where "Save as JSON..." writes (a file dialog; tests answer it).
    void SetPathAsker(std::function<QString()> ask) { askPath_ = std::move(ask); }
    // The line under the list: the counts, and what saving did.
    QString Summary() const;

private:
    void Copy();
    void Save();

    RunReport report_;
    QTreeWidget* list_;
    QLabel* summary_;
    QLabel* saved_;
    QPushButton* copy_;
    QPushButton* save_;
    std::function<QString()> askPath_;
};

}  // namespace tavrik
