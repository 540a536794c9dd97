#pragma once

#include <QMainWindow>
#include <QUrl>
#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "engine/Queue.h"
#include "shell/DesktopOpener.h"
#include "shell/FileActions.h"
#include "shell/FileListing.h"
#include "shell/FileTicking.h"
#include "shell/GuiContext.h"
#include "shell/MessagePrompt.h"
#include "shell/ModeSwitcher.h"
#include "shell/ModeTable.h"
#include "shell/RunController.h"
#include "shell/UndoActionView.h"
#include "undo/Undo.h"

class QAbstractButton;
class QAction;
class QComboBox;
class QSplitter;
class QTabWidget;
class QToolBar;

namespace tavrik {

class EditorArea;
class MainStatusBar;
class OperationActions;
class OperationDialogs;
class TEditorPage;
class TFormAbout;
class TFileSelector;
class TFormOptions;
class TGenericEditorPage;
class TMVCheckFileList;
class WebsitesMode;

// The main window: the four file modes with their toolbars, the file selector (folder tree and
// ticked file list), the editor page of each mode (TEditorPage), the status bar; it owns the
// queue of ticked files, the undo store and every dialog. It builds the window and wires it to
// the parts that do the work: ModeSwitcher, FileTicking, FileActions, RunController and
// DesktopOpener.
class TFormMain : public QMainWindow {
    Q_OBJECT
public:
    // `prompt` answers questions (the real message boxes when null); not owned.
    explicit TFormMain(IPrompt* prompt = nullptr, QWidget* parent = nullptr);
    ~TFormMain() override;

    // --- file selector
    // Selects a folder in the tree; the file list follows.
    void SelectFolder(const QString& folder);
    QString CurrentFolder() const;
    void Refresh();
    // Chooses a filter box entry by position.
    void ChooseFilter(int index);

    // --- settings and the desktop
    // Writes GENERAL's keys and the window placement (done when the window closes).
    void SaveSettings();
    // Where pages and files are opened with the desktop's default program
    // (QDesktopServices::openUrl unless replaced); false when nothing could open it.
    void SetUrlOpener(std::function<bool(const QUrl&)> opener) {
        opener_.SetUrlOpener(std::move(opener));
    }

    // --- parts, for the program and its tests
    // The file mode and the question before a switch.
    ModeSwitcher& Modes() const { return *modes_; }
    // Ticking files, the count of ticked files and the operation buttons.
    FileTicking& Ticking() const { return *ticking_; }
    // Opening, deleting and renaming the selected file.
    FileActions& Files() const { return *files_; }
    // Running operations over the queue, cancelling and undoing them.
    RunController& Runs() const { return *runs_; }
    // Help pages, browsers and the desktop's default program.
    DesktopOpener& Opener() { return opener_; }
    TQueue& Queue() { return queue_; }
    TUndo& Undo() { return *undo_; }
    GuiContext& Context() { return context_; }
    TMVCheckFileList* FileList() const { return fileList_; }
    QComboBox* FilterBox() const;
    QTabWidget* ModeTabs() const { return modeTabs_; }
    QString EditorCaptionText() const;
    QString SelectorCaptionText() const;
    QString CountText() const;
    QString StatusText() const;
    // Beside the progress bar while a run is in progress.
    QAbstractButton* CancelButton() const;
    // The toolbar actions of a mode, separators left out.
    QList<QAction*> ModeActions(FileMode mode) const;
    // The action of an operation command ("change-file-extensions"), or nullptr.
    QAction* OperationAction(const std::string& command) const;
    // The editor page of a mode.
    TEditorPage* EditorPage(FileMode mode) const;
    TGenericEditorPage* GenericPage() const { return genericPage_; }
    WebsitesMode* Websites() const { return websites_; }
    // The operation dialogs, made once.
    const OperationDialogs& Dialogs() const { return *dialogs_; }
    TFormOptions* OptionsDialog() const { return formOptions_; }
    int LeftPaneWidth() const;
    int FileListHeight() const;
    bool WordWrap() const;

    QAction* ActionOptions() const { return actionOptions_; }
    QAction* ActionContents() const { return actionContents_; }
    QAction* ActionAbout() const { return actionAbout_; }
    QAction* ActionUndo() const { return actionUndo_; }
    QAction* ActionRefresh() const { return actionRefresh_; }
    QAction* ActionViewInBrowser1() const { return actionViewInBrowser1_; }
    QAction* ActionViewInBrowser2() const { return actionViewInBrowser2_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    // Keeps status tips off the status bar.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void BuildWindow();
    void CreateUndoStore();
    // Makes the parts that do the window's work: modes, ticks, file actions, runs.
    void CreateParts();
    void BuildFileListTools();
    void ConnectActions();
    void BuildModes();
    void CreateDialogs();
    void ReadSettings();
    // Unticks every file and shows the mode's filters and editor page.
    void ShowMode(FileMode mode);

    TQueue queue_;
    MessagePrompt messagePrompt_;
    IPrompt* prompt_;
    DesktopOpener opener_;
    std::unique_ptr<UndoActionView> undoView_;
    std::unique_ptr<TUndo> undo_;
    GuiContext context_;
    // The parts the window is wired from; each goes before what it refers to.
    std::unique_ptr<ModeSwitcher> modes_;
    std::unique_ptr<FileTicking> ticking_;
    std::unique_ptr<FileActions> files_;
    std::unique_ptr<RunController> runs_;
    std::array<std::vector<FilterLine>, kModeCount> filterLists_;
    bool placed_ = false;
    int leftPane_ = 185;
    int fileListHeight_ = 193;
    bool wordWrap_ = false;

    QTabWidget* modeTabs_ = nullptr;
    std::array<QToolBar*, kModeCount> modeToolbars_{};
    TFileSelector* selector_ = nullptr;
    TMVCheckFileList* fileList_ = nullptr;  // the selector's list
    EditorArea* editors_ = nullptr;
    MainStatusBar* statusBar_ = nullptr;
    QSplitter* leftSplit_ = nullptr;
    QSplitter* rightSplit_ = nullptr;
    OperationActions* operations_ = nullptr;
    TGenericEditorPage* genericPage_ = nullptr;
    WebsitesMode* websites_ = nullptr;
    QList<QAction*> webActions_;

    OperationDialogs* dialogs_ = nullptr;
    TFormOptions* formOptions_ = nullptr;
    TFormAbout* formAbout_ = nullptr;
    QAction* actionOptions_ = nullptr;
    QAction* actionContents_ = nullptr;
    QAction* actionAbout_ = nullptr;
    QAction* actionUndo_ = nullptr;
    QAction* actionRefresh_ = nullptr;
    QAction* actionViewInBrowser1_ = nullptr;
    QAction* actionViewInBrowser2_ = nullptr;
};

}  // namespace tavrik
