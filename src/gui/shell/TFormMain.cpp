#include "shell/TFormMain.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QProcess>
#include <QProgressBar>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include "editors/HelpPage.h"
#include "editors/TFormOptions.h"
#include "engine/OperationTable.h"
#include "files/GenericEditorPage.h"
#include "files/GenericFile.h"
#include "files/TFormAudioSwopFileNameComponents.h"
#include "files/TFormChangeFileExtensions.h"
#include "html/WebsitesMode.h"
#include "platform/ProgramFolder.h"
#include "shell/AppPictures.h"
#include "shell/EmptyEditorPage.h"
#include "shell/ModeTable.h"
#include "shell/OperationActions.h"
#include "shell/PassRunner.h"
#include "shell/Settings.h"
#include "shell/TFormAbout.h"
#include "shell/TMVCheckFileList.h"
#include "shell/WindowPlacement.h"

namespace tavrik {

namespace {

const int kDesignWidth = 797;
const int kDesignHeight = 685;

QLabel* CaptionBar(const QString& text, QWidget* parent) {
    auto* bar = new QLabel(text, parent);
    bar->setAutoFillBackground(true);
    bar->setStyleSheet(QStringLiteral(
        "QLabel { background-color: #1d3557; color: white; font-weight: bold; padding: 3px; }"));
    return bar;
}

// A settings value read as a whole number; `fallback` when it is absent or not a number.
int SettingNumber(const char* section, const char* key, int fallback) {
    bool ok = false;
    const int value = QString::fromStdString(ReadSetting(section, key)).trimmed().toInt(&ok);
    return ok ? value : fallback;
}

}  // namespace

TFormMain::TFormMain(IPrompt* prompt, QWidget* parent)
    : QMainWindow(parent), prompt_(prompt ? prompt : &messagePrompt_) {
    setWindowTitle(QStringLiteral("Morvantis Tavrik 6.6"));
    urlOpener_ = [](const QUrl& url) { QDesktopServices::openUrl(url); };
    programStarter_ = [](const QString& program, const QStringList& args) {
        return QProcess::startDetached(program, args);
    };

    ActionUndo = new QAction(QStringLiteral("Undo"), this);
    ActionUndo->setToolTip(QStringLiteral("Undo"));
    ActionUndo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    ActionUndo->setShortcutContext(Qt::WindowShortcut);
    ActionUndo->setIcon(ToolbarIcon(QStringLiteral("edit-undo"), QStringLiteral("undo")));
    ActionUndo->setEnabled(false);
    connect(ActionUndo, &QAction::triggered, this, &TFormMain::UndoLastRun);

    // The context every mode, dialog and editor page works through.
    context_.queue = &queue_;
    context_.prompt = prompt_;
    context_.runOperation = [this](const Operation& op, const std::string& block) {
        RunPass(op, block);
    };
    context_.showHelp = [this](const QString& topic) { ShowHelp(topic); };
    context_.selectedFile = [this] { return fileList_ ? fileList_->FileName() : QString(); };
    context_.currentFolder = [this] { return CurrentFolder(); };

    BuildWindow();

    // The queue reports to the progress bar and the status panel.
    runner_ = new PassRunner(progress_, statusPanel_, this);
    queue_.SetObserver(runner_);
    // The four filter lists, from the files beside the program.
    for (int i = 0; i < kModeCount; ++i) {
        filterLists_[i] = ReadFilterFile(ProgramFolder() + "/" + ModeAt(i).filterFile);
    }
    // The undo store with its level count; the default is written when there is none.
    undoView_ = std::make_unique<UndoActionView>(ActionUndo, prompt_, this);
    undo_ = std::make_unique<TUndo>(queue_, TUndo::DefaultArchiveFolder(), undoView_.get());
    context_.undo = undo_.get();
    queue_.SetSnapshotTaker(undo_.get());
    const std::string undoLevels = ReadSetting("OPTIONS", "UNDO");
    if (undoLevels.empty()) {
        undo_->SetLevels(5);
        try {
            WriteSetting("OPTIONS", "UNDO", "5");
        } catch (const std::exception& e) {
            prompt_->ShowError(this, QString::fromStdString(e.what()));
        }
    } else {
        undo_->SetLevels(SettingNumber("OPTIONS", "UNDO", 5));
    }

    BuildModes();
    CreateDialogs();
    ReadSettings();
}

TFormMain::~TFormMain() {
    queue_.SetObserver(nullptr);
    queue_.SetSnapshotTaker(nullptr);
    // The undo store deletes its archives as it goes.
    undo_.reset();
}

void TFormMain::BuildWindow() {
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(2, 2, 2, 0);
    layout->setSpacing(2);

    // Top bar: a hint on the left, Options, Help and About on the right.
    ActionOptions = new QAction(QStringLiteral("Options..."), this);
    ActionOptions->setToolTip(QStringLiteral("Options"));
    ActionContents = new QAction(QStringLiteral("Help"), this);
    ActionContents->setToolTip(QStringLiteral("Help"));
    ActionContents->setShortcut(QKeySequence::HelpContents);
    ActionAbout = new QAction(QStringLiteral("About"), this);
    ActionAbout->setToolTip(QStringLiteral("About"));
    auto* topBar = new QWidget(central);
    topBar->setFixedHeight(25);
    auto* topLayout = new QHBoxLayout(topBar);
    topLayout->setContentsMargins(0, 0, 0, 0);
    auto* hint = new QLabel(QStringLiteral(" Choose a tab to select the file type"), topBar);
    hint->setAutoFillBackground(true);
    hint->setStyleSheet(
        QStringLiteral("QLabel { background: white; color: black; border: 1px solid #a0a0a0; }"));
    topLayout->addWidget(hint, 1);
    for (QAction* a : {ActionOptions, ActionContents, ActionAbout}) {
        auto* b = new QToolButton(topBar);
        b->setDefaultAction(a);
        b->setAutoRaise(true);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        topLayout->addWidget(b);
    }
    layout->addWidget(topBar);

    // The mode tabs; each tab holds its mode's toolbar.
    modeTabs_ = new QTabWidget(central);
    for (int i = 0; i < kModeCount; ++i) {
        modeToolbars_[i] = new QToolBar(modeTabs_);
        modeToolbars_[i]->setIconSize(QSize(24, 24));
        modeTabs_->addTab(modeToolbars_[i], QString::fromLatin1(ModeAt(i).caption));
    }
    modeTabs_->setFixedHeight(64);
    layout->addWidget(modeTabs_);

    // Work area: folder tree | (file selector / editor area).
    leftSplit_ = new QSplitter(Qt::Horizontal, central);
    folderModel_ = new QFileSystemModel(this);
    folderModel_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    folderModel_->setRootPath(QStringLiteral("/"));
    folderTree_ = new QTreeView(leftSplit_);
    folderTree_->setModel(folderModel_);
    for (int c = 1; c < folderModel_->columnCount(); ++c) folderTree_->hideColumn(c);
    folderTree_->setHeaderHidden(true);
    folderTree_->setSelectionMode(QAbstractItemView::SingleSelection);
    // The tree reads and sorts folders in the background: for a short while after a folder is
    // selected from code, every change of the tree scrolls the selected folder into view again.
    auto scrollToPending = [this] {
        if (pendingScroll_.isEmpty()) return;
        if (pendingSince_.hasExpired(2000)) {
            pendingScroll_.clear();
            return;
        }
        const QString folder = pendingScroll_;
        QTimer::singleShot(0, this, [this, folder] {
            folderTree_->scrollTo(folderModel_->index(folder), QAbstractItemView::PositionAtCenter);
        });
    };
    connect(folderModel_, &QFileSystemModel::directoryLoaded, this, scrollToPending);
    connect(folderModel_, &QAbstractItemModel::layoutChanged, this, scrollToPending);
    connect(folderTree_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                if (current.isValid()) OnTreeSelection(folderModel_->filePath(current));
            });

