// Opening the web editor's page in a browser: the browser named in Options for the key asked,
// else the desktop's default, and a message naming what could not be opened.
#include <QDir>
#include <QTest>
#include <QWidget>

#include "FakePrompt.h"
#include "TestFiles.h"
#include "shell/DesktopOpener.h"
#include "shell/Settings.h"

using tavrik::DesktopOpener;
using tavrik::test::FakePrompt;
using tavrik::test::ScopedEnv;
using tavrik::test::TempDir;

class DesktopOpenerTest : public QObject {
    Q_OBJECT

private slots:
    // Each row gives the open page, the BROWSER1 and BROWSER2 settings, the browser key asked for,
    // whether the fake opener or starter reports success, and the expected calls and message. An
    // empty setting for the asked key falls back to the desktop's default. The other key's browser
    // is never used, as the "only the other browser named" row shows: /opt/one is set, but key 2
    // still opens the page through the default.
    void viewInBrowserOpensThePageWithTheRightProgram_data() {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("browser1");
        QTest::addColumn<QString>("browser2");
        QTest::addColumn<int>("which");
        QTest::addColumn<bool>("works");  // the opener or starter succeeds
        QTest::addColumn<QStringList>("opened");
        QTest::addColumn<QStringList>("started");
        QTest::addColumn<QString>("message");
        const QString page = QStringLiteral("/site/index.html");
        const QString noProgram = QStringLiteral(
            "No program could be found to open /site/index.html.\n\nName a browser "
            "on the General page of Options.");
        // With no page open, neither the opener nor the starter is called, and the only output is
        // the info asking for a page first.
        QTest::newRow("no page open") << QString() << ""
                                      << "" << 1 << true << QStringList() << QStringList()
                                      << "Open a web page in the web editor first.";
        QTest::newRow("no browser named")
            << page << ""
            << "" << 1 << true << QStringList{page} << QStringList() << "";
        // Both settings are empty and the default opener fails, so the error names the page and
        // points to Options.
        QTest::newRow("default cannot open")
            << page << ""
            << "" << 2 << false << QStringList{page} << QStringList() << noProgram;
        QTest::newRow("browser 1")
            << page << "/opt/one"
            << "/opt/two" << 1 << true << QStringList() << QStringList{"/opt/one " + page} << "";
        QTest::newRow("browser 2")
            << page << "/opt/one"
            << "/opt/two" << 2 << true << QStringList() << QStringList{"/opt/two " + page} << "";
        QTest::newRow("only the other browser named")
            << page << "/opt/one"
            << "" << 2 << true << QStringList{page} << QStringList() << "";
        // A named browser that fails to start gets its own error naming the program, and there is
        // no fallback to the default opener.
        QTest::newRow("browser does not start")
            << page << ""
            << "/opt/two" << 2 << false << QStringList() << QStringList{"/opt/two " + page}
            << "Cannot start the browser /opt/two";
    }
    void viewInBrowserOpensThePageWithTheRightProgram() {
        QFETCH(QString, page);
        QFETCH(QString, browser1);
        QFETCH(QString, browser2);
        QFETCH(int, which);
        QFETCH(bool, works);
        QFETCH(QStringList, opened);
        QFETCH(QStringList, started);
        QFETCH(QString, message);
        // XDG_CONFIG_HOME is pointed at a temporary folder so WriteSetting stores BROWSER1 and
        // BROWSER2 there for this row. The config folder is created first so the writes have
        // somewhere to land.
        TempDir home;
        ScopedEnv config("XDG_CONFIG_HOME", home / "config");
        QDir().mkpath(QString::fromStdString(home / "config"));
        tavrik::WriteSetting("OPTIONS", "BROWSER1", browser1.toStdString());
        tavrik::WriteSetting("OPTIONS", "BROWSER2", browser2.toStdString());

        FakePrompt prompt;
        QWidget window;
        // The page callback captures the row's page by reference, so the opener reads it only when
        // ViewInBrowser asks.
        DesktopOpener opener(&prompt, &window, [&] { return page; });
        QStringList wasOpened, wasStarted;
        // Both fakes record their call instead of launching anything, and both return the row's
        // "works" flag. That one flag decides whether the default-opener path or the named-browser
        // path fails.
        opener.SetUrlOpener([&](const QUrl& url) {
            wasOpened << url.toLocalFile();
            return works;
        });
        opener.SetProgramStarter([&](const QString& program, const QStringList& args) {
            // A call is recorded as the program and its arguments joined by spaces, so "/opt/two
            // /site/index.html" means /opt/two was started with the page.
            wasStarted << program + ' ' + args.join(' ');
            return works;
        });
        opener.ViewInBrowser(which);
        QCOMPARE(wasOpened, opened);
        QCOMPARE(wasStarted, started);
        // Errors come before infos, joined by '|'. An empty expected message therefore means
        // nothing at all was shown, and a second message would break the match.
        QCOMPARE((prompt.errors + prompt.infos).join('|'), message);
    }
};

QTEST_MAIN(DesktopOpenerTest)
#include "DesktopOpenerTest.moc"
