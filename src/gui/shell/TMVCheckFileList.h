#pragma once

#include <QString>
#include <QTreeView>
#include <string>
#include <vector>

#include "shell/FileListModel.h"

namespace tavrik {

// The file list of the file selector: the files of one folder in three columns (name, size,
// date) with a check box each, filtered by masks. Ticks come from and go to the queue through
// the model (FileListModel::tickRequested).
class TMVCheckFileList : public QTreeView {
    Q_OBJECT
public:
    explicit TMVCheckFileList(QWidget* parent = nullptr);

    FileListModel* Model() const { return model_; }

    // Lists the folder (even when it is the same as before) and raises setDirectory().
    void SetDirectory(const QString& folder);
    const QString& Directory() const { return directory_; }
    // The masks files must match, comma-separated; does not re-list. Throws TavrikError for a
    // malformed mask.
    void SetFilter(const QString& filter);
    const QString& Filter() const { return filter_; }
    // The masks of the filter, one by one, as the listing matches them.
    const std::vector<std::string>& Masks() const { return masks_; }
    // The selected file's full path, or empty.
    QString FileName() const;
    // The selected row (of several, the current one), or -1.
    int SelectedRow() const;
    // Every selected row, in list order.
    std::vector<int> SelectedRows() const;
    // Selects a row (or clears the selection for -1).
    void SelectRow(int row);
    // Column captions.
    void SetColumnWords(const QString& name, const QString& size, const QString& modified);

signals:
    // Raised after every listing.
    void setDirectory();
    // The selected item changed (another item, or none).
    void selectionChangedByUser();
    // Delete or F2 was pressed with a row selected.
    void deleteRequested();
    void renameRequested();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    FileListModel* model_;
    QString directory_;
    QString filter_ = QStringLiteral("*.*");
    std::vector<std::string> masks_{"*.*"};
};

}  // namespace tavrik
