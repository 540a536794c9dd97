#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>

class QWidget;

namespace tavrik {

class IPrompt;

// Opens what Tavrik shows with programs outside it: help pages and files with the desktop's
// default program, web pages in the browsers named in Options.
class DesktopOpener {
public:
    // `prompt` says what could not be opened, over `window`; `currentWebPage` gives the page
    // open in the web editor (empty when none is).
    DesktopOpener(IPrompt* prompt, QWidget* window, std::function<QString()> currentWebPage);

    // Writes the help page of a topic ("removetag", "contents") and opens it.
    void ShowHelp(const QString& topic);
    // Opens the web editor's page in browser 1 or 2 of Options, else in the default browser.
    void ViewInBrowser(int which);
    // Opens a page or file with the desktop's default program; says so in a message box when
    // nothing could open it.
    void OpenWithDesktop(const QString& path);
    // Opens a file with the desktop's default program, saying nothing when that fails (the
    // audio page's Play).
    void OpenQuietly(const QString& path);

    // Where pages and files are opened with the desktop's default program
    // (QDesktopServices::openUrl unless replaced); false when nothing could open it.
    void SetUrlOpener(std::function<bool(const QUrl&)> opener) { urlOpener_ = std::move(opener); }
    // How a browser is started with a file (QProcess::startDetached unless replaced).
    void SetProgramStarter(std::function<bool(const QString&, const QStringList&)> starter) {
        programStarter_ = std::move(starter);
    }

private:
    IPrompt* prompt_;
    QWidget* window_;
    std::function<QString()> currentWebPage_;
    std::function<bool(const QUrl&)> urlOpener_;
    std::function<bool(const QString&, const QStringList&)> programStarter_;
};

}  // namespace tavrik
