#pragma once

#include <QObject>
#include <string>
#include <string_view>
#include <vector>

#include "common/TOperationDialog.h"

namespace tavrik {

class TImageEditorPage;

// Every operation dialog of the program, made once when the main window is built and kept as
// long as it lives. The registration table in OperationDialogs.cpp names, for each command
// whose button opens a dialog, the dialog's class: adding a dialog is its class plus one line.
class OperationDialogs : public QObject {
    Q_OBJECT
public:
    OperationDialogs(const GuiContext& context, QWidget* mainWindow);

    // Whether a dialog is registered for the command.
    static bool Registered(std::string_view command);
    // The dialog of the command, or nullptr.
    TOperationDialog* Find(std::string_view command) const;
    // Shows the dialog of the command modally; false when it has none.
    bool Show(std::string_view command) const;
    // Gives the image editor page's Clip and Soft Shadow tools these two dialogs to ask through.
    void ShareWithImageEditor(TImageEditorPage* page) const;
    // The dialog of a given class, or nullptr (for tests).
    template <class Dialog>
    Dialog* Get() const {
        for (TOperationDialog* d : dialogs_) {
            if (auto* wanted = qobject_cast<Dialog*>(d)) return wanted;
        }
        return nullptr;
    }

private:
    std::vector<TOperationDialog*> dialogs_;
};

}  // namespace tavrik
