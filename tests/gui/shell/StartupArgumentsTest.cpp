/*
 * Checks how command-line arguments become a startup request and how that request is applied to a
 * main window. ReadStartupArguments takes the arguments, a base folder and one mask list per mode,
 * and returns the folder to show, the absolute files to open, a mode index (-1 for no change), the
 * names not found and any usage error. The table-driven test checks that parsing against the fixed
 * masks below. The last test then builds an installed layout, reads the masks from its data files,
 * and applies a request to a real window.
 */
#include "shell/StartupArguments.h"

#include <QComboBox>
#include <QDir>
#include <QtTest>
#include <memory>

#include "FakePrompt.h"
#include "TestFiles.h"
#include "engine/Queue.h"
#include "shell/FileListModel.h"
#include "shell/TFormMain.h"
#include "shell/TMVCheckFileList.h"
#include "support/DesktopSandbox.h"

using tavrik::test::TempDir;
using tavrik::test::WriteFile;

namespace {

// The order must match the order of the masks in kMasks, because each enumerator is used as an
// index and compared with the request's mode index.
enum Mode { Images, Audio, Websites, Generic };

// One mask list per mode, in Mode order. Generic's "*" matches every name, so a file no narrower
// list takes, or a set spread over several modes, expects Generic.
const tavrik::ModeMasks kMasks = {QStringLiteral("*.jpg,*.png"), QStringLiteral("*.mp3,*.ogg"),
                                  QStringLiteral("*.htm,*.html"), QStringLiteral("*")};

}  // namespace

class StartupArgumentsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TempDir> site_;
    // With no name this returns the site root with no trailing slash, so it also serves as the
    // base folder passed to the parser.
    QString Site(const QString& name = {}) const {
        return QString::fromStdString(site_->Path()) + (name.isEmpty() ? "" : "/" + name);
    }