    rightSplit_ = new QSplitter(Qt::Vertical, leftSplit_);
    auto* selector = new QWidget(rightSplit_);
    auto* selectorLayout = new QVBoxLayout(selector);
    selectorLayout->setContentsMargins(0, 0, 0, 0);
    selectorLayout->setSpacing(0);
    selectorCaption_ = CaptionBar(QStringLiteral(" File Selector"), selector);
    selectorLayout->addWidget(selectorCaption_);
    auto* banner =
        new QLabel(QStringLiteral(" Check the files you would like to work on"), selector);
    banner->setAutoFillBackground(true);
    banner->setStyleSheet(
        QStringLiteral("QLabel { background: white; color: black; padding: 2px; }"));
    selectorLayout->addWidget(banner);

    ActionUncheckEverywhere =
        new QAction(QStringLiteral("Uncheck All Files in All Directories"), this);
    ActionUncheckEverywhere->setIcon(ToolbarIcon(QString(), QStringLiteral("uncheck-everywhere")));
    ActionCheckAll = new QAction(QStringLiteral("Check All"), this);
    ActionCheckAll->setIcon(ToolbarIcon(QString(), QStringLiteral("check-all")));
    ActionUncheckAll = new QAction(QStringLiteral("Uncheck All"), this);
    ActionUncheckAll->setIcon(ToolbarIcon(QString(), QStringLiteral("uncheck-all")));
    ActionRefresh = new QAction(QStringLiteral("Refresh"), this);
    ActionRefresh->setIcon(ToolbarIcon(QString(), QStringLiteral("refresh")));
    ActionRefresh->setShortcut(QKeySequence::Refresh);
    connect(ActionUncheckEverywhere, &QAction::triggered, this, [this] {
        UncheckEverywhere();
        UncheckAll();
    });
    connect(ActionCheckAll, &QAction::triggered, this, &TFormMain::CheckAll);
    connect(ActionUncheckAll, &QAction::triggered, this, &TFormMain::UncheckAll);
    connect(ActionRefresh, &QAction::triggered, this, &TFormMain::Refresh);

