/*
 * Assembles the main window and wires it to the parts that do the work. The constructor fills the
 * shared context with callbacks, then builds the widgets, the undo store, the parts, the file-list
 * tools, the actions, the per-mode filter lists, the modes with their pages and the dialogs, and
 * applies stored settings last; later steps use members made by earlier ones. The queue, undo
 * store and parts are held by value or unique_ptr, while widgets and dialogs are Qt children of
 * the window. A mode switch from ModeSwitcher arrives in ShowMode, which unticks all files, shows
 * the mode's page and loads its filter lines into the selector. Placement, splitter sizes, last
 * folder, word wrap and mode letter are read at start and written on close, unless a run is active
 * or a page cannot be left.
 */
#include "shell/TFormMain.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QSplitter>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "audio/TAudioEditorPage.h"
#include "common/OperationLauncher.h"
#include "common/TEditorPage.h"
#include "common/ThemeColours.h"
#include "editors/TFormOptions.h"
#include "engine/OperationTable.h"
#include "files/TGenericEditorPage.h"
#include "html/WebsitesMode.h"
#include "image/TImageEditorPage.h"
#include "palette/MainWindowKeyboard.h"
#include "platform/ProgramFolder.h"
#include "shell/AppPictures.h"
#include "shell/EditorArea.h"
#include "shell/FileActions.h"
#include "shell/FileTicking.h"
#include "shell/MainStatusBar.h"
#include "shell/ModeSwitcher.h"
#include "shell/OperationActions.h"
#include "shell/OperationDialogs.h"
#include "shell/RunController.h"
#include "shell/RunSettings.h"
#include "shell/Settings.h"
#include "shell/TFileSelector.h"
#include "shell/TFormAbout.h"
#include "shell/TMVCheckFileList.h"
#include "shell/WindowPlacement.h"

