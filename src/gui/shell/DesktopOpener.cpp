/*
 * Opens help pages, files and web pages with programs outside the application, and reports
 * failures through the prompt over the main window. Opening goes through two replaceable
 * functions, one for the desktop's default program and one for starting a named browser; the
 * constructor sets them to QDesktopServices::openUrl and QProcess::startDetached.
 */
#include "shell/DesktopOpener.h"

#include <QDesktopServices>
#include <QProcess>

#include "editors/HelpPage.h"
#include "shell/GuiContext.h"
#include "shell/Settings.h"

namespace tavrik {

DesktopOpener::DesktopOpener(IPrompt* prompt, QWidget* window,
                             std::function<QString()> currentWebPage)
    : prompt_(prompt),
      window_(window),
      currentWebPage_(std::move(currentWebPage)),
      urlOpener_([](const QUrl& url) { return QDesktopServices::openUrl(url); }),
      programStarter_([](const QString& program, const QStringList& args) {
          return QProcess::startDetached(program, args);
      }) {}

void DesktopOpener::ShowHelp(const QString& topic) {
    // Any std::exception thrown while the topic's page is written is shown as an error message
    // instead of escaping the call.
    try {
        const std::string page = ShowHelpTopic(HelpFolder(), topic.toStdString());
        OpenWithDesktop(QString::fromStdString(page));
    } catch (const std::exception& e) {
        prompt_->ShowError(window_, QString::fromStdString(e.what()));
    }
}

void DesktopOpener::OpenWithDesktop(const QString& path) {
    // The local path is turned into a file URL, so the desktop picks the program by file type.
    if (urlOpener_(QUrl::fromLocalFile(path))) return;
    prompt_->ShowError(window_, QStringLiteral("No program could be found to open %1.\n\nName a "
                                               "browser on the General page of Options.")
                                    .arg(path));
}

void DesktopOpener::OpenQuietly(const QString& path) {
    urlOpener_(QUrl::fromLocalFile(path));
}

void DesktopOpener::ViewInBrowser(int which) {
    const QString page = currentWebPage_ ? currentWebPage_() : QString();
    if (page.isEmpty()) {
        prompt_->ShowInfo(window_, QStringLiteral("Open a web page in the web editor first."));
        return;
    }
    // Any `which` other than 1 reads BROWSER2. When a browser is named, it is started detached
    // with the page path as its only argument.
    const QString browser =
        QString::fromStdString(ReadSetting("OPTIONS", which == 1 ? "BROWSER1" : "BROWSER2"));
    // Without a browser of its own the page goes to the desktop's default browser.
    if (browser.isEmpty()) {
        OpenWithDesktop(page);
        return;
    }
    if (!programStarter_(browser, {page})) {
        prompt_->ShowError(window_, QStringLiteral("Cannot start the browser %1").arg(browser));
    }
}

}  // namespace tavrik