    auto* fileBar = new QToolBar(selector);
    fileBar->setIconSize(QSize(20, 20));
    fileBar->addAction(ActionUncheckEverywhere);
    fileBar->addAction(ActionCheckAll);
    fileBar->addAction(ActionUncheckAll);
    fileBar->addAction(ActionRefresh);
    fileBar->addSeparator();
    auto* undoButton = new QToolButton(fileBar);
    undoButton->setDefaultAction(ActionUndo);
    undoButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    undoButton->setMinimumWidth(160);
    undoButton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    fileBar->addWidget(undoButton);
    fileBar->addSeparator();
    fileBar->addWidget(new QLabel(QStringLiteral(" Filter: "), fileBar));
    filterBox_ = new QComboBox(fileBar);
    filterBox_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    filterBox_->setMinimumWidth(120);
    fileBar->addWidget(filterBox_);
    connect(filterBox_, &QComboBox::activated, this, &TFormMain::ChooseFilter);
    selectorLayout->addWidget(fileBar);

    fileList_ = new TMVCheckFileList(selector);
    fileList_->Model()->SetTickSource(
        [this](const std::string& path) { return queue_.Contains(path); });
    connect(fileList_->Model(), &FileListModel::tickRequested, this, &TFormMain::OnTickRequested);
    connect(fileList_, &TMVCheckFileList::selectionChangedByUser, this,
            &TFormMain::OnListSelectionChanged);
    connect(fileList_, &QWidget::customContextMenuRequested, this, &TFormMain::ShowFileListMenu);
    selectorLayout->addWidget(fileList_, 1);

    ActionDelete = new QAction(QStringLiteral("&Delete"), this);
    ActionRename = new QAction(QStringLiteral("&Rename"), this);
    connect(ActionDelete, &QAction::triggered, this, &TFormMain::DeleteSelectedFile);
    connect(ActionRename, &QAction::triggered, this, &TFormMain::RenameSelectedFile);

    auto* editorArea = new QWidget(rightSplit_);
    auto* editorLayout = new QVBoxLayout(editorArea);
    editorLayout->setContentsMargins(0, 0, 0, 0);
    editorLayout->setSpacing(0);
    editorCaption_ = CaptionBar(QStringLiteral(" (Editor)"), editorArea);
    editorLayout->addWidget(editorCaption_);
    editorPages_ = new QStackedWidget(editorArea);
    editorLayout->addWidget(editorPages_, 1);
    rightSplit_->setStretchFactor(1, 1);
    leftSplit_->setStretchFactor(1, 1);
    layout->addWidget(leftSplit_, 1);
    setCentralWidget(central);

