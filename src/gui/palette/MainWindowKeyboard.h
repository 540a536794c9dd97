#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <array>

#include "engine/OperationTable.h"
#include "palette/CommandPalette.h"
#include "shell/ModeTable.h"

class QAction;
class QWidget;

namespace tavrik {

class TFormMain;

// Everything of the main window from the keyboard: the command palette (Ctrl+Shift+P), the
// mode shortcuts (Ctrl+1..4, asking the mode-switch question as the tabs do), Check All
// (Ctrl+Shift+A) and Uncheck All (Ctrl+Shift+U), the mnemonics of Options, Help and About, and
// the Tab order of the work area: folder tree -> filter -> file list -> editor page, and back.
// Made once by the main window (InstallKeyboardAccess); owned by it.
class MainWindowKeyboard : public QObject {
    Q_OBJECT
public:
    explicit MainWindowKeyboard(TFormMain* window);

    // Fills the palette with the current mode's operations and the program's actions and
    // opens it (window-modal, not blocking).
    void ShowPalette();
    // What the palette offers now, in order: the operations of the current mode, the
    // program's actions, the editor page's actions.
    QList<PaletteEntry> Entries() const;

    CommandPalette* Palette() const { return palette_; }
    QAction* ActionPalette() const { return actionPalette_; }
    QAction* ActionMode(FileMode mode) const { return modeActions_[TabOf(mode)]; }
    // The widgets Tab goes through, in order; the editor page's is left out when it has
    // nothing that takes focus.
    QList<QWidget*> TabChain() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void AddShortcuts();
    void AddMnemonics();
    void WatchTabKeys();
    QWidget* EditorFocusTarget() const;

    TFormMain* window_;
    CommandPalette* palette_;
    QAction* actionPalette_ = nullptr;
    std::array<QAction*, kModeCount> modeActions_{};
};

// Sets up keyboard access and accessible names on a finished main window.
MainWindowKeyboard* InstallKeyboardAccess(TFormMain* window);

}  // namespace tavrik
