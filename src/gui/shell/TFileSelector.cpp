/*
 * Builds the selector widget: a caption, a banner, a tool row ending in a filter combo box, and a
 * checkable file list. It also makes a folder tree, which its owner places elsewhere. Choosing a
 * folder, either by the user in the tree or through SelectFolder, goes through ShowFolder, which
 * points the file list at the folder and puts the path in the caption. Filter lines become combo
 * entries, and choosing one turns that entry's masks into the list's filter and lists the current
 * folder again. The quiet_ flag, set around relists and row selection from code, keeps the list's
 * user-selection signal from being passed on as selectionChanged.
 */
#include "shell/TFileSelector.h"

#include <QAction>
#include <QComboBox>
#include <QFileSystemModel>
#include <QLabel>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <exception>

#include "common/CaptionBar.h"
#include "common/ThemeColours.h"
#include "shell/GuiContext.h"
#include "shell/TMVCheckFileList.h"

namespace tavrik {

TFileSelector::TFileSelector(IPrompt* prompt, QWidget* parent) : QWidget(parent), prompt_(prompt) {
    // The tree lives in the main window's left pane, which takes it over; its model goes with it.
    folderTree_ = new TFolderTree;
    folderModel_ = folderTree_->FolderModel();
    // The model reads folders in the background, so both directoryLoaded and layoutChanged are
    // chances to re-centre a folder chosen by SelectFolder.
    connect(folderModel_, &QFileSystemModel::directoryLoaded, this,
            &TFileSelector::ScrollToPendingFolder);
    connect(folderModel_, &QAbstractItemModel::layoutChanged, this,
            &TFileSelector::ScrollToPendingFolder);
    // Any change of the tree's current node, by the user or by setCurrentIndex in SelectFolder,
    // lists that folder; an invalid index (no current node) is ignored.
    connect(folderTree_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                if (current.isValid()) ShowFolder(folderModel_->filePath(current));
            });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    caption_ = MakeCaptionBar(QStringLiteral(" File Selector"), this);
    layout->addWidget(caption_);
    auto* banner = new QLabel(QStringLiteral(" Check the files you would like to work on"), this);
    banner->setAutoFillBackground(true);
    FollowPalette(banner, BannerStyleSheet);
    layout->addWidget(banner);

    tools_ = new QToolBar(this);
    tools_->setIconSize(QSize(20, 20));
    // filterLabel_ is the anchor for AddTool and AddToolWidget: each insert goes just before it,
    // so added tools keep their call order and stay left of " Filter: ".
    filterLabel_ = tools_->addWidget(new QLabel(QStringLiteral(" Filter: "), tools_));
    filterBox_ = new QComboBox(tools_);
    filterBox_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    filterBox_->setMinimumWidth(120);
    tools_->addWidget(filterBox_);
    // activated fires only on a user choice, not on setCurrentIndex, so choices made from code
    // call ChooseFilter directly.
    connect(filterBox_, &QComboBox::activated, this, &TFileSelector::ChooseFilter);
    layout->addWidget(tools_);

    fileList_ = new TMVCheckFileList(this);
    // The list's user-selection signal is forwarded unless a relist or SelectRowQuietly has set
    // quiet_.
    connect(fileList_, &TMVCheckFileList::selectionChangedByUser, this, [this] {
        if (!quiet_) emit selectionChanged();
    });
    // Stretch 1 gives all spare height to the list; the caption, banner and tool row keep their
    // natural height.
    layout->addWidget(fileList_, 1);
}

QString TFileSelector::CaptionText() const {
    return caption_->text();
}

void TFileSelector::AddTool(QAction* action) {
    if (action) {
        tools_->insertAction(filterLabel_, action);
    } else {
        tools_->insertSeparator(filterLabel_);
    }
}

void TFileSelector::AddToolWidget(QWidget* widget) {
    tools_->insertWidget(filterLabel_, widget);
}