    // Status bar: progress, checked files, pass status.
    progress_ = new QProgressBar(this);
    progress_->setFixedWidth(249);
    progress_->setMaximumHeight(16);
    progress_->setTextVisible(false);
    progress_->setValue(0);
    countPanel_ = new QLabel(this);
    countPanel_->setMinimumWidth(110);
    statusPanel_ = new QLabel(this);
    statusBar()->addWidget(progress_);
    statusBar()->addWidget(countPanel_);
    statusBar()->addWidget(statusPanel_, 1);
    UpdateCountPanel();

    ActionViewInBrowser1 = new QAction(QStringLiteral("View in Browser 1"), this);
    ActionViewInBrowser1->setShortcut(QKeySequence(Qt::Key_F11));
    ActionViewInBrowser2 = new QAction(QStringLiteral("View in Browser 2"), this);
    ActionViewInBrowser2->setShortcut(QKeySequence(Qt::Key_F12));
    addAction(ActionViewInBrowser1);
    addAction(ActionViewInBrowser2);
    connect(ActionViewInBrowser1, &QAction::triggered, this, [this] { ViewInBrowser(1); });
    connect(ActionViewInBrowser2, &QAction::triggered, this, [this] { ViewInBrowser(2); });

    connect(ActionOptions, &QAction::triggered, this, [this] { formOptions_->exec(); });
    connect(ActionContents, &QAction::triggered, this,
            [this] { ShowHelp(QStringLiteral("contents")); });
    connect(ActionAbout, &QAction::triggered, this, [this] { formAbout_->exec(); });
}

void TFormMain::BuildModes() {
    operations_ = new OperationActions(context_, this);

    imagePage_ = new EmptyEditorPage(
        QStringLiteral("Image Editor"),
        QStringLiteral("The image editor is not available in this version."), editorPages_);
    audioPage_ = new EmptyEditorPage(
        QStringLiteral("Audio Editor"),
        QStringLiteral("The audio editor is not available in this version."), editorPages_);
    genericPage_ = new GenericEditorPage(editorPages_);
    websites_ = new WebsitesMode(context_, this);
    QWidget* webPage = websites_->EditorPage();
    webActions_ = websites_->ToolbarActions();
    for (QAction* a : webActions_) {
        // An operation whose callback is not bound yet stays disabled whatever is ticked.
        if (!a) continue;
        const Operation* row = Operations().Find(a->data().toString().toStdString());
        OperationActions::SetAvailable(a, row && row->Available());
    }
    connect(websites_, &WebsitesMode::captionChanged, this,
            [this](const QString& caption) { OnEditorCaption(2, caption); });
    editorPages_->addWidget(imagePage_);
    editorPages_->addWidget(audioPage_);
    editorPages_->addWidget(webPage);
    editorPages_->addWidget(genericPage_);
    connect(imagePage_, &EmptyEditorPage::captionChanged, this,
            [this](const QString& c) { OnEditorCaption(0, c); });
    connect(audioPage_, &EmptyEditorPage::captionChanged, this,
            [this](const QString& c) { OnEditorCaption(1, c); });
    connect(genericPage_, &GenericEditorPage::captionChanged, this,
            [this](const QString& c) { OnEditorCaption(3, c); });
    connect(genericPage_, &GenericEditorPage::applied, this, &TFormMain::ReloadFileList);
    connect(genericPage_, &GenericEditorPage::openInDefaultApplication, this,
            [this](const QString& path) { urlOpener_(QUrl::fromLocalFile(path)); });

    for (int i = 0; i < kModeCount; ++i) {
        const QList<QAction*> actions = ModeAt(i).mode == FileMode::Websites
                                            ? webActions_
                                            : operations_->ToolbarActions(ModeAt(i).mode);
        for (QAction* a : actions) {
            if (a) {
                modeToolbars_[i]->addAction(a);
            } else {
                modeToolbars_[i]->addSeparator();
            }
        }
    }
    connect(modeTabs_, &QTabWidget::currentChanged, this, &TFormMain::OnModeTabChanged);
}

void TFormMain::CreateDialogs() {
    formChangeExtensions_ = new TFormChangeFileExtensions(context_, this);
    formOptions_ = new TFormOptions(context_, this);
    formAbout_ = new TFormAbout(this);
    formSwop_ = new TFormAudioSwopFileNameComponents(context_, this);
    operations_->SetDialog("change-file-extensions", [this] { formChangeExtensions_->exec(); });
    operations_->SetDialog("swop-filename-components", [this] { formSwop_->exec(); });
}

