/*
 * Catches standard exceptions escaping event delivery, shows each in a critical message box over
 * the active window, and reports the event as unhandled.
 */
#include "shell/TApplication.h"

#include <QMessageBox>
#include <exception>

#include "shell/MessagePrompt.h"

namespace tavrik {

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        QMessageBox::critical(activeWindow(), MessageBoxTitle(), QString::fromLocal8Bit(e.what()));
    }
    return false;
}

}  // namespace tavrik