namespace tavrik {

namespace {

// Width and height handed to RestorePlacement in ReadSettings.
const int kDesignWidth = 797;
const int kDesignHeight = 685;

// A settings value read as a whole number; `fallback` when it is absent or not a number.
int SettingNumber(const char* section, const char* key, int fallback) {
    bool ok = false;
    // Spaces are trimmed before parsing, so " 7 " reads as 7, while "7px" or an empty value fails
    // and yields fallback.
    const int value = QString::fromStdString(ReadSetting(section, key)).trimmed().toInt(&ok);
    return ok ? value : fallback;
}

}  // namespace

// messagePrompt_ is declared before prompt_ and opener_, so it exists when prompt_ falls back to
// it; opener_'s callback checks websites_ because WebsitesMode is made later in BuildModes.
TFormMain::TFormMain(IPrompt* prompt, QWidget* parent)
    : QMainWindow(parent),
      prompt_(prompt ? prompt : &messagePrompt_),
      opener_(prompt_, this, [this] { return websites_ ? websites_->CurrentFile() : QString(); }) {
    setWindowTitle(QStringLiteral("Morvantis Tavrik 6.6"));

    actionUndo_ = new QAction(QStringLiteral("Undo"), this);
    actionUndo_->setToolTip(QStringLiteral("Undo"));
    actionUndo_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    actionUndo_->setShortcutContext(Qt::WindowShortcut);
    actionUndo_->setIcon(ToolbarIcon(QStringLiteral("edit-undo"), QStringLiteral("undo")));
    // The action is handed to UndoActionView in CreateUndoStore.
    actionUndo_->setEnabled(false);

    // The context every mode, dialog and editor page works through.
    context_.queue = &queue_;
    context_.prompt = prompt_;
    // runs_ is made later in CreateParts; this and the other callbacks dereference members only
    // when they are called.
    context_.runOperation = [this](const Operation& op, const std::string& block) {
        runs_->RunPass(op, block);
    };
    context_.lastRunFailed = [this] { return runs_->LastRunFailed(); };
    context_.showDialog = [this](const std::string& command) {
        // Gives false while the dialogs do not exist yet, or when Show does.
        return dialogs_ && dialogs_->Show(command);
    };
    context_.showHelp = [this](const QString& topic) { opener_.ShowHelp(topic); };
    context_.selectedFile = [this] { return fileList_ ? fileList_->FileName() : QString(); };
    context_.currentFolder = [this] { return CurrentFolder(); };

    // Order matters: BuildWindow makes the selector, editor area and status bar that CreateParts
    // hands on, CreateParts needs undo_ from CreateUndoStore, and BuildFileListTools takes
    // ticking_'s actions.
    BuildWindow();
    // Every picture opened from now on is checked against the stored limits.
    SetPictureLimits(PictureLimitsFromSettings());
    CreateUndoStore();
    CreateParts();
    BuildFileListTools();
    ConnectActions();
    // The four filter lists, from the files beside the program.
    for (int i = 0; i < kModeCount; ++i) {
        // One filter list per tab, read from the file named in that tab's mode entry, under
        // DataFolder().
        filterLists_[i] = ReadFilterFile(DataFolder() + "/" + ModeAtTab(i).filterFile);
    }
    BuildModes();
    CreateDialogs();
    // Settings come last because they select the folder and start the mode, which needs the
    // selector, the parts, the filter lists and the pages in place.
    ReadSettings();
    InstallKeyboardAccess(this);
}

TFormMain::~TFormMain() {
    // The queue is declared first and so destroyed last; clearing its observer and snapshot taker
    // stops it reaching objects destroyed before it.
    queue_.SetObserver(nullptr);
    queue_.SetSnapshotTaker(nullptr);
    // The undo store deletes its archives as it goes.
    undo_.reset();
}

void TFormMain::CreateUndoStore() {
    // The undo store with its level count; the default is written when there is none.
    undoView_ = std::make_unique<UndoActionView>(actionUndo_, prompt_, this);
    // The undo store works on the queue's files and archives into the default archive folder,
    // reporting through undoView_, which holds actionUndo_.
    undo_ = std::make_unique<TUndo>(queue_.Files(), TUndo::DefaultArchiveFolder(), undoView_.get());
    context_.undo = undo_.get();
    // The queue hands its snapshots to the undo store through this taker.
    queue_.SetSnapshotTaker(undo_.get());
    const std::string undoLevels = ReadSetting("OPTIONS", "UNDO");
    // An absent key gets 5 levels and writes "5" back; if the write throws, it is reported and the
    // 5 levels stay.
    if (undoLevels.empty()) {
        undo_->SetLevels(5);
        try {
            WriteSetting("OPTIONS", "UNDO", "5");
        } catch (const std::exception& e) {
            prompt_->ShowError(this, QString::fromStdString(e.what()));
        }
    } else {
        // A present but non-numeric value such as "abc" also falls back to 5, without rewriting
        // the setting.
        undo_->SetLevels(SettingNumber("OPTIONS", "UNDO", 5));
    }
}

void TFormMain::CreateParts() {
    // Each part is given only what it works on.
    modes_ = std::make_unique<ModeSwitcher>(modeTabs_, queue_, prompt_, this);
    connect(modes_.get(), &ModeSwitcher::switched, this, &TFormMain::ShowMode);
    // FileTicking receives the mode toolbars as a list, together with the count and status panels.
    ticking_ = std::make_unique<FileTicking>(
        queue_, selector_, statusBar_->CountPanel(), statusBar_->StatusPanel(),
        QList<QToolBar*>(modeToolbars_.begin(), modeToolbars_.end()));
    files_ = std::make_unique<FileActions>(selector_, *ticking_, *undo_, *editors_, prompt_, this);
    // RunController comes last because it takes references to the editor area, files_ and
    // ticking_.
    runs_ = std::make_unique<RunController>(queue_, *undo_, prompt_, this, statusBar_, selector_,
                                            *editors_, *files_, *ticking_);
}

void TFormMain::BuildWindow() {
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(2, 2, 2, 0);
    layout->setSpacing(2);

    // Top bar: a hint on the left, Options, Help and About on the right.
    actionOptions_ = new QAction(QStringLiteral("Options..."), this);
    actionOptions_->setToolTip(QStringLiteral("Options"));
    actionContents_ = new QAction(QStringLiteral("Help"), this);
    actionContents_->setToolTip(QStringLiteral("Help"));
    actionContents_->setShortcut(QKeySequence::HelpContents);
    actionAbout_ = new QAction(QStringLiteral("About"), this);
    actionAbout_->setToolTip(QStringLiteral("About"));
    auto* topBar = new QWidget(central);
    topBar->setFixedHeight(25);
    auto* topLayout = new QHBoxLayout(topBar);
    topLayout->setContentsMargins(0, 0, 0, 0);
    auto* hint = new QLabel(QStringLiteral(" Choose a tab to select the file type"), topBar);
    hint->setAutoFillBackground(true);
    FollowPalette(hint, PanelStyleSheet);
    topLayout->addWidget(hint, 1);
    for (QAction* a : {actionOptions_, actionContents_, actionAbout_}) {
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
        modeTabs_->addTab(modeToolbars_[i], QString::fromLatin1(ModeAtTab(i).caption));
    }
    // The fixed height keeps the tabs to one toolbar row; spare height goes to the work area,
    // added below with stretch 1.
    modeTabs_->setFixedHeight(64);
    layout->addWidget(modeTabs_);

    // Work area: folder tree | (file selector / editor area).
    leftSplit_ = new QSplitter(Qt::Horizontal, central);
    rightSplit_ = new QSplitter(Qt::Vertical, leftSplit_);
    selector_ = new TFileSelector(prompt_, rightSplit_);
    // Inserting at 0 puts the tree in front of rightSplit_, so index 1 of leftSplit_ is the
    // selector and editor column.
    leftSplit_->insertWidget(0, selector_->FolderTree());

    fileList_ = selector_->FileList();

    editors_ = new EditorArea(rightSplit_);
    // A taller window gives the file list and the editor page more rows alike.
    rightSplit_->setStretchFactor(0, 1);
    rightSplit_->setStretchFactor(1, 1);
    // Only index 1 stretches, so widening the window widens the selector and editor column while
    // the tree keeps its width.
    leftSplit_->setStretchFactor(1, 1);
    layout->addWidget(leftSplit_, 1);
    setCentralWidget(central);

    statusBar_ = new MainStatusBar(this);
    setStatusBar(statusBar_);

    actionViewInBrowser1_ = new QAction(QStringLiteral("View in Browser 1"), this);
    actionViewInBrowser1_->setShortcut(QKeySequence(Qt::Key_F11));
    actionViewInBrowser2_ = new QAction(QStringLiteral("View in Browser 2"), this);
    actionViewInBrowser2_->setShortcut(QKeySequence(Qt::Key_F12));
    // Added to the window rather than to a toolbar, so their F11 and F12 shortcuts work anywhere
    // in it.
    addAction(actionViewInBrowser1_);
    addAction(actionViewInBrowser2_);
}

void TFormMain::BuildFileListTools() {
    // In front of the filter box: the three tick buttons, Refresh and the wide Undo button.
    actionRefresh_ = new QAction(QStringLiteral("Refresh"), this);
    actionRefresh_->setIcon(ToolbarIcon(QString(), QStringLiteral("refresh")));
    actionRefresh_->setShortcut(QKeySequence::Refresh);
    // Each AddTool inserts before the filter label, so the tools appear in this order; the cast
    // gives the null entry the QAction* type the list needs, and it becomes a separator after
    // Refresh.
    for (QAction* a :
         {ticking_->ActionUncheckEverywhere(), ticking_->ActionCheckAll(),
          ticking_->ActionUncheckAll(), actionRefresh_, static_cast<QAction*>(nullptr)}) {
        selector_->AddTool(a);
    }
    auto* undoButton = new QToolButton(selector_);
    undoButton->setDefaultAction(actionUndo_);
    undoButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    undoButton->setMinimumWidth(160);
    undoButton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The Undo button follows that separator, and a last separator comes before the filter label.
    selector_->AddToolWidget(undoButton);
    selector_->AddTool(nullptr);
}

void TFormMain::ConnectActions() {
    connect(actionUndo_, &QAction::triggered, this, [this] { runs_->UndoLastRun(); });
    connect(actionRefresh_, &QAction::triggered, this, &TFormMain::Refresh);
    connect(actionViewInBrowser1_, &QAction::triggered, this, [this] { opener_.ViewInBrowser(1); });
    connect(actionViewInBrowser2_, &QAction::triggered, this, [this] { opener_.ViewInBrowser(2); });
    // formOptions_ and formAbout_ are made later in CreateDialogs; the lambdas read them only when
    // triggered.
    connect(actionOptions_, &QAction::triggered, this, [this] { formOptions_->exec(); });
    connect(actionContents_, &QAction::triggered, this,
            [this] { opener_.ShowHelp(QStringLiteral("contents")); });
    connect(actionAbout_, &QAction::triggered, this, [this] { formAbout_->exec(); });
}

void TFormMain::BuildModes() {
    operations_ = new OperationActions(context_, this);
    websites_ = new WebsitesMode(context_, this);
    webActions_ = websites_->ToolbarActions();
    for (QAction* a : webActions_) {
        // An operation whose callback is not bound yet stays disabled whatever is ticked.
        if (a)
            OperationActions::SetAvailable(a, OperationCanRun(a->data().toString().toStdString()));
    }

    // One line per mode: the page its editor area shows.
    auto* imagePage = new TImageEditorPage(editors_);
    editors_->AddPage(FileMode::Images, imagePage);
    connect(imagePage, &TImageEditorPage::progressChanged, this, [this](int percent) {
        statusBar_->Progress()->setRange(0, 100);
        statusBar_->Progress()->setValue(percent);
        // Handling pending events other than user input lets the bar repaint during a long page
        // operation without letting clicks through.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    });
    auto* audioPage = new TAudioEditorPage(editors_);
    editors_->AddPage(FileMode::Audio, audioPage);
    connect(audioPage, &TAudioEditorPage::playRequested, this,
            [this](const QString& path) { opener_.OpenQuietly(path); });
    editors_->AddPage(FileMode::Websites, websites_->EditorPage());
    genericPage_ = new TGenericEditorPage(editors_);
    genericPage_->SetPrompt(prompt_);
    editors_->AddPage(FileMode::Generic, genericPage_);
    // After the generic page applies a change, FileActions reloads the file list.
    connect(genericPage_, &TGenericEditorPage::applied, files_.get(), &FileActions::ReloadFileList);
    // A rename on the page is undoable like a renaming run.
    connect(genericPage_, &TGenericEditorPage::renamed, this,
            [this](const QString& from, const QString& to) {
                undo_->RecordRename("Rename", from.toStdString(), to.toStdString());
            });
    connect(genericPage_, &TGenericEditorPage::openInDefaultApplication, this,
            [this](const QString& path) { opener_.OpenWithDesktop(path); });

    for (int i = 0; i < kModeCount; ++i) {
        const FileMode mode = ModeAtTab(i).mode;
        const QList<QAction*> actions =
            mode == FileMode::Websites ? webActions_ : operations_->ToolbarActions(mode);
        for (QAction* a : actions) {
            if (a) {
                modeToolbars_[i]->addAction(a);
            } else {
                modeToolbars_[i]->addSeparator();
            }
        }
    }
    // Filters the window's own events so eventFilter can drop status tips.
    installEventFilter(this);
}

void TFormMain::CreateDialogs() {
    dialogs_ = new OperationDialogs(context_, this);
    formOptions_ = new TFormOptions(context_, this);
    formAbout_ = new TFormAbout(this);
    // dynamic_cast gives null when the Images page is not a TImageEditorPage, and then nothing is
    // shared.
    if (auto* page = dynamic_cast<TImageEditorPage*>(EditorPage(FileMode::Images)))
        dialogs_->ShareWithImageEditor(page);
}

void TFormMain::ReadSettings() {
    RestorePlacement(this, kDesignWidth, kDesignHeight);
    const QString last = QString::fromStdString(ReadSetting("GENERAL", "LASTFOLDER"));
    // A stored folder is used only if it is still a directory; otherwise the home folder is
    // selected.
    if (!last.isEmpty() && QFileInfo(last).isDir()) {
        SelectFolder(last);
    } else {
        SelectFolder(QDir::homePath());
    }
    // The current members are the fallbacks, so a missing or bad value keeps 185 and 193.
    leftPane_ = SettingNumber("GENERAL", "LEFTPANE", leftPane_);
    fileListHeight_ = SettingNumber("GENERAL", "FILELIST_HEIGHT", fileListHeight_);
    // WORDWRAP is applied only when the key has a value; otherwise wordWrap_ stays false.
    if (!ReadSetting("GENERAL", "WORDWRAP").empty()) {
        wordWrap_ = ReadSettingFlag("GENERAL", "WORDWRAP");
        if (websites_) websites_->SetWordWrap(wordWrap_);
    }
    // The second pane gets at least 100: a window 800 wide gives 185 and 615, and one 250 wide
    // gives 185 and 100.
    leftSplit_->setSizes({leftPane_, qMax(100, width() - leftPane_)});
    rightSplit_->setSizes({fileListHeight_, qMax(100, height() - fileListHeight_)});
    const FileMode mode =
        ModeOfLetter(ReadSettingChar("GENERAL", "FILEMODE")).value_or(FileMode::Images);
    modes_->Start(mode);
}

void TFormMain::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // The sizes set in ReadSettings came from the window before it was shown; here they are set
    // once more from the splitters' own size.
    if (!placed_) {
        // The splitters take their sizes once the window has its own.
        placed_ = true;
        leftSplit_->setSizes({leftPane_, qMax(100, leftSplit_->width() - leftPane_)});
        rightSplit_->setSizes(
            {fileListHeight_, qMax(100, rightSplit_->height() - fileListHeight_)});
    }
}

// ---------------------------------------------------------------- modes

bool TFormMain::eventFilter(QObject* watched, QEvent* event) {
    // A button's status tip would cover the whole status bar, progress and counter with it.
    if (watched == this && event->type() == QEvent::StatusTip) return true;
    return QMainWindow::eventFilter(watched, event);
}

void TFormMain::ShowMode(FileMode mode) {
    // Files ticked in the old mode are unticked before its filters are replaced.
    ticking_->UncheckEverywhere();
    // The page first: listing the folder with the new filters may open its selected file, and
    // that file belongs to the new mode's page.
    editors_->Show(mode);
    // TabOf gives the tab index that filterLists_ and modeToolbars_ are indexed by.
    selector_->SetFilterLines(filterLists_[TabOf(mode)]);
}

// ---------------------------------------------------------------- file selector

void TFormMain::ChooseFilter(int index) {
    selector_->ChooseFilter(index);
}

void TFormMain::SelectFolder(const QString& folder) {
    selector_->SelectFolder(folder);
}

QString TFormMain::CurrentFolder() const {
    return selector_->CurrentFolder();
}

void TFormMain::Refresh() {
    // announce true leaves quiet_ off, so a selection signal from the relist is forwarded.
    selector_->Relist(/*announce=*/true);
}

// ---------------------------------------------------------------- settings

int TFormMain::LeftPaneWidth() const {
    // Before the first show, or while the pane is collapsed to 0, the stored leftPane_ is returned
    // instead of the splitter's size.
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
    // Any write may throw; closeEvent catches and reports it, and the keys after the failing one
    // are not written.
    WriteSetting("GENERAL", "LASTFOLDER", CurrentFolder().toStdString());
    WriteSetting("GENERAL", "LEFTPANE", std::to_string(LeftPaneWidth()));
    WriteSetting("GENERAL", "FILELIST_HEIGHT", std::to_string(FileListHeight()));
    WriteSettingFlag("GENERAL", "WORDWRAP", WordWrap());
    // The mode is stored as a single letter, which ReadSettings reads back through ModeOfLetter.
    WriteSetting("GENERAL", "FILEMODE", std::string(1, modes_->Letter()));
    SavePlacement(this);
}

void TFormMain::closeEvent(QCloseEvent* event) {
    // Closing is refused while a run is in progress, or while any editor page cannot be left.
    if (runs_->Running()) {
        event->ignore();
        return;
    }
    if (!editors_->CanLeaveEveryPage()) {
        event->ignore();
        return;
    }
    try {
        // A failure to save is reported but does not keep the window open.
        SaveSettings();
    } catch (const std::exception& e) {
        prompt_->ShowError(this, QString::fromStdString(e.what()));
    }
    event->accept();
}

// ---------------------------------------------------------------- for tests

TEditorPage* TFormMain::EditorPage(FileMode mode) const {
    return editors_->Page(mode);
}
QString TFormMain::EditorCaptionText() const {
    return editors_->CaptionText();
}
QComboBox* TFormMain::FilterBox() const {
    return selector_->FilterBox();
}
QString TFormMain::SelectorCaptionText() const {
    return selector_->CaptionText();
}
QString TFormMain::CountText() const {
    return statusBar_->CountPanel()->text();
}
QAbstractButton* TFormMain::CancelButton() const {
    return statusBar_->Cancel();
}
QString TFormMain::StatusText() const {
    return statusBar_->StatusPanel()->text();
}

QList<QAction*> TFormMain::ModeActions(FileMode mode) const {
    QList<QAction*> out;
    // Reads the actions back from the mode's toolbar and leaves out the separators.
    for (QAction* a : modeToolbars_[TabOf(mode)]->actions()) {
        if (!a->isSeparator()) out.append(a);
    }
    return out;
}

QAction* TFormMain::OperationAction(const std::string& command) const {
    return operations_->Action(command);
}

}  // namespace tavrik