private slots:
    void init() {
        site_ = std::make_unique<TempDir>();
        // "sub/inner.htm" also creates the subfolder, and "-dash.html" looks like an option unless
        // it comes after "--".
        for (const char* name : {"a.jpg", "b.png", "page.html", "song.mp3", "notes.txt",
                                 "sub/inner.htm", "-dash.html"}) {
            WriteFile(*site_ / name, "x");
        }
    }
    void cleanup() { site_.reset(); }

    void readsFoldersFilesAndModes_data() {
        QTest::addColumn<QStringList>("args");
        // Besides the "-" marker, "" means the site root itself.
        QTest::addColumn<QString>("folder");  // below the site; "-" for none
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QStringList>("missing");

        QTest::newRow("a folder keeps the mode")
            << QStringList{"sub"} << "sub" << QStringList{} << -1 << QStringList{};
        // Site(".") is the root plus "/.", and cleanPath in the check reduces it to the root.
        QTest::newRow("the working folder")
            << QStringList{"."} << "" << QStringList{} << -1 << QStringList{};
        QTest::newRow("a web page") << QStringList{"page.html"} << "" << QStringList{"page.html"}
                                    << int(Websites) << QStringList{};
        QTest::newRow("pictures of two formats")
            << QStringList{"a.jpg", "b.png"} << "" << QStringList{"a.jpg", "b.png"} << int(Images)
            << QStringList{};
        QTest::newRow("mixed types take Generic")
            << QStringList{"a.jpg", "song.mp3"} << "" << QStringList{"a.jpg", "song.mp3"}
            << int(Generic) << QStringList{};
        QTest::newRow("an unknown type takes Generic")
            << QStringList{"notes.txt"} << "" << QStringList{"notes.txt"} << int(Generic)
            << QStringList{};
        // The folder comes from the first file, "sub/inner.htm", even though "page.html" lies in
        // the root.
        QTest::newRow("the first file's folder wins over a folder")
            << QStringList{"sub", "sub/inner.htm", "page.html"} << "sub"
            << QStringList{"sub/inner.htm", "page.html"} << int(Websites) << QStringList{};
        // Missing names are reported as typed, not as absolute paths, and they do not count toward
        // the chosen mode.
        QTest::newRow("missing names are reported, the rest is opened")
            << QStringList{"gone.html", "song.mp3"} << "" << QStringList{"song.mp3"} << int(Audio)
            << QStringList{"gone.html"};
        QTest::newRow("after -- a name may start with a dash")
            << QStringList{"--", "-dash.html"} << "" << QStringList{"-dash.html"} << int(Websites)
            << QStringList{};
        QTest::newRow("nothing") << QStringList{} << "-" << QStringList{} << -1 << QStringList{};
    }
    void readsFoldersFilesAndModes() {
        QFETCH(QStringList, args);
        QFETCH(QString, folder);
        QFETCH(QStringList, files);
        QFETCH(int, mode);
        QFETCH(QStringList, missing);
        const tavrik::StartupRequest r = tavrik::ReadStartupArguments(args, Site(), kMasks);
        QVERIFY(r.error.isEmpty());
        // A "-" row expects an empty folder. Every other row is cleaned so that "." and "sub"
        // compare equal to what the parser returns.
        QCOMPARE(r.folder, folder == "-" ? QString() : QDir::cleanPath(Site(folder)));
        QStringList expectedFiles;
        // Expected files are absolute paths under the site, in argument order.
        for (const QString& f : files) expectedFiles << Site(f);
        QCOMPARE(r.files, expectedFiles);
        QCOMPARE(r.modeIndex, mode);
        QCOMPARE(r.missing, missing);
    }

    void anUnknownOptionIsAUsageError() {
        // The error names the option as typed, even when a valid file comes before it.
        const auto r = tavrik::ReadStartupArguments({"page.html", "--frobnicate"}, Site(), kMasks);
        QCOMPARE(r.error, QStringLiteral("unknown option --frobnicate"));
    }

    // An installed window opens in the files' mode and folder, its filter read from the shared
    // data, with exactly those files ticked and the first one selected.
    void applyingARequestTicksTheFiles() {
        // Installed: the filter files come from share/tavrik, not from beside the program.
        tavrik::test::DesktopSandbox sandbox(tavrik::test::ProgramLayout::Installed);
        WriteFile(sandbox.DataFile("imagefilters.txt"), "Pictures=*.png,*.jpg\r\n");
        WriteFile(sandbox.DataFile("audiofilters.txt"), "Audio Files=*.mp3,*.ogg\r\n");
        WriteFile(sandbox.DataFile("webfilters.txt"), "Web Pages=*.htm,*.html\r\n");
        WriteFile(sandbox.DataFile("genericfilters.txt"), "All Files=*\r\n");
        // This passes only if DefaultModeMasks read webfilters.txt from the installed data folder.
        QCOMPARE(tavrik::DefaultModeMasks()[Websites], QStringLiteral("*.htm,*.html"));

        tavrik::test::FakePrompt prompt;
        {
            // The window lives in an inner block, so it is destroyed before the prompt and the
            // sandbox it depends on.
            tavrik::TFormMain window(&prompt);
            const auto request = tavrik::ReadStartupArguments({"page.html", "-dash.html"}, Site(),
                                                              tavrik::DefaultModeMasks());
            QVERIFY(!request.error.isEmpty());  // "-dash.html" without "--" is an option

            const auto pages = tavrik::ReadStartupArguments({"--", "page.html", "-dash.html"},
                                                            Site(), tavrik::DefaultModeMasks());
            tavrik::ApplyStartupRequest(window, pages);
            QCOMPARE(window.Modes().Current(), tavrik::FileMode::Websites);
            QCOMPARE(window.CurrentFolder(), Site());
            QCOMPARE(window.FilterBox()->currentText(), QStringLiteral("Web Pages"));
            // The queue holds both files in argument order, the dashed name included.
            QCOMPARE(window.Queue().Files(),
                     (std::vector<std::string>{(*site_ / "page.html"), (*site_ / "-dash.html")}));
            auto* list = window.FileList();
            // The first requested file is the selected row.
            QCOMPARE(list->FileName(), Site("page.html"));
            int ticked = 0;
            for (int row = 0; row < list->Model()->rowCount(); ++row) {
                ticked += list->Model()->IsTicked(row) ? 1 : 0;
            }
            QCOMPARE(ticked, 2);
            // Applying the request must not have asked the user anything.
            QVERIFY(prompt.questions.isEmpty());
        }
    }
};

QTEST_MAIN(StartupArgumentsTest)
#include "StartupArgumentsTest.moc"