void TFormMain::ReadSettings() {
    RestorePlacement(this, kDesignWidth, kDesignHeight);
    const QString last = QString::fromStdString(ReadSetting("GENERAL", "LASTFOLDER"));
    if (!last.isEmpty() && QFileInfo(last).isDir()) {
        SelectFolder(last);
    } else {
        SelectFolder(QDir::homePath());
    }
    leftPane_ = SettingNumber("GENERAL", "LEFTPANE", leftPane_);
    fileListHeight_ = SettingNumber("GENERAL", "FILELIST_HEIGHT", fileListHeight_);
    if (!ReadSetting("GENERAL", "WORDWRAP").empty()) {
        wordWrap_ = ReadSettingFlag("GENERAL", "WORDWRAP");
        if (websites_) websites_->SetWordWrap(wordWrap_);
    }
    leftSplit_->setSizes({leftPane_, qMax(100, width() - leftPane_)});
    rightSplit_->setSizes({fileListHeight_, qMax(100, height() - fileListHeight_)});
    int index = ModeIndexOfLetter(ReadSettingChar("GENERAL", "FILEMODE"));
    if (index < 0) index = 0;
    switchingMode_ = true;
    modeTabs_->setCurrentIndex(index);
    switchingMode_ = false;
    ApplyMode(index);
}

void TFormMain::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!placed_) {
        // The splitters take their sizes once the window has its own.
        placed_ = true;
        leftSplit_->setSizes({leftPane_, qMax(100, leftSplit_->width() - leftPane_)});
        rightSplit_->setSizes(
            {fileListHeight_, qMax(100, rightSplit_->height() - fileListHeight_)});
    }
}

// ---------------------------------------------------------------- modes

char TFormMain::ModeLetter() const {
    return ModeAt(mode_).letter;
}

bool TFormMain::RequestMode(int index) {
    modeTabs_->setCurrentIndex(index);
    return mode_ == index;
}

void TFormMain::OnModeTabChanged(int index) {
    if (switchingMode_ || index == mode_) return;
    if (queue_.Count() > 0 &&
        !prompt_->AskYesNo(this, QStringLiteral("Confirm"),
                           QStringLiteral("Changing the file type will uncheck all files. Are you "
                                          "sure you want to change the file type?"))) {
        // No: the tab stays as it was.
        switchingMode_ = true;
        modeTabs_->setCurrentIndex(mode_);
        switchingMode_ = false;
        return;
    }
    ApplyMode(index);
}

void TFormMain::ApplyMode(int index) {
    queue_.Clear();
    UpdateCountPanel();
    EnableOperations(false);
    fileList_->Model()->AllTicksChanged();
    mode_ = index;
    FillFilterBox();
    QString caption;
    switch (index) {
        case 0:
            caption = EditorCaption(0, imagePage_->CurrentFile());
            break;
        case 1:
            caption = EditorCaption(1, audioPage_->CurrentFile());
            break;
        case 2:
            caption = websites_->CurrentFile().isEmpty() ? EditorCaption(2, QString())
                                                         : websites_->Caption();
            break;
        default:
            caption = EditorCaption(3, genericPage_->CurrentFile());
            break;
    }
    editorCaption_->setText(caption);
    editorPages_->setCurrentIndex(index);
}

void TFormMain::OnEditorCaption(int modeIndex, const QString& caption) {
    if (modeIndex == mode_) editorCaption_->setText(caption);
}

// ---------------------------------------------------------------- file selector

void TFormMain::FillFilterBox() {
    {
        const QSignalBlocker block(filterBox_);
        filterBox_->clear();
        for (const FilterLine& line : filterLists_[mode_]) {
            filterBox_->addItem(QString::fromStdString(line.name));
        }
        filterBox_->setCurrentIndex(filterBox_->count() > 0 ? 0 : -1);
    }
    ChooseFilter(filterBox_->currentIndex());
}

