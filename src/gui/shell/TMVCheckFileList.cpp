#include "shell/TMVCheckFileList.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <algorithm>

namespace tavrik {

TMVCheckFileList::TMVCheckFileList(QWidget* parent)
    : QTreeView(parent), model_(new FileListModel(this)) {
    setModel(model_);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);  // lets a folder of many thousand files list at once
    // Sorted by name as listed; a header click sorts by its column, a second click reverses.
    header()->setSortIndicator(0, Qt::AscendingOrder);
    header()->setSortIndicatorShown(true);
    header()->setSectionsClickable(true);
    setSortingEnabled(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setAllColumnsShowFocus(true);
    setContextMenuPolicy(Qt::CustomContextMenu);
    header()->setStretchLastSection(false);
    header()->setSectionsMovable(false);
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { emit selectionChangedByUser(); });
}

void TMVCheckFileList::SetDirectory(const QString& folder) {
    directory_ = folder;
    std::vector<FileEntry> entries;
    if (!folder.isEmpty()) entries = ListFolder(folder.toStdString(), masks_);
    const QSignalBlocker block(selectionModel());
    model_->SetEntries(folder.toStdString(), std::move(entries));
    emit setDirectory();
}

void TMVCheckFileList::SetFilter(const QString& filter) {
    std::vector<std::string> masks = SplitMasks(filter.toStdString());
    // Compiling them here reports a malformed mask once, when the filter is chosen.
    ListFolder(std::string(), masks);
    filter_ = filter;
    masks_ = std::move(masks);
}

QString TMVCheckFileList::FileName() const {
    int row = SelectedRow();
    return row < 0 ? QString() : QString::fromStdString(model_->FullPath(row));
}

int TMVCheckFileList::SelectedRow() const {
    // With several rows selected, the one with the focus frame is the file shown.
    const QModelIndex current = currentIndex();
    if (current.isValid() && selectionModel()->isRowSelected(current.row(), {}))
        return current.row();
    const QModelIndexList rows = selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

std::vector<int> TMVCheckFileList::SelectedRows() const {
    std::vector<int> rows;
    for (const QModelIndex& i : selectionModel()->selectedRows()) rows.push_back(i.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

void TMVCheckFileList::SelectRow(int row) {
    if (row < 0 || row >= model_->rowCount()) {
        selectionModel()->clearSelection();
        return;
    }
    QModelIndex i = model_->index(row, 0);
    selectionModel()->setCurrentIndex(
        i, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(i);
}

void TMVCheckFileList::SetColumnWords(const QString& name, const QString& size,
                                      const QString& modified) {
    model_->SetColumnWords(name, size, modified);
}

void TMVCheckFileList::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier) {
        // Space ticks every selected row, or unticks them all when the shown one is ticked;
        // without a selected row it does nothing.
        const int shown = SelectedRow();
        if (shown >= 0) {
            const bool tick = !model_->IsTicked(shown);
            for (int row : SelectedRows()) {
                if (model_->IsTicked(row) != tick) {
                    model_->setData(model_->index(row, 0), tick ? Qt::Checked : Qt::Unchecked,
                                    Qt::CheckStateRole);
                }
            }
        }
        event->accept();
        return;
    }
    if ((event->key() == Qt::Key_Delete || event->key() == Qt::Key_F2) &&
        event->modifiers() == Qt::NoModifier) {
        if (SelectedRow() >= 0) {
            if (event->key() == Qt::Key_Delete) {
                emit deleteRequested();
            } else {
                emit renameRequested();
            }
        }
        event->accept();
        return;
    }
    QTreeView::keyPressEvent(event);
}

void TMVCheckFileList::resizeEvent(QResizeEvent* event) {
    QTreeView::resizeEvent(event);
    const int width = viewport()->width();
    // 60 and 150 pixels were made for an 8-point font; a larger desktop font widens the size
    // and date columns to their longest usual text, and the name takes the rest.
    const QFontMetrics metrics(font());
    const int size = qMax(60, metrics.horizontalAdvance(QStringLiteral("1023 bytes")) + 12);
    const int date = qMax(150, metrics.horizontalAdvance(FileDateText(1767225599)) + 12);
    setColumnWidth(2, date);
    setColumnWidth(1, size);
    setColumnWidth(0, qMax(80, width - size - date - 20));
}

}  // namespace tavrik
