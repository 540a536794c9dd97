/*
 * Lets the user pick a folder from a tree over the whole file system and make a new one under the
 * selection. Choose picks the starting folder, runs the dialog modally and records the result in a
 * process-wide last folder that every instance reads. The model lists folders in the background,
 * so the directoryLoaded handler scrolls the selection back into view each time a level arrives.
 * Folder creation goes through IPrompt for the name and for errors.
 */
#include "image/TFormChooseDirectory.h"

#include <sys/stat.h>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>
#include <cerrno>
#include <cstring>

#include "common/DialogButtonRow.h"
#include "shell/GuiContext.h"

namespace tavrik {

namespace {

// Shared by every chooser, so Convert and Make Slideshow start where the user was last.
QString& LastFolder() {
    // A function-local static, created on first use and shared by all instances for the life of
    // the process.
    static QString folder;
    return folder;
}

}  // namespace

TFormChooseDirectory::TFormChooseDirectory(IPrompt* prompt, QWidget* parent)
    : QDialog(parent), prompt_(prompt) {
    setWindowTitle(tr("Choose Directory"));
    setModal(true);
    model_ = new QFileSystemModel(this);
    // Only folders are listed, without the . and .. entries.
    model_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    model_->setRootPath(QDir::rootPath());
    tree_ = new QTreeView(this);
    tree_->setObjectName("TreeFolders");
    tree_->setModel(model_);
    // Only the name column stays; the size, type and date columns are hidden.
    for (int column = 1; column < model_->columnCount(); ++column) tree_->hideColumn(column);
    tree_->header()->hide();
    // The folders are read in the background: bring the selected one into view once its
    // parents are listed.
    connect(model_, &QFileSystemModel::directoryLoaded, this,
            [this] { tree_->scrollTo(tree_->currentIndex()); });
    newDirectory_ = new QToolButton(this);
    newDirectory_->setObjectName("ButtonNewDirectory");
    newDirectory_->setAutoRaise(true);
    newDirectory_->setIcon(style()->standardIcon(QStyle::SP_FileDialogNewFolder));
    newDirectory_->setToolTip(tr("Create New Directory"));
    connect(newDirectory_, &QToolButton::clicked, this, &TFormChooseDirectory::CreateNewDirectory);

    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addStretch();
    top->addWidget(newDirectory_);
    layout->addLayout(top);
    layout->addWidget(tree_);
    const DialogButtonRow row = MakeDialogButtonRow(this, /*withHelp=*/false);
    connect(row.ok, &QPushButton::clicked, this, &QDialog::accept);
    layout->addLayout(row.layout);
    resize(360, 420);
}

QString TFormChooseDirectory::SelectedFolder() const {
    const QModelIndex index = tree_->currentIndex();
    return index.isValid() ? QDir::toNativeSeparators(model_->filePath(index)) : QString();
}

void TFormChooseDirectory::SelectFolder(const QString& folder) {
    const QModelIndex index = model_->index(QDir::cleanPath(folder));
    // A path the model cannot resolve leaves the current selection as it was.
    if (!index.isValid()) return;
    tree_->setCurrentIndex(index);
    tree_->scrollTo(index);
}

bool TFormChooseDirectory::Choose(const QString& start, QString& folder) {
    // The start folder is used only when it names an existing directory. Otherwise the last folder
    // is used, and with neither, the home folder.
    const QString from = !start.isEmpty() && QFileInfo(start).isDir() ? start : LastFolder();
    SelectFolder(from.isEmpty() ? QDir::homePath() : from);
    // Cancel, or OK with nothing selected, returns false and leaves both `folder` and the last
    // folder unchanged.
    if (exec() != QDialog::Accepted || SelectedFolder().isEmpty()) return false;
    folder = SelectedFolder();
    LastFolder() = folder;
    return true;
}

bool TFormChooseDirectory::CreateNewDirectory() {
    const QString parent = SelectedFolder();
    if (parent.isEmpty() || !prompt_) return false;
    QString name;
    if (!prompt_->AskText(this, tr("Create New Directory"),
                          tr("Create new directory in %1").arg(parent), name) ||
        name.isEmpty()) {
        return false;
    }
    // The path is built before the name is checked so the error message can show it.
    const QString path = QDir(parent).filePath(name);
    // One folder under the selected one, as asked: a name with a "/" in it is not a path.
    if (name.contains(QLatin1Char('/')) || name == QLatin1String(".") ||
        name == QLatin1String("..")) {
        prompt_->ShowError(
            this, tr("Cannot create folder %1: the name may not contain \"/\".").arg(path));
        return false;
    }
    // The folder is created with mode 0777, reduced by the process umask; on failure errno gives
    // the reason shown.
    if (::mkdir(QFile::encodeName(path).constData(), 0777) != 0) {
        prompt_->ShowError(this, tr("Cannot create folder %1: %2")
                                     .arg(path, QString::fromLocal8Bit(std::strerror(errno))));
        return false;
    }
    SelectFolder(path);
    return true;
}

}  // namespace tavrik
