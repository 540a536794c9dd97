/*
 * Adds keyboard access to the main window. It sets up the command palette and its shortcut,
 * Ctrl+number mode switches, shortcuts to check and uncheck all files, Alt letters on the top bar,
 * and a Tab chain from the folder tree through the filter box and file list to the editor.
 * eventFilter rebuilds that chain on every Tab press, so the chain follows the current mode.
 * Entries gathers the palette's commands again for each showing.
 */
#include "palette/MainWindowKeyboard.h"

#include <QAction>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTreeView>

#include "common/TEditorPage.h"
#include "palette/AccessibleNames.h"
#include "shell/TFileSelector.h"
#include "shell/TFolderTree.h"
#include "shell/TFormMain.h"
#include "shell/TMVCheckFileList.h"

namespace tavrik {

namespace {

// Widgets that use Tab themselves (to indent text): they are left with Ctrl+Tab.
bool KeepsTab(const QWidget* w) {
    return w->inherits("QsciScintilla") || w->inherits("QPlainTextEdit") ||
           w->inherits("QTextEdit");
}

bool TakesFocus(const QWidget* w) {
    // A widget qualifies only when it is not hidden, is enabled and can be reached by Tab.
    return w && !w->isHidden() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus);
}

}  // namespace

MainWindowKeyboard::MainWindowKeyboard(TFormMain* window)
    : QObject(window), window_(window), palette_(new CommandPalette(window)) {
    // Window-modal: while it is open, the palette blocks only the main window.
    palette_->setWindowModality(Qt::WindowModal);
    AddShortcuts();
    AddMnemonics();
    WatchTabKeys();
}

void MainWindowKeyboard::AddShortcuts() {
    actionPalette_ = new QAction(QStringLiteral("Command Palette"), window_);
    actionPalette_->setObjectName(QStringLiteral("ActionCommandPalette"));
    actionPalette_->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P));
    window_->addAction(actionPalette_);
    connect(actionPalette_, &QAction::triggered, this, &MainWindowKeyboard::ShowPalette);

    for (int i = 0; i < kModeCount; ++i) {
        const ModeInfo& mode = ModeAtTab(i);
        auto* action = new QAction(QStringLiteral("Switch to ") + mode.caption, window_);
        // The first tab gets Ctrl+1, the second Ctrl+2, and so on.
        action->setShortcut(QKeySequence(Qt::CTRL | (Qt::Key_1 + i)));
        window_->addAction(action);
        const FileMode fileMode = mode.mode;
        // Through the tabs, so the mode-switch question is asked as on a click.
        connect(action, &QAction::triggered, window_,
                [this, fileMode] { window_->Modes().Request(fileMode); });
        modeActions_[i] = action;
    }
    QAction* checkAll = window_->Ticking().ActionCheckAll();
    QAction* uncheckAll = window_->Ticking().ActionUncheckAll();
    checkAll->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_A));
    uncheckAll->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_U));
    // The file list's buttons must work wherever the keyboard is in the window.
    for (QAction* a : {checkAll, uncheckAll}) {
        a->setShortcutContext(Qt::WindowShortcut);
        // The tooltip shows the shortcut, as in "Check All (Ctrl+Shift+A)"; NameToolButtons may
        // later use it as a button's hint.
        a->setToolTip(a->text() + QStringLiteral(" (") +
                      a->shortcut().toString(QKeySequence::NativeText) + QLatin1Char(')'));
    }
}

void MainWindowKeyboard::AddMnemonics() {
    // The top bar's buttons show the icon text: with an & in it, Alt+letter presses them.
    window_->ActionOptions()->setIconText(QStringLiteral("&Options..."));
    window_->ActionContents()->setIconText(QStringLiteral("&Help"));
    window_->ActionAbout()->setIconText(QStringLiteral("&About"));
}

void MainWindowKeyboard::WatchTabKeys() {
    auto* selector = window_->findChild<TFileSelector*>();
    QList<QWidget*> watched = {window_->FilterBox(), window_->FileList()};
    if (selector) watched << selector->FolderTree();
    for (int i = 0; i < kModeCount; ++i) {
        TEditorPage* page = window_->EditorPage(ModeAtTab(i).mode);
        if (!page) continue;
        // Every descendant is watched, so Shift+Tab can leave a page from any of its fields.
        for (QWidget* w : page->findChildren<QWidget*>()) watched << w;
    }
    for (QWidget* w : watched) w->installEventFilter(this);
    // The window opens with the keyboard in the folder tree, the start of the chain.
    if (selector) selector->FolderTree()->setFocus(Qt::OtherFocusReason);
}

QWidget* MainWindowKeyboard::EditorFocusTarget() const {
    TEditorPage* page = window_->EditorPage(window_->Modes().Current());
    if (!page) return nullptr;
    for (QWidget* w : page->findChildren<QWidget*>()) {
        // isVisibleTo(page) skips fields hidden within the page, even while the page itself is not
        // shown.
        if (TakesFocus(w) && w->isVisibleTo(page)) return w;
    }
    return nullptr;
}

