// slideshow.exe: plays the standalone slide show in its own folder (or in the folder given
// with --folder). With --print it writes what it would play to standard output and exits
// without opening a window (so it also works without a display); with --snapshot FILE it draws
// the first picture in a 640x480 window into FILE (PNG) and exits.
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QTextStream>
#include <cstring>
#include <memory>

#include "SlideShowWindow.h"
#include "ViewerShow.h"

int main(int argc, char* argv[]) {
    bool print = false;
    QString folderArgument, snapshot;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--print") == 0) {
            print = true;
        } else if (std::strcmp(argv[i], "--snapshot") == 0 && i + 1 < argc) {
            snapshot = QString::fromLocal8Bit(argv[++i]);
        } else if (std::strcmp(argv[i], "--folder") == 0 && i + 1 < argc) {
            folderArgument = QString::fromLocal8Bit(argv[++i]);
        } else {
            QTextStream(stderr)
                << "usage: slideshow.exe [--folder DIR] [--print | --snapshot FILE]\n";
            return 2;
        }
    }
    // Only the window needs a display.
    std::unique_ptr<QCoreApplication> app(print ? new QCoreApplication(argc, argv)
                                                : new QApplication(argc, argv));
    const QString folder = folderArgument.isEmpty() ? QCoreApplication::applicationDirPath()
                                                    : QDir(folderArgument).absolutePath();
    const tavrik::viewer::ViewerShow show = tavrik::viewer::LoadViewerShow(folder);
    if (print) {
        QTextStream out(stdout);
        out << "title: " << show.title << '\n'
            << "autoadvance: " << (show.autoAdvance ? 1 : 0) << '\n'
            << "seconds: " << show.seconds << '\n';
        for (const QString& p : show.pictures) {
            out << "picture: " << QDir(folder).relativeFilePath(p) << '\n';
        }
        return 0;
    }
    tavrik::viewer::SlideShowWindow window(show);
    if (!snapshot.isEmpty()) {
        window.resize(640, 480);
        return window.grab().save(snapshot, "PNG") ? 0 : 1;
    }
    window.resize(960, 720);
    window.showMaximized();
    return QCoreApplication::exec();
}
