#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <functional>
#include <string>
#include <vector>

#include "shell/FileListing.h"

namespace tavrik {

// The rows of the file list: name, size text and date text over a vector of entries. A row is
// ticked exactly when its full path is queued, so the tick is read from the queue, never stored.
class FileListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit FileListModel(QObject* parent = nullptr);

    // Tells whether a full path is ticked (queued).
    void SetTickSource(std::function<bool(const std::string& path)> isTicked);
    // Replaces every row with the entries of a folder, in the current sort order.
    void SetEntries(const std::string& folder, std::vector<FileEntry> entries);
    // Orders the rows by a column (0 name, 1 size, 2 modified); names compare without regard
    // to case, as the file systems this list was made for return them. Selections follow.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    int SortColumn() const { return sortColumn_; }
    Qt::SortOrder SortOrder() const { return sortOrder_; }
    // Column captions ("Filename", "Size", "Modified").
    void SetColumnWords(const QString& name, const QString& size, const QString& modified);

    const std::string& Folder() const { return folder_; }
    const std::vector<FileEntry>& Entries() const { return entries_; }
    // The full path of a row.
    std::string FullPath(int row) const;
    bool IsTicked(int row) const;
    // Repaints the tick of one row, or of every row, after the queue changed.
    void TickChanged(int row);
    void AllTicksChanged();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

signals:
    // The user ticked or unticked a row (check box click or Space); the owner updates the queue.
    void tickRequested(int row, bool ticked);

private:
    void SortEntries();

    std::string folder_;
    int sortColumn_ = 0;
    Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
    std::vector<FileEntry> entries_;
    std::function<bool(const std::string&)> isTicked_;
    QString words_[3] = {QStringLiteral("Filename"), QStringLiteral("Size"),
                         QStringLiteral("Modified")};
};

// The date column's text: local time in the short date format, a space and the long time
// format (left out at exactly midnight), at two-second precision.
QString FileDateText(std::int64_t secondsSinceEpoch);

}  // namespace tavrik
