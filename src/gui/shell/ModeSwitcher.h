#pragma once

#include <QObject>

#include "shell/ModeTable.h"

class QTabWidget;
class QWidget;

namespace tavrik {

class IPrompt;
class TQueue;

// The file mode of the main window and its tabs: a switch unticks every file, so while files
// are ticked it is asked about first, before a clicked tab changes, or, for a tab reached by
// the keyboard, right after (No turns the tab back).
class ModeSwitcher : public QObject {
    Q_OBJECT
public:
    // `tabs` holds one tab per mode in ModeAtTab order; `queue` tells whether files are ticked;
    // `prompt` asks over `window`.
    ModeSwitcher(QTabWidget* tabs, const TQueue& queue, IPrompt* prompt, QWidget* window);

    FileMode Current() const { return mode_; }
    // The current mode's letter, as stored in GENERAL/FILEMODE.
    char Letter() const;
    // Asks to switch to a mode (the question when files are ticked); true when it switched.
    bool Request(FileMode mode);
    // Shows a mode without asking (the mode stored in the settings, at start-up).
    void Start(FileMode mode);

signals:
    // The mode changed: the window unticks every file and shows the mode's filters and page.
    void switched(FileMode mode);

protected:
    // Asks the question when a tab is clicked, before the tab changes.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The question, when files are ticked; true to go ahead.
    bool Confirm(FileMode mode);
    void OnTabChanged(int index);
    // Shows the tab of the current mode without treating it as a switch.
    void ShowTabQuietly(FileMode mode);
    void Apply(FileMode mode);

    QTabWidget* tabs_;
    const TQueue& queue_;
    IPrompt* prompt_;
    QWidget* window_;
    FileMode mode_ = FileMode::Images;
    bool switching_ = false;
    int confirmedTab_ = -1;  // the tab the question was answered Yes for
};

}  // namespace tavrik
