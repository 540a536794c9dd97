#include "shell/MessagePrompt.h"

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>

namespace tavrik {

bool MessagePrompt::AskYesNo(QWidget* parent, const QString& title, const QString& text) {
    return QMessageBox::question(parent, title.isEmpty() ? QStringLiteral("Confirm") : title, text,
                                 QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::Yes) == QMessageBox::Yes;
}

void MessagePrompt::ShowError(QWidget* parent, const QString& text) {
    QMessageBox::critical(parent, QApplication::applicationDisplayName(), text);
}

void MessagePrompt::ShowInfo(QWidget* parent, const QString& text) {
    QMessageBox::information(parent, QApplication::applicationDisplayName(), text);
}

bool MessagePrompt::AskText(QWidget* parent, const QString& title, const QString& label,
                            QString& value) {
    bool ok = false;
    QString answer = QInputDialog::getText(parent, title, label, QLineEdit::Normal, value, &ok);
    if (ok) value = answer;
    return ok;
}

}  // namespace tavrik
