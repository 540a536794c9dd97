/*
 * A table model of one folder's files, with name, size and modification-date columns. It keeps the
 * folder and its entries sorted by the current column and order. Tick state is not stored here: it
 * is asked of a tick-source function for each row. A tick the user clicks only emits
 * tickRequested, so the owner must update its source and then call TickChanged or AllTicksChanged
 * to refresh the boxes. The header words are set from outside and are empty until then.
 */
#include "shell/FileListModel.h"

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>
#include <algorithm>

namespace tavrik {

FileListModel::FileListModel(QObject* parent) : QAbstractTableModel(parent) {}

void FileListModel::SetTickSource(std::function<bool(const std::string&)> isTicked) {
    isTicked_ = std::move(isTicked);
}

void FileListModel::SetEntries(const std::string& folder, std::vector<FileEntry> entries) {
    // A full reset, because the folder and every row change at once; the entries are sorted before
    // any view sees them.
    beginResetModel();
    folder_ = folder;
    entries_ = std::move(entries);
    SortEntries();
    endResetModel();
}

namespace {

// Names in the order of a case-blind file system: letter case ignored, then kept to break ties
// so the order is the same on every listing.
int CompareNames(const std::string& a, const std::string& b) {
    const QString qa = QString::fromStdString(a);
    const QString qb = QString::fromStdString(b);
    const int blind = qa.compare(qb, Qt::CaseInsensitive);
    // "B.txt" and "b.txt" are equal when case is ignored, so the case-sensitive compare decides
    // and puts "B.txt" first.
    return blind != 0 ? blind : qa.compare(qb, Qt::CaseSensitive);
}

}  // namespace

void FileListModel::SortEntries() {
    const int column = sortColumn_;
    const bool ascending = sortOrder_ == Qt::AscendingOrder;
    // Size and date sorts fall back to the name for ties, and column 0 uses the name alone.
    // Descending reverses the whole key, ties included, and stable_sort keeps equal entries in
    // their earlier order.
    std::stable_sort(entries_.begin(), entries_.end(), [&](const FileEntry& a, const FileEntry& b) {
        int order = 0;
        if (column == 1) order = a.size < b.size ? -1 : (a.size > b.size ? 1 : 0);
        if (column == 2) order = a.modified < b.modified ? -1 : (a.modified > b.modified ? 1 : 0);
        if (order == 0) order = CompareNames(a.name, b.name);
        return ascending ? order < 0 : order > 0;
    });
}

void FileListModel::sort(int column, Qt::SortOrder order) {
    // Only the three columns sort; any other column leaves the order unchanged.
    if (column < 0 || column > 2) return;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Persistent indexes (the selection) move with their file.
    const QModelIndexList before = persistentIndexList();
    std::vector<std::string> names;
    // Each persistent index's file name is noted before sorting and looked up again after, so
    // views keep their selection on the same file and column.
    for (const QModelIndex& i : before) names.push_back(entries_[i.row()].name);
    sortColumn_ = column;
    sortOrder_ = order;
    SortEntries();
    QModelIndexList after;
    for (int k = 0; k < before.size(); ++k) {
        const auto it = std::find_if(entries_.begin(), entries_.end(),
                                     [&](const FileEntry& e) { return e.name == names[k]; });
        after << index(int(it - entries_.begin()), before[k].column());
    }
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void FileListModel::SetColumnWords(const QString& name, const QString& size,
                                   const QString& modified) {
    words_[0] = name;
    words_[1] = size;
    words_[2] = modified;
    emit headerDataChanged(Qt::Horizontal, 0, 2);
}

std::string FileListModel::FullPath(int row) const {
    // An out-of-range row gives an empty path.
    if (row < 0 || row >= static_cast<int>(entries_.size())) return {};
    return JoinPath(folder_, entries_[row].name);
}

bool FileListModel::IsTicked(int row) const {
    // False when no tick source is set or the row is out of range.
    return isTicked_ && row >= 0 && row < rowCount() && isTicked_(FullPath(row));
}

void FileListModel::TickChanged(int row) {
    QModelIndex i = index(row, 0);
    emit dataChanged(i, i, {Qt::CheckStateRole});
}

void FileListModel::AllTicksChanged() {
    if (entries_.empty()) return;
    // One signal over the whole first column covers every row's check box. An empty list emits
    // nothing, since it has no row 0 to start from.
    emit dataChanged(index(0, 0), index(rowCount() - 1, 0), {Qt::CheckStateRole});
}

int FileListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(entries_.size());
}

int FileListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 3;
}

QVariant FileListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const FileEntry& e = entries_[index.row()];
    if (role == Qt::DisplayRole) {
        switch (index.column()) {
            case 0:
                return QString::fromStdString(e.name);
            case 1:
                return QString::fromStdString(SizeText(e.size));
            case 2:
                // Worked out on demand: only the rows on screen pay for the date format.
                return e.hasModified ? FileDateText(e.modified) : QString();
        }
    } else if (role == Qt::CheckStateRole && index.column() == 0) {
        return IsTicked(index.row()) ? Qt::Checked : Qt::Unchecked;
    }
    return {};
}

QVariant FileListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < 3) {
        return words_[section];
    }
    return {};
}

Qt::ItemFlags FileListModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() == 0) f |= Qt::ItemIsUserCheckable;
    return f;
}

bool FileListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::CheckStateRole || !index.isValid() || index.column() != 0) return false;
    // The model does not store the tick: it reports the request and returns true. The box changes
    // only when the tick source answers differently and a change signal follows.
    const bool ticked = value.toInt() == Qt::Checked;
    emit tickRequested(index.row(), ticked);
    return true;
}

QString FileDateText(std::int64_t secondsSinceEpoch) {
    // The platform's file dates keep even seconds only.
    QDateTime t = QDateTime::fromSecsSinceEpoch(secondsSinceEpoch & ~std::int64_t{1});
    const QLocale locale;
    QString text = locale.toString(t.date(), QLocale::ShortFormat);
    // A time of exactly midnight shows the date alone.
    if (t.time() != QTime(0, 0)) {
        // The long time format without its time-zone name.
        QString format = locale.timeFormat(QLocale::LongFormat);
        // Removes each run of 't' letters, Qt's time-zone field, together with the spaces before
        // it, so a format ending in " t" loses that ending.
        format.remove(QRegularExpression(QStringLiteral("\\s*t+")));
        text += ' ' + locale.toString(t.time(), format);
    }
    return text;
}

}  // namespace tavrik
