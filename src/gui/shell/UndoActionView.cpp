#include "shell/UndoActionView.h"

namespace tavrik {

UndoActionView::UndoActionView(QAction* action, IPrompt* prompt, QWidget* parent)
    : action_(action), prompt_(prompt), parent_(parent) {}

void UndoActionView::SetUndoAction(const std::string& caption, const std::string& hint,
                                   bool enabled) {
    if (!action_) return;
    // An "&" in a description is shown as written, not taken as a mnemonic.
    action_->setText(QString::fromStdString(caption).replace('&', QStringLiteral("&&")));
    action_->setToolTip(QString::fromStdString(hint));
    action_->setStatusTip(QString::fromStdString(hint));
    action_->setEnabled(enabled);
}

void UndoActionView::ShowUndoError(const std::string& text) {
    if (prompt_) prompt_->ShowError(parent_, QString::fromStdString(text));
}

}  // namespace tavrik
