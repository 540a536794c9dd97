#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <string>

namespace tavrik {

class TQueue;
class TUndo;
struct Operation;

// Message boxes and input boxes go through this, so tests can answer them.
class IPrompt {
public:
    virtual ~IPrompt() = default;
    // A Yes/No question in confirmation style; true for Yes.
    virtual bool AskYesNo(QWidget* parent, const QString& title, const QString& text) = 0;
    // An error box (error style, OK).
    virtual void ShowError(QWidget* parent, const QString& text) = 0;
    // An information box (OK).
    virtual void ShowInfo(QWidget* parent, const QString& text) = 0;
    // An input box; false when cancelled. `value` holds the default and receives the answer.
    virtual bool AskText(QWidget* parent, const QString& title, const QString& label,
                         QString& value) = 0;
    // A question with its own buttons ("&Overwrite", "&Reload", "&Cancel"); returns the index
    // of the button pressed, the last one when the box is closed. `defaultButton` is the one
    // Enter presses. Without an override, Yes is the first button and No the last.
    virtual int AskChoice(QWidget* parent, const QString& title, const QString& text,
                          const QStringList& buttons, int defaultButton) {
        (void)defaultButton;
        return AskYesNo(parent, title, text) ? 0 : int(buttons.size()) - 1;
    }
};

// What the actions, dialogs and editor pages of a mode need from the main window.
struct GuiContext {
    TQueue* queue = nullptr;
    TUndo* undo = nullptr;
    IPrompt* prompt = nullptr;
    // Runs an operation over the queue with the given block: progress bar, status line, busy
    // cursor and input held off while it runs; an error is shown by the general error report;
    // afterwards the file list is refreshed (RefreshAfterPass).
    std::function<void(const Operation& op, const std::string& block)> runOperation;
    // True when the last runOperation ended with an error (it was shown); unset: runs never fail.
    std::function<bool()> lastRunFailed;
    // Shows the operation dialog registered for a command ("remove-tag"); false when none is.
    std::function<bool(const std::string& command)> showDialog;
    // Opens the help page of a topic ("removetag", "contents", ...).
    std::function<void(const QString& topic)> showHelp;
    // The full path of the file selected in the file list, or empty.
    std::function<QString()> selectedFile;
    // The folder selected in the folder tree.
    std::function<QString()> currentFolder;
};

}  // namespace tavrik