void TFormMain::ChooseFilter(int index) {
    if (index >= 0 && index != filterBox_->currentIndex()) {
        const QSignalBlocker block(filterBox_);
        filterBox_->setCurrentIndex(index);
    }
    // A mode without filter lines lists every file.
    QString masks = QStringLiteral("*");
    if (filterBox_->count() > 0) {
        masks = QString::fromStdString(
            FilterMasks(filterLists_[mode_], filterBox_->currentText().toStdString()));
    }
    try {
        fileList_->SetFilter(masks);
    } catch (const std::exception& e) {
        prompt_->ShowError(this, QString::fromStdString(e.what()));
    }
    if (!fileList_->Directory().isEmpty()) ReloadFileList();
}

void TFormMain::SelectFolder(const QString& folder) {
    const QModelIndex index = folderModel_->index(folder);
    if (index.isValid()) {
        folderTree_->setCurrentIndex(index);
        folderTree_->scrollTo(index, QAbstractItemView::PositionAtCenter);
        pendingScroll_ = folder;
        pendingSince_.start();
        // Selecting the folder that is already current re-lists nothing; do it here.
        if (fileList_->Directory() != folder) OnTreeSelection(folder);
    } else {
        OnTreeSelection(folder);
    }
}

QString TFormMain::CurrentFolder() const {
    return fileList_->Directory();
}

void TFormMain::OnTreeSelection(const QString& folder) {
    fileList_->SetDirectory(folder);
    selectorCaption_->setText(QStringLiteral(" File Selector - ") + folder);
}

void TFormMain::UpdateCountPanel() {
    countPanel_->setText(QStringLiteral("%1 checked files").arg(queue_.Count()));
}

void TFormMain::EnableOperations(bool enable) {
    for (QToolBar* bar : modeToolbars_) {
        for (QAction* a : bar->actions()) {
            if (a->isSeparator()) continue;
            a->setEnabled(enable && OperationActions::Available(a));
        }
    }
}

void TFormMain::CheckFile(const std::string& path) {
    queue_.Add(path);
    UpdateCountPanel();
    EnableOperations(true);
}

void TFormMain::UncheckFile(const std::string& path) {
    queue_.Remove(path);
    if (queue_.Count() == 0) EnableOperations(false);
    UpdateCountPanel();
}

void TFormMain::UncheckEverywhere() {
    const std::vector<std::string> files = queue_.Files();
    for (auto it = files.rbegin(); it != files.rend(); ++it) UncheckFile(*it);
    fileList_->Model()->AllTicksChanged();
}

void TFormMain::CheckAll() {
    FileListModel* model = fileList_->Model();
    const int selected = fileList_->SelectedRow();
    quietSelection_ = true;
    fileList_->SelectRow(-1);
    // The queue takes each path once; the panel and buttons are brought up to date at the end.
    for (int row = 0; row < model->rowCount(); ++row) queue_.Add(model->FullPath(row));
    model->AllTicksChanged();
    fileList_->SelectRow(selected);
    quietSelection_ = false;
    UpdateCountPanel();
    EnableOperations(queue_.Count() > 0);
}

void TFormMain::UncheckAll() {
    FileListModel* model = fileList_->Model();
    const int selected = fileList_->SelectedRow();
    quietSelection_ = true;
    fileList_->SelectRow(-1);
    for (int row = 0; row < model->rowCount(); ++row) queue_.Remove(model->FullPath(row));
    model->AllTicksChanged();
    fileList_->SelectRow(selected);
    quietSelection_ = false;
    UpdateCountPanel();
    EnableOperations(queue_.Count() > 0);
}

void TFormMain::Refresh() {
    fileList_->SetDirectory(fileList_->Directory());
}

void TFormMain::ReloadFileList() {
    quietSelection_ = true;
    fileList_->SetDirectory(fileList_->Directory());
    quietSelection_ = false;
}

void TFormMain::RefreshAfterPass() {
    const int row = fileList_->SelectedRow();
    ReloadFileList();
    if (row >= 0) {
        if (row < fileList_->Model()->rowCount()) SelectRowQuietly(row);
        OpenSelectedFile(/*askToSave=*/false);
    }
}

bool TFormMain::SettleEditsBeforeRun() {
    return mode_ != 2 || !websites_ || websites_->CanLeave();
}

void TFormMain::SelectRowQuietly(int row) {
    quietSelection_ = true;
    fileList_->SelectRow(row);
    quietSelection_ = false;
}

