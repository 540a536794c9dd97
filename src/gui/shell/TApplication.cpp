#include "shell/TApplication.h"

#include <QMessageBox>
#include <exception>

namespace tavrik {

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        QMessageBox::critical(activeWindow(), applicationDisplayName(),
                              QString::fromLocal8Bit(e.what()));
    }
    return false;
}

}  // namespace tavrik
