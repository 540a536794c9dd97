/*
 * Shows the program's real message boxes and input box behind the IPrompt interface. Each method
 * blocks in a modal Qt dialog over the given parent and turns the button pressed into the value
 * the interface promises.
 */
#include "shell/MessagePrompt.h"

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

namespace tavrik {

bool MessagePrompt::AskYesNo(QWidget* parent, const QString& title, const QString& text) {
    // An empty title falls back to "Confirm"; Yes is the default button, so Enter answers Yes.
    return QMessageBox::question(parent, title.isEmpty() ? QStringLiteral("Confirm") : title, text,
                                 QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::Yes) == QMessageBox::Yes;
}

void MessagePrompt::ShowError(QWidget* parent, const QString& text) {
    QMessageBox::critical(parent, MessageBoxTitle(), text);
}

void MessagePrompt::ShowInfo(QWidget* parent, const QString& text) {
    QMessageBox::information(parent, MessageBoxTitle(), text);
}

bool MessagePrompt::AskText(QWidget* parent, const QString& title, const QString& label,
                            QString& value) {
    bool ok = false;
    QString answer = QInputDialog::getText(parent, title, label, QLineEdit::Normal, value, &ok);
    // On Cancel the caller's default stays in `value` untouched.
    if (ok) value = answer;
    return ok;
}

int MessagePrompt::AskChoice(QWidget* parent, const QString& title, const QString& text,
                             const QStringList& buttons, int defaultButton) {
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::NoButton, parent);
    QList<QPushButton*> made;
    for (int i = 0; i < buttons.size(); ++i) {
        const bool last = i == buttons.size() - 1;
        // The last button takes the reject role and every other one the accept role, so the last
        // acts as the cancel choice.
        made << box.addButton(buttons[i], last ? QMessageBox::RejectRole : QMessageBox::AcceptRole);
    }
    if (defaultButton >= 0 && defaultButton < made.size())
        box.setDefaultButton(made[defaultButton]);
    // Esc presses the last button, as closing the box should.
    if (!made.isEmpty()) box.setEscapeButton(made.last());
    box.exec();
    const int index = made.indexOf(qobject_cast<QPushButton*>(box.clickedButton()));
    // A box closed with no button recorded falls back to the last index; with buttons
    // "&Overwrite", "&Reload", "&Cancel" that is 2. An empty list gives -1.
    return index >= 0 ? index : int(buttons.size()) - 1;
}

}  // namespace tavrik