void TFormMain::OnTickRequested(int row, bool ticked) {
    const std::string path = fileList_->Model()->FullPath(row);
    if (ticked) {
        CheckFile(path);
    } else {
        UncheckFile(path);
    }
    fileList_->Model()->TickChanged(row);
    // A tick is a change of the list: the selected file is opened again. The web page already
    // open is not read again, so a tick never offers to save (or drops) the edits made to it.
    if (mode_ == 2 && fileList_->FileName() == websites_->CurrentFile()) return;
    OpenSelectedFile();
}

void TFormMain::OnListSelectionChanged() {
    if (!quietSelection_) OpenSelectedFile();
}

void TFormMain::OpenSelectedFile(bool askToSave) {
    const QString path = fileList_->FileName();
    if (path.isEmpty() || !QFileInfo(path).isFile()) return;
    switch (mode_) {
        case 0:
            imagePage_->OpenFile(path);
            break;
        case 1:
            audioPage_->OpenFile(path);
            break;
        case 2:
            if (websites_ && (!askToSave || websites_->CanLeave())) websites_->OpenFile(path);
            break;
        default:
            genericPage_->OpenGenericFile(path);
            break;
    }
}

void TFormMain::ShowFileListMenu(const QPoint& pos) {
    QMenu menu(this);
    menu.addAction(ActionDelete);
    menu.addAction(ActionRename);
    const bool selected = fileList_->SelectedRow() >= 0;
    ActionDelete->setEnabled(selected);
    ActionRename->setEnabled(selected);
    menu.exec(fileList_->viewport()->mapToGlobal(pos));
    ActionDelete->setEnabled(true);
    ActionRename->setEnabled(true);
}

void TFormMain::DeleteSelectedFile() {
    const int row = fileList_->SelectedRow();
    if (row < 0) return;
    const std::string path = fileList_->Model()->FullPath(row);
    const QString name = QFileInfo(QString::fromStdString(path)).fileName();
    if (!prompt_->AskYesNo(
            this, QStringLiteral("Confirm"),
            QStringLiteral("Are you sure you want to delete ") + name + QStringLiteral("?"))) {
        return;
    }
    if (queue_.Contains(path)) UncheckFile(path);
    if (!QFile::remove(QString::fromStdString(path))) {
        prompt_->ShowInfo(this, QStringLiteral("The file could not be deleted"));
    }
    ReloadFileList();
    const int count = fileList_->Model()->rowCount();
    if (count > 0) fileList_->SelectRow(qMin(row, count - 1));
}

void TFormMain::RenameSelectedFile() {
    const QString path = fileList_->FileName();
    if (path.isEmpty()) return;
    const QString name = QFileInfo(path).fileName();
    QString entered = name;
    if (!prompt_->AskText(this, QStringLiteral("Enter New Filename"),
                          QStringLiteral("Please enter a new filename for ") + name, entered)) {
        return;
    }
    static const QString kInvalid = QStringLiteral("\\/:*?\"<>|");
    for (QChar c : entered) {
        if (kInvalid.contains(c)) {
            prompt_->ShowInfo(this,
                              QStringLiteral("The filename is invalid. Filenames may not contain "
                                             "any of these characters:\r\n\\ / : * ? \" < > |"));
            return;
        }
    }
    const std::string oldPath = path.toStdString();
    std::string newPath;
    if (RenameInFolder(oldPath, entered.toStdString(), newPath) && queue_.Contains(oldPath)) {
        UncheckFile(oldPath);
        CheckFile(newPath);
    }
    ReloadFileList();
}

// ---------------------------------------------------------------- runs, undo, help

