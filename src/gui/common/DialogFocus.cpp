/*
 * Finds a dialog's first tab-reachable input by following the focus chain, then focuses it with
 * its text selected.
 */
#include "common/DialogFocus.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QWidget>

namespace tavrik {

QWidget* FirstInput(QWidget* dialog) {
    // The chain is circular, so the walk ends when it comes back to the dialog; widgets outside
    // the dialog are skipped.
    for (QWidget* w = dialog->nextInFocusChain(); w && w != dialog; w = w->nextInFocusChain()) {
        if (!dialog->isAncestorOf(w) || qobject_cast<QPushButton*>(w)) continue;
        if (qobject_cast<QTabBar*>(w)) continue;  // a page tab is no input
        if (!w->isVisibleTo(dialog) || !w->isEnabled()) continue;
        if (!(w->focusPolicy() & Qt::TabFocus)) continue;
        // An editable combo box's line edit stands for the box.
        if (auto* box = qobject_cast<QComboBox*>(w->parentWidget()); box && box->lineEdit() == w)
            return box;
        return w;
    }
    return nullptr;
}

void FocusFirstInput(QWidget* dialog) {
    QWidget* input = FirstInput(dialog);
    if (!input) return;
    input->setFocus(Qt::TabFocusReason);
    if (auto* edit = qobject_cast<QLineEdit*>(input)) edit->selectAll();
    // A combo box returned by FirstInput has the text of its own line edit selected.
    if (auto* box = qobject_cast<QComboBox*>(input); box && box->lineEdit())
        box->lineEdit()->selectAll();
}

}  // namespace tavrik
