#include "shell/TMVCheckFileList.h"

#include <QHeaderView>
#include <QKeyEvent>

namespace tavrik {

TMVCheckFileList::TMVCheckFileList(QWidget* parent)
    : QTreeView(parent), model_(new FileListModel(this)) {
    setModel(model_);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);  // lets a folder of many thousand files list at once
    setSortingEnabled(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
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
    const QModelIndexList rows = selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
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
        // Space toggles the selected item's tick; without a selected item it does nothing.
        int row = SelectedRow();
        if (row >= 0) {
            model_->setData(model_->index(row, 0),
                            model_->IsTicked(row) ? Qt::Unchecked : Qt::Checked,
                            Qt::CheckStateRole);
        }
        event->accept();
        return;
    }
    QTreeView::keyPressEvent(event);
}

void TMVCheckFileList::resizeEvent(QResizeEvent* event) {
    QTreeView::resizeEvent(event);
    const int width = viewport()->width();
    setColumnWidth(2, 150);
    setColumnWidth(1, 80);
    setColumnWidth(0, qMax(80, width - 250));
}

}  // namespace tavrik
