#pragma once

#include <QAction>
#include <QPointer>
#include <QWidget>

#include "undo/Undo.h"
#include "shell/GuiContext.h"

namespace tavrik {

// Shows the undo store's state on the undo action (caption, hint, enabled) and its errors in
// an error box.
class UndoActionView : public IUndoView {
public:
    UndoActionView(QAction* action, IPrompt* prompt, QWidget* parent);

    void SetUndoAction(const std::string& caption, const std::string& hint, bool enabled) override;
    void ShowUndoError(const std::string& text) override;
    bool AskRestoreAnyway(const std::string& text) override;
    void ShowUndoNote(const std::string& text) override;

private:
    QPointer<QAction> action_;
    IPrompt* prompt_;
    QPointer<QWidget> parent_;
};

}  // namespace tavrik
