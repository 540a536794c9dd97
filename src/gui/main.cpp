#include <QIcon>
#include <QScreen>
#include <QSplashScreen>
#include "shell/TApplication.h"

#include "shell/AppPictures.h"
#include "shell/TFormMain.h"

int main(int argc, char* argv[]) {
    tavrik::TApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tavrik"));
    // No display name: Qt would append it to every window title.
    // Without a desktop session no theme is named; the usual one still serves its icons.
    if (QIcon::themeName().isEmpty() || QIcon::themeName() == QLatin1String("hicolor")) {
        QIcon::setThemeName(QStringLiteral("Adwaita"));
    }

    QSplashScreen splash(tavrik::SplashPicture(), Qt::WindowStaysOnTopHint);
    splash.show();
    app.processEvents();

    tavrik::TFormMain window;
    window.show();
    splash.finish(&window);
    return app.exec();
}
