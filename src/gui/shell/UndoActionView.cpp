/*
 * Connects the undo store to Qt: captions, hints and the enabled state go onto the action, while
 * errors, notes and restore questions go through the prompt with `parent_` as owner. The QPointer
 * members become null when their objects are destroyed, so each call then does nothing instead of
 * touching a dead object.
 */
#include "shell/UndoActionView.h"

namespace tavrik {

UndoActionView::UndoActionView(QAction* action, IPrompt* prompt, QWidget* parent)
    : action_(action), prompt_(prompt), parent_(parent) {}

void UndoActionView::SetUndoAction(const std::string& caption, const std::string& hint,
                                   bool enabled) {
    if (!action_) return;
    // Descriptions write a shown "&" as "&&", the way captions do; a tooltip shows it plainly.
    action_->setText(QString::fromStdString(caption));
    // For example, a hint "Undo Save && Close" becomes the tooltip "Undo Save & Close".
    const QString tip =
        QString::fromStdString(hint).replace(QStringLiteral("&&"), QStringLiteral("&"));
    action_->setToolTip(tip);
    action_->setStatusTip(tip);
    action_->setEnabled(enabled);
}

void UndoActionView::ShowUndoError(const std::string& text) {
    if (prompt_) prompt_->ShowError(parent_, QString::fromStdString(text));
}

bool UndoActionView::AskRestoreAnyway(const std::string& text) {
    // With no prompt the answer counts as no, so nothing is restored.
    return prompt_ &&
           prompt_->AskYesNo(parent_, QStringLiteral("Undo"), QString::fromStdString(text));
}

void UndoActionView::ShowUndoNote(const std::string& text) {
    if (prompt_) prompt_->ShowInfo(parent_, QString::fromStdString(text));
}

}  // namespace tavrik
