// Draws the program's own pictures, and takes the README screenshot.
//   tavrik_pictures DATA_FOLDER          writes splash.png, about.png and icons/*.png
//   tavrik_pictures --screenshot FILE [MODE]  the main window over a small site, in Websites
//                                             mode unless another mode letter is given
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QThread>
#include <QFileInfo>
#include <QIcon>
#include <QTabWidget>
#include <QTimer>
#include <cstdio>

#include "TestFiles.h"
#include "platform/ProgramFolder.h"
#include "shell/AppPictures.h"
#include "shell/FileListModel.h"
#include "shell/Settings.h"
#include "shell/TFormMain.h"
#include "shell/TMVCheckFileList.h"

namespace {

// Writes the splash and about pictures and one 24-pixel fallback icon per name into the folder,
// making its icons subfolder first. It returns 0 only when every save succeeded, else 1. Once a
// save has failed, the && keeps the later icons from being drawn or saved at all.
int WritePictures(const QString& folder) {
    QDir().mkpath(folder + "/icons");
    bool ok = tavrik::DrawSplashPicture().save(folder + "/splash.png") &&
              tavrik::DrawAboutPicture().save(folder + "/about.png");
    for (const QString& name : tavrik::FallbackIconNames()) {
        ok = ok && tavrik::DrawFallbackIcon(name, 24).save(folder + "/icons/" + name + ".png");
    }
    return ok ? 0 : 1;
}

// Builds a temporary config home and a six-page site, stores the mode letter and the site folder
// in the settings, then opens the main window. It ticks every page except contact.html and
// links.htm, selects index.html and saves a grab of the window to the file. It returns 0 if that
// save works, else 1.
int TakeScreenshot(const QString& file, const QString& mode) {
    tavrik::test::TempDir home, site;
    tavrik::test::ScopedEnv config("XDG_CONFIG_HOME", home.Path());
    // The same CRLF-lined page is written under all six names, so only the names differ in the
    // file list.
    const char* page =
        "<!DOCTYPE html>\r\n<html>\r\n<head>\r\n  <title>Harbour Walks</title>\r\n"
        "  <link rel=\"stylesheet\" href=\"style/site.css\">\r\n</head>\r\n"
        "<body bgcolor=\"#ffffff\">\r\n  <!-- navigation -->\r\n  <h1>Harbour Walks</h1>\r\n"
        "  <p>Three short walks along the old harbour &amp; the lighthouse.</p>\r\n"
        "  <img src=\"img/lighthouse.jpg\" alt=\"Lighthouse\">\r\n"
        "  <ul>\r\n    <li><a href=\"north.html\">North pier</a></li>\r\n"
        "    <li><a href=\"south.html\">South beach</a></li>\r\n  </ul>\r\n"
        "</body>\r\n</html>\r\n";
    for (const char* name :
         {"index.html", "north.html", "south.html", "contact.html", "gallery.html", "links.htm"}) {
        tavrik::test::WriteFile(site / ("harbour/" + std::string(name)), page);
    }
    // These settings are written before the window is created, so the window comes up in this mode
    // on this folder.
    tavrik::WriteSetting("GENERAL", "FILEMODE", mode.toStdString());
    tavrik::WriteSetting("GENERAL", "LASTFOLDER", site / "harbour");
    // The filter files and help pages the build places beside the programs.
    tavrik::SetProgramFolder(TAVRIK_OUT_DIR);
    tavrik::TFormMain window;
    window.show();
    auto* list = window.FileList();
    auto* model = list->Model();
    // Each row's first-column text is compared by name, so the ticks do not depend on the order in
    // which the list sorts the six pages.
    for (int r = 0; r < model->rowCount(); ++r) {
        const QString name = model->index(r, 0).data().toString();
        if (name != "contact.html" && name != "links.htm") {
            model->setData(model->index(r, 0), Qt::Checked, Qt::CheckStateRole);
        }
        if (name == "index.html") list->SelectRow(r);
    }
    // The folder tree reads folders in the background; give it time to settle.
    QElapsedTimer settle;
    settle.start();
    // Runs events in slices of at most 50 ms with 20 ms sleeps for two seconds of wall time, so
    // background results are painted before the grab.
    while (settle.elapsed() < 2000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(20);
    }
    return window.grab().save(file) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (QIcon::themeName().isEmpty() || QIcon::themeName() == QLatin1String("hicolor")) {
        QIcon::setThemeName(QStringLiteral("Adwaita"));
    }
    const QStringList args = app.arguments();
    // The mode letter defaults to W when no fourth argument is given. Exactly one argument means a
    // data folder; anything else prints the usage and returns 2.
    if (args.size() >= 3 && args[1] == "--screenshot") {
        return TakeScreenshot(args[2], args.value(3, QStringLiteral("W")));
    }
    if (args.size() == 2) return WritePictures(args[1]);
    std::fprintf(stderr, "usage: tavrik_pictures DATA_FOLDER | --screenshot FILE [I|A|W|G]\n");
    return 2;
}