QList<QWidget*> MainWindowKeyboard::TabChain() const {
    QList<QWidget*> chain;
    if (auto* selector = window_->findChild<TFileSelector*>()) chain << selector->FolderTree();
    chain << window_->FilterBox() << window_->FileList();
    // The editor joins the chain only when its page has a field that can take focus; without a
    // file selector, the chain starts at the filter box.
    if (QWidget* editor = EditorFocusTarget()) chain << editor;
    return chain;
}

bool MainWindowKeyboard::eventFilter(QObject* watched, QEvent* event) {
    // Returning false lets every other event and key through to the watched widget.
    if (event->type() != QEvent::KeyPress) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_Tab && key->key() != Qt::Key_Backtab) return false;
    const bool backwards = key->key() == Qt::Key_Backtab || (key->modifiers() & Qt::ShiftModifier);
    const bool withControl = key->modifiers() & Qt::ControlModifier;

    const QList<QWidget*> chain = TabChain();
    auto* widget = static_cast<QWidget*>(watched);
    // A watched widget that is not in the chain is a field of an editor page.
    int at = chain.indexOf(widget);
    if (at < 0) {
        // Inside the editor page: its first field (or any field, going backwards) leaves it.
        if (chain.size() < 4 || !chain[3]->isAncestorOf(widget)) return false;
        if (!backwards) return false;  // Tab moves on through the page's own fields
        // Handled as if leaving from the editor's first field, so Shift+Tab goes to the file list.
        at = 3;
    }
    // In a text editor a plain Tab indents; only Ctrl+Tab or Ctrl+Shift+Tab moves on.
    if (KeepsTab(widget) && !withControl) return false;
    // Going backwards adds size - 1, which wraps around: in a chain of 4, Shift+Tab at 0 gives 3
    // (the editor), and Tab at 3 gives 0 (the folder tree).
    const int next = (at + (backwards ? chain.size() - 1 : 1)) % chain.size();
    chain[next]->setFocus(backwards ? Qt::BacktabFocusReason : Qt::TabFocusReason);
    return true;
}

void MainWindowKeyboard::ShowPalette() {
    // Rebuilt on each showing, so the current mode's actions and the greyed entries are up to
    // date.
    palette_->SetEntries(Entries());
    // open() returns at once; the palette stays open inside the event loop.
    palette_->open();
    palette_->FilterLine()->setFocus();
}

QList<PaletteEntry> MainWindowKeyboard::Entries() const {
    QList<PaletteEntry> entries;
    const FileMode mode = window_->Modes().Current();
    const QString modeName = QString::fromLatin1(ModeInfoOf(mode).caption);
    // The order here is the tie order for the palette's stable sort.
    for (QAction* a : window_->ModeActions(mode)) entries.append({a->text(), modeName, a});

    const QString program = QStringLiteral("Program");
    for (QAction* a : {window_->Ticking().ActionCheckAll(), window_->Ticking().ActionUncheckAll(),
                       window_->Ticking().ActionUncheckEverywhere(), window_->ActionUndo(),
                       window_->ActionRefresh(), window_->Files().ActionDelete(),
                       window_->Files().ActionRename(), window_->ActionOptions(),
                       window_->ActionContents(), window_->ActionAbout()}) {
        entries.append({a->text(), program, a});
    }
    for (QAction* a : modeActions_) {
        // Leaves out the switch action that ActionMode gives for the mode already current.
        if (a != ActionMode(mode)) entries.append({a->text(), program, a});
    }
    // The folder tree's menu, for the folder current in the tree.
    if (auto* selector = window_->findChild<TFileSelector*>()) {
        const QString folders = QStringLiteral("Folders");
        TFolderTree* tree = selector->FolderTree();
        for (QAction* a : {tree->ActionTickBeneath(), tree->ActionUntickBeneath()}) {
            entries.append({a->text(), folders, a});
        }
    }
    if (mode == FileMode::Websites) {
        entries.append(
            {window_->ActionViewInBrowser1()->text(), program, window_->ActionViewInBrowser1()});
        entries.append(
            {window_->ActionViewInBrowser2()->text(), program, window_->ActionViewInBrowser2()});
    }
    const QString editor = QString::fromLatin1(ModeInfoOf(mode).editorTitle);
    if (TEditorPage* page = window_->EditorPage(mode)) {
        for (QAction* a : page->actions()) {
            if (!a->isSeparator() && !a->text().isEmpty()) entries.append({a->text(), editor, a});
        }
    }
    return entries;
}

MainWindowKeyboard* InstallKeyboardAccess(TFormMain* window) {
    auto* keyboard = new MainWindowKeyboard(window);
    // Runs after the constructor, so the tooltips it adds are in place when NameToolButtons reads
    // the hints.
    NameMainWindowParts(window);
    return keyboard;
}

}  // namespace tavrik