void TFileSelector::ScrollToPendingFolder() {
    // The tree reads and sorts folders in the background: for a short while after a folder is
    // selected from code, every change of the tree scrolls the selected folder into view again.
    if (pendingScroll_.isEmpty()) return;
    // 2000 ms after the last SelectFolder the pending scroll is dropped, so later loads, such as
    // the user expanding other folders, no longer pull the view back.
    if (pendingSince_.hasExpired(2000)) {
        pendingScroll_.clear();
        return;
    }
    const QString folder = pendingScroll_;
    // The folder is copied into the lambda because pendingScroll_ may be cleared or replaced
    // before it runs; the zero-delay timer runs the scroll once control is back in the event loop.
    QTimer::singleShot(0, this, [this, folder] {
        folderTree_->scrollTo(folderModel_->index(folder), QAbstractItemView::PositionAtCenter);
    });
}

void TFileSelector::SelectFolder(const QString& folder) {
    // For a path the model cannot resolve the index is invalid; the list is still pointed at the
    // path but the tree is left as it is.
    const QModelIndex index = folderModel_->index(folder);
    if (index.isValid()) {
        // setCurrentIndex triggers the currentChanged handler, which lists the folder when the
        // current node actually changes.
        folderTree_->setCurrentIndex(index);
        folderTree_->scrollTo(index, QAbstractItemView::PositionAtCenter);
        pendingScroll_ = folder;
        pendingSince_.start();
        // Selecting the folder that is already current re-lists nothing; do it here.
        if (fileList_->Directory() != folder) ShowFolder(folder);
    } else {
        ShowFolder(folder);
    }
}

QString TFileSelector::CurrentFolder() const {
    return fileList_->Directory();
}

void TFileSelector::ShowFolder(const QString& folder) {
    fileList_->SetDirectory(folder);
    // For folder /home/a the caption reads " File Selector - /home/a".
    caption_->setText(QStringLiteral(" File Selector - ") + folder);
}

void TFileSelector::SetFilterLines(std::vector<FilterLine> lines) {
    filterLines_ = std::move(lines);
    {
        // Keeps the box's signals silent while it is cleared and refilled; the choice is applied
        // once, by the ChooseFilter call below.
        const QSignalBlocker block(filterBox_);
        filterBox_->clear();
        for (const FilterLine& line : filterLines_) {
            filterBox_->addItem(QString::fromStdString(line.name));
        }
        // The first entry becomes current, or none (-1) for an empty list; ChooseFilter(-1) then
        // keeps no entry and falls back to "*".
        filterBox_->setCurrentIndex(filterBox_->count() > 0 ? 0 : -1);
    }
    ChooseFilter(filterBox_->currentIndex());
}

void TFileSelector::ChooseFilter(int index) {
    // A negative index keeps the current entry; the blocker keeps this change from re-entering
    // through the box's signals.
    if (index >= 0 && index != filterBox_->currentIndex()) {
        const QSignalBlocker block(filterBox_);
        filterBox_->setCurrentIndex(index);
    }
    // A mode without filter lines lists every file.
    QString masks = QStringLiteral("*");
    if (filterBox_->count() > 0) {
        // The entry is passed to FilterMasks by its displayed name, not by its position.
        masks = QString::fromStdString(
            FilterMasks(filterLines_, filterBox_->currentText().toStdString()));
    }
    try {
        // If SetFilter throws on a mask, the error is shown through prompt_ when there is one, and
        // the folder is still listed again below.
        fileList_->SetFilter(masks);
    } catch (const std::exception& e) {
        if (prompt_) prompt_->ShowError(this, QString::fromStdString(e.what()));
    }
    // Nothing is listed before a folder has been shown, as when filter lines arrive first.
    if (!fileList_->Directory().isEmpty()) Relist();
}

void TFileSelector::Relist(bool announce) {
    // The previous value is restored rather than reset to false, so a relist nested inside another
    // quiet stretch leaves it quiet.
    const bool wasQuiet = quiet_;
    quiet_ = !announce;
    // Setting the current directory again is how the list is made to list it anew with the present
    // filter.
    fileList_->SetDirectory(fileList_->Directory());
    quiet_ = wasQuiet;
}

void TFileSelector::SelectRowQuietly(int row) {
    const bool wasQuiet = quiet_;
    quiet_ = true;
    fileList_->SelectRow(row);
    quiet_ = wasQuiet;
}

}  // namespace tavrik
