#pragma once

#include <QApplication>

namespace tavrik {

// The application object; its general error report shows any error that escapes an event
// handler in a message box, and the program goes on.
class TApplication : public QApplication {
    Q_OBJECT
public:
    TApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace tavrik
