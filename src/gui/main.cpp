#include <QDir>
#include <QIcon>
#include <QScreen>
#include <QSplashScreen>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "TavrikVersion.h"
#include "shell/AppPictures.h"
#include "shell/StartupArguments.h"
#include "shell/TApplication.h"
#include "shell/TFormMain.h"

namespace {

constexpr const char* kUsage =
    "usage: tavrik [FOLDER | FILE ...]\n"
    "  FOLDER  shows the folder in the file selector\n"
    "  FILE    shows the first file's folder in the mode that fits the files, with the files "
    "ticked\n"
    "  --version, --help\n";

// --version and --help are answered before the window system is needed; -1 for neither.
int AnswerInformationOption(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--") == 0) break;
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("tavrik %s\n", kTavrikVersion);
            return 0;
        }
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(kUsage, stdout);
            return 0;
        }
    }
    return -1;
}

bool IsSet(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

// True when a Qt platform plugin can start: X11 or Wayland with its display, or a platform
// that needs neither (offscreen, minimal, vnc...). The platform comes from -platform or
// QT_QPA_PLATFORM, which may list several ("wayland;xcb"), each with options after ':'.
bool DisplayAvailable(int argc, char** argv) {
    std::string_view platforms = IsSet("QT_QPA_PLATFORM") ? std::getenv("QT_QPA_PLATFORM") : "";
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--") == 0) break;
        if (std::strcmp(argv[i], "-platform") == 0) platforms = argv[i + 1];
    }
    if (platforms.empty()) return IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY");
    while (!platforms.empty()) {
        const size_t end = std::min(platforms.find(';'), platforms.size());
        const std::string_view name = platforms.substr(0, std::min(platforms.find(':'), end));
        if (name == "xcb") {
            if (IsSet("DISPLAY")) return true;
        } else if (name.substr(0, 7) == "wayland") {
            if (IsSet("WAYLAND_DISPLAY")) return true;
        } else if (!name.empty()) {
            return true;
        }
        platforms.remove_prefix(std::min(end + 1, platforms.size()));
    }
    return false;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (const int status = AnswerInformationOption(argc, argv); status >= 0) return status;
    // Qt would abort without a display, with a hint that does not help.
    if (!DisplayAvailable(argc, argv)) {
        std::fputs(
            "tavrik: no display (X11 or Wayland) is available; tavrik-batch runs every operation "
            "without one\n",
            stderr);
        return 1;
    }
    tavrik::TApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tavrik"));
    // No display name: Qt would append it to every window title.
    QApplication::setApplicationVersion(QString::fromLatin1(kTavrikVersion));
    // The desktop entry's name, so the window is matched with its launcher and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("com.morvantis.Tavrik"));
    // Without a desktop session no theme is named; the usual one still serves its icons.
    if (QIcon::themeName().isEmpty() || QIcon::themeName() == QLatin1String("hicolor")) {
        QIcon::setThemeName(QStringLiteral("Adwaita"));
    }
    // The installed icon; a program run from its build folder shows the About picture.
    QApplication::setWindowIcon(
        QIcon::fromTheme(QStringLiteral("com.morvantis.Tavrik"), QIcon(tavrik::AboutPicture())));

    const tavrik::StartupRequest request = tavrik::ReadStartupArguments(
        app.arguments().mid(1), QDir::currentPath(), tavrik::DefaultModeMasks());
    if (!request.error.isEmpty()) {
        std::fprintf(stderr, "tavrik: %s\n%s", qPrintable(request.error), kUsage);
        return 2;
    }
    for (const QString& name : request.missing) {
        std::fprintf(stderr, "tavrik: %s: no such file or folder\n", qPrintable(name));
    }

    QSplashScreen splash(tavrik::SplashPicture(), Qt::WindowStaysOnTopHint);
    splash.show();
    app.processEvents();

    tavrik::TFormMain window;
    tavrik::ApplyStartupRequest(window, request);
    window.show();
    splash.finish(&window);
    return app.exec();
}