void TFormMain::RunPass(const Operation& op, const std::string& block) {
    // Unsaved edits in the web editor are settled before the run: afterwards the page is read
    // again from the processed file, and saving the old text then would undo the run's work.
    if (!SettleEditsBeforeRun()) return;
    std::string error;
    const bool ran = runner_->Run([&] {
        try {
            RunOperation(op, queue_, block);
        } catch (const std::exception& e) {
            error = e.what();
        }
        // What the files look like now, so that undo can tell later changes from the run's.
        undo_->RecordAfterRun();
    });
    if (!ran) return;
    // The general error report: shown once input is accepted again.
    if (!error.empty()) prompt_->ShowError(this, QString::fromStdString(error));
    // Files the pass left alone on purpose are named, so a quiet skip is not taken for success.
    const QStringList& skipped = runner_->Skipped();
    if (!skipped.isEmpty()) {
        QString text = QStringLiteral("These files were left unchanged:\n");
        const int shown = qMin<int>(skipped.size(), 10);
        for (int i = 0; i < shown; ++i) text += skipped[i] + '\n';
        if (skipped.size() > shown) {
            text += QStringLiteral("and %1 more").arg(skipped.size() - shown);
        }
        prompt_->ShowInfo(this, text.trimmed());
    }
    RefreshAfterPass();
    UpdateCountPanel();
}

void TFormMain::UndoLastRun() {
    if (!undo_->CanUndo() || !SettleEditsBeforeRun()) return;
    runner_->Run([this] {
        runner_->SetBusy(true);
        undo_->Undo();
    });
    RefreshAfterPass();
}

void TFormMain::ShowHelp(const QString& topic) {
    try {
        const std::string page = ShowHelpTopic(HelpFolder(), topic.toStdString());
        urlOpener_(QUrl::fromLocalFile(QString::fromStdString(page)));
    } catch (const std::exception& e) {
        prompt_->ShowError(this, QString::fromStdString(e.what()));
    }
}

void TFormMain::ViewInBrowser(int which) {
    const QString browser =
        QString::fromStdString(ReadSetting("OPTIONS", which == 1 ? "BROWSER1" : "BROWSER2"));
    if (browser.isEmpty()) {
        prompt_->ShowInfo(this, QStringLiteral("You need to specify a browser in Tools|Options"));
        return;
    }
    const QString page = websites_ ? websites_->CurrentFile() : QString();
    if (page.isEmpty()) {
        prompt_->ShowInfo(this, QStringLiteral("Open a web page in the web editor first."));
        return;
    }
    if (!programStarter_(browser, {page})) {
        prompt_->ShowError(this, QStringLiteral("Cannot start the browser %1").arg(browser));
    }
}

// ---------------------------------------------------------------- settings

int TFormMain::LeftPaneWidth() const {
    return placed_ && leftSplit_->sizes().value(0) > 0 ? leftSplit_->sizes().value(0) : leftPane_;
}

int TFormMain::FileListHeight() const {
    return placed_ && rightSplit_->sizes().value(0) > 0 ? rightSplit_->sizes().value(0)
                                                        : fileListHeight_;
}

bool TFormMain::WordWrap() const {
    return websites_ ? websites_->WordWrap() : wordWrap_;
}

void TFormMain::SaveSettings() {
    WriteSetting("GENERAL", "LASTFOLDER", CurrentFolder().toStdString());
    WriteSetting("GENERAL", "LEFTPANE", std::to_string(LeftPaneWidth()));
    WriteSetting("GENERAL", "FILELIST_HEIGHT", std::to_string(FileListHeight()));
    WriteSettingFlag("GENERAL", "WORDWRAP", WordWrap());
    WriteSetting("GENERAL", "FILEMODE", std::string(1, ModeLetter()));
    SavePlacement(this);
}

void TFormMain::closeEvent(QCloseEvent* event) {
    if (runner_->Running() || (websites_ && !websites_->CanLeave())) {
        event->ignore();
        return;
    }
    try {
        SaveSettings();
    } catch (const std::exception& e) {
        prompt_->ShowError(this, QString::fromStdString(e.what()));
    }
    event->accept();
}

// ---------------------------------------------------------------- for tests

QString TFormMain::EditorCaptionText() const {
    return editorCaption_->text();
}
QString TFormMain::SelectorCaptionText() const {
    return selectorCaption_->text();
}
QString TFormMain::CountText() const {
    return countPanel_->text();
}
QString TFormMain::StatusText() const {
    return statusPanel_->text();
}

QList<QAction*> TFormMain::ModeActions(int index) const {
    QList<QAction*> out;
    for (QAction* a : modeToolbars_[index]->actions()) {
        if (!a->isSeparator()) out.append(a);
    }
    return out;
}

QAction* TFormMain::OperationAction(const std::string& command) const {
    return operations_->Action(command);
}

}  // namespace tavrik
