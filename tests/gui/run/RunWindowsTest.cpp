// The Preview button of the operation dialogs and the windows of the run: what a dry run would
// do to one file, shown without touching it, and the report of a run with failed or skipped
// files.
#include <sys/stat.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTest>
#include <QTextBlock>
#include <QTreeWidget>
#include <memory>
#include <string>

#include "../shell/FakePrompt.h"
#include "Operations.h"
#include "TestFiles.h"
#include "base/DiffRows.h"
#include "base/UnifiedDiff.h"
#include "common/TOperationDialog.h"
#include "engine/OperationTable.h"
#include "engine/Queue.h"
#include "engine/RunReport.h"
#include "files/TFormChangeFileExtensions.h"
#include "html/TFormMetaTags.h"
#include "html/TFormRemoveTag.h"
#include "image/TFormImageResize.h"
#include "imaging/Codecs.h"
#include "run/DiffSideBySide.h"
#include "run/PictureAfter.h"
#include "run/TFormPreview.h"
#include "run/TFormRunReport.h"
#include "shell/OperationDialogs.h"
#include "support/DesktopSandbox.h"

using namespace tavrik;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;

namespace {

// A file's bytes, time and inode: a preview must leave all three as they were.
struct FileState {
    std::string bytes;
    timespec modified{};
    ino_t inode = 0;
    bool operator==(const FileState& o) const {
        return bytes == o.bytes && modified.tv_sec == o.modified.tv_sec &&
               modified.tv_nsec == o.modified.tv_nsec && inode == o.inode;
    }
};

FileState StateOf(const std::string& path) {
    FileState s;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return s;
    s.bytes = ReadFile(path);
    s.modified = st.st_mtim;
    s.inode = st.st_ino;
    return s;
}

// A main window's context over a real queue; a run would only be recorded, and none may happen.
// The dialogs read their settings and lists from the sandbox.
struct Fixture {
    test::DesktopSandbox sandbox;
    test::FakePrompt prompt;
    TQueue queue;
    QString selected;
    int runs = 0;
    GuiContext context;
    QWidget window;

    Fixture() {
        context.queue = &queue;
        context.prompt = &prompt;
        context.runOperation = [this](const Operation&, const std::string&) { ++runs; };
        context.selectedFile = [this] { return selected; };
    }
    std::string Path(const char* name) const { return sandbox.files / name; }
};

TFormPreview* ClickPreview(TOperationDialog& dialog) {
    dialog.show();
    dialog.ButtonPreview()->click();
    return dialog.findChild<TFormPreview*>();
}

}  // namespace

class RunWindowsTest : public QObject {
    Q_OBJECT
private slots:
    // The page as it would be written, beside the page as it is; the file stays as it was.
    void previewOfAPageShowsTheChangedLineOnBothSidesAndTouchesNothing() {
        Fixture f;
        const std::string page = f.Path("page.htm");
        WriteFile(page, "<html>\r\n<p>one</p>\r\n<p><font>two</font></p>\r\n<p>three</p>\r\n");
        f.queue.Add(page);
        const FileState before = StateOf(page);
        TFormRemoveTag dialog(f.context, &f.window);
        dialog.show();
        dialog.ComboTag()->setEditText(QStringLiteral("font"));
        TFormPreview* preview = ClickPreview(dialog);
        QVERIFY(preview);
        QVERIFY(preview->isVisible());
        QVERIFY(dialog.isVisible());  // the dialog stays open with its values
        QVERIFY(preview->Diff());
        const QString left = preview->Diff()->Before()->toPlainText();
        const QString right = preview->Diff()->After()->toPlainText();
        QVERIFY(left.contains(QStringLiteral("<p><font>two</font></p>")));
        QVERIFY(right.contains(QStringLiteral("<p>two</p>")));
        QVERIFY(!right.contains(QStringLiteral("<font>")));
        // The changed line is marked on each side; its neighbours are not.
        QCOMPARE(preview->Diff()->Before()->extraSelections().size(), 1);
        QCOMPARE(preview->Diff()->After()->extraSelections().size(), 1);
        QCOMPARE(preview->Diff()->After()->extraSelections()[0].cursor.block().text().trimmed(),
                 QStringLiteral("3  <p>two</p>"));
        QCOMPARE(f.runs, 0);
        QVERIFY(StateOf(page) == before);
        QVERIFY(f.prompt.errors.isEmpty());
        // Escape closes the preview and leaves the dialog.
        QTest::keyClick(preview, Qt::Key_Escape);
        QTRY_VERIFY(!dialog.findChild<TFormPreview*>());
        QVERIFY(dialog.isVisible());
    }

    // Row beside row: scrolling either pane scrolls the other, down and across.
    void bothPanesScrollTogether() {
        std::string before, after;
        for (int i = 0; i < 80; ++i) {
            before += "line " + std::to_string(i) + std::string(200, 'x') + "\n";
            after += (i % 2 ? "LINE " : "line ") + std::to_string(i) + std::string(200, 'y') + "\n";
        }
        DiffSideBySide view(DiffRowsOf(UnifiedDiff("p", before, after)), nullptr);
        view.resize(400, 200);
        view.show();
        QApplication::processEvents();
        for (auto bar :
             {&QPlainTextEdit::verticalScrollBar, &QPlainTextEdit::horizontalScrollBar}) {
            QScrollBar* left = (view.Before()->*bar)();
            QScrollBar* right = (view.After()->*bar)();
            QVERIFY(left->maximum() > 5);
            left->setValue(5);
            QCOMPARE(right->value(), 5);
            right->setValue(2);
            QCOMPARE(left->value(), 2);
        }
    }

    // The selected file is previewed, else the first ticked one; with neither, the user is told.
    void previewTakesTheSelectedFileElseTheFirstQueued_data() {
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("shown");
        QTest::newRow("selected") << "b.txt"
                                  << "b.txt";
        QTest::newRow("none selected") << ""
                                       << "a.txt";
        QTest::newRow("nothing at all") << ""
                                        << "";
    }
    void previewTakesTheSelectedFileElseTheFirstQueued() {
        QFETCH(QString, selected);
        QFETCH(QString, shown);
        Fixture f;
        for (const char* n : {"a.txt", "b.txt"}) WriteFile(f.Path(n), n);
        if (!shown.isEmpty()) f.queue.Add(f.Path("a.txt"));
        if (!selected.isEmpty()) f.selected = QString::fromStdString(f.Path("b.txt"));
        TFormChangeFileExtensions dialog(f.context, &f.window);
        dialog.show();
        dialog.EditTarget()->setText(QStringLiteral("md"));
        TFormPreview* preview = ClickPreview(dialog);
        if (shown.isEmpty()) {
            QVERIFY(!preview);
            QCOMPARE(f.prompt.infos.size(), 1);
            return;
        }
        QVERIFY(preview);
        const QString stem = shown.chopped(4);
        auto* before = preview->findChild<QLineEdit*>(QStringLiteral("PreviewNameBefore"));
        auto* after = preview->findChild<QLineEdit*>(QStringLiteral("PreviewNameAfter"));
        QVERIFY(before && after);
        QVERIFY(before->text().endsWith('/' + stem + ".txt"));
        QVERIFY(after->text().endsWith('/' + stem + ".md"));
        // Nothing was renamed.
        for (const char* n : {"a.txt", "b.txt"}) QVERIFY(test::Exists(f.Path(n)));
        QVERIFY(!test::Exists(f.Path("a.md")) && !test::Exists(f.Path("b.md")));
        QCOMPARE(f.runs, 0);
    }

    // A block the operation refuses is named as OK names it, and no window opens.
    void aRefusedBlockShowsTheMessageAndNoWindow() {
        Fixture f;
        WriteFile(f.Path("a.txt"), "a");
        f.queue.Add(f.Path("a.txt"));
        TFormChangeFileExtensions dialog(f.context, &f.window);
        dialog.show();
        dialog.EditTarget()->clear();
        QVERIFY(!ClickPreview(dialog));
        QCOMPARE(f.prompt.errors.size(), 1);
        dialog.ButtonOK()->click();
        QCOMPARE(f.prompt.errors.size(), 2);
        QCOMPARE(f.prompt.errors[1], f.prompt.errors[0]);
        QVERIFY(dialog.isVisible());
        QCOMPARE(f.runs, 0);
    }

    // A dialog whose OK would run nothing (no meta tag listed) says so instead of a dead button.
    void aDialogWithNothingToRunSaysSo() {
        Fixture f;
        WriteFile(f.Path("a.htm"), "<html>");
        f.queue.Add(f.Path("a.htm"));
        TFormMetaTags dialog(f.context, &f.window);
        dialog.show();
        QVERIFY(!ClickPreview(dialog));
        QCOMPARE(f.prompt.infos, QStringList{"There is nothing to preview."});
        QVERIFY(f.prompt.errors.isEmpty());
        QVERIFY(dialog.isVisible());
    }

    // A picture operation previews through the dialog's own run: the picture is shown, the dry
    // run's words beside it (or why it cannot be previewed), and the file is not touched.
    void previewOfAPictureOperationTouchesNoFile() {
        Fixture f;
        const std::string photo = f.Path("photo.png");
        Image image(40, 30, PixelKind::Rgb8);
        SaveImage(image, photo);
        f.queue.Add(photo);
        const FileState before = StateOf(photo);
        TFormImageResize dialog(f.context, &f.window);
        dialog.show();
        dialog.EditWidth()->setText(QStringLiteral("20"));
        dialog.EditHeight()->setText(QStringLiteral("15"));
        TFormPreview* preview = ClickPreview(dialog);
        QVERIFY(preview);
        QVERIFY(preview->findChild<QLabel*>(QStringLiteral("PreviewPicture")));
        const QString text = preview->ShownText();
        QVERIFY2(text.contains(QStringLiteral("cannot be previewed")) ||
                     text.contains(QStringLiteral("20x15")),
                 qPrintable(text));
        QCOMPARE(f.runs, 0);
        QVERIFY(StateOf(photo) == before);
    }

    // Each kind of dry run result in its own view: a picture's and a tag's text as the dry run
    // words it, a refusal as its reason.
    void previewWindowShowsEachKindOfResult_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("pass");
        QTest::addColumn<QString>("preview");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("view");   // object name of the view that shows it
        QTest::addColumn<QString>("shown");  // a text the window shows
        const int audio = int(FileMode::Audio), images = int(FileMode::Images);
        const int file = int(PassKind::File), text = int(PassKind::Text);
        QTest::newRow("tag fields")
            << audio << file << "ARTIST: \"Old Band\" -> \"New Band\"\nYEAR: \"\" -> \"1999\"\n"
            << ""
            << "PreviewFields"
            << "New Band";
        QTest::newRow("tag fields added and dropped")
            << audio << file
            << "/p/a.ogg:\n  ARTIST: (none) -> \"New Band\"\n  GENRE: \"Jazz\" -> (removed)\n"
            << ""
            << "PreviewFields"
            << "(removed)";
        QTest::newRow("picture sizes")
            << images << file << "/p/a.png: 40x30 PNG -> /p/a.png 20x15 PNG"
            << ""
            << "PreviewText"
            << "20x15 PNG";
        QTest::newRow("line ends only")
            << int(FileMode::Websites) << text << "/p/a.htm: only the line ends change\n"
            << ""
            << "PreviewText"
            << "only the line ends change";
        QTest::newRow("refused") << audio << file << "" << kCannotPreview << "PreviewError"
                                 << kCannotPreview;
        QTest::newRow("nothing to change") << int(FileMode::Websites) << text << ""
                                           << ""
                                           << "PreviewMessage"
                                           << "unchanged";
    }
    void previewWindowShowsEachKindOfResult() {
        QFETCH(int, mode);
        QFETCH(int, pass);
        QFETCH(QString, preview);
        QFETCH(QString, error);
        QFETCH(QString, view);
        QFETCH(QString, shown);
        Operation op;
        op.title = "Some Operation";
        op.mode = FileMode(mode);
        op.pass = PassKind(pass);
        PreviewResult result;
        result.outcome.path = "/p/a";
        result.outcome.status = preview.isEmpty() ? FileStatus::Unchanged : FileStatus::Changed;
        result.outcome.preview = preview.toStdString();
        result.error = error.toStdString();
        TFormPreview window(op, result, nullptr);
        QVERIFY(window.findChild<QWidget*>(view));
        QVERIFY2(window.ShownText().contains(shown), qPrintable(window.ShownText()));
        QVERIFY(!window.Diff());
    }

    // The picture after is computed on a private copy, and only for operations that rewrite
    // their own file: the user's picture and its folder stay as they were.
    void thePictureAfterIsMadeOnACopy_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("lines");
        QTest::addColumn<QSize>("size");  // invalid: no picture after
        QTest::newRow("rotation") << "rotate-90-cw"
                                  << "" << QSize(30, 40);
        QTest::newRow("resize") << "resize"
                                << "WIDTH=20\r\nHEIGHT=15\r\n"
                                << QSize(20, 15);
        QTest::newRow("conversion writes elsewhere") << "convert-image-format"
                                                     << "FORMAT=BMP\r\nTARGET_TYPE=COPY\r\n"
                                                     << QSize();
    }
    void thePictureAfterIsMadeOnACopy() {
        QFETCH(QString, command);
        QFETCH(QString, lines);
        QFETCH(QSize, size);
        TempDir dir;
        const std::string photo = dir / "photo.png";
        SaveImage(Image(40, 30, PixelKind::Rgb8), photo);
        const FileState before = StateOf(photo);
        const Operation* op = Operations().Find(command.toStdString());
        QVERIFY(op);
        const QImage after = PictureAfterOnCopy(*op, BuildBlock(*op, lines.toStdString()), photo);
        QCOMPARE(after.size(), size.isValid() ? size : QSize(0, 0));
        QVERIFY(StateOf(photo) == before);
        QCOMPARE(QDir(QString::fromStdString(dir.Path())).entryList(QDir::Files),
                 QStringList{"photo.png"});
    }

    // Every operation dialog has Preview, with an access key no other control of it uses.
    void everyDialogHasPreviewWithAKeyOfItsOwn() {
        Fixture f;
        OperationDialogs dialogs(f.context, &f.window);
        const QList<TOperationDialog*> made = f.window.findChildren<TOperationDialog*>();
        QVERIFY(!made.isEmpty());
        for (TOperationDialog* dialog : made) {
            QPushButton* preview = dialog->ButtonPreview();
            QVERIFY2(preview, dialog->Command().c_str());
            const QString caption = preview->text();
            const int amp = caption.indexOf('&');
            QVERIFY2(amp >= 0, qPrintable(caption));
            const QChar key = caption[amp + 1].toLower();
            for (const QAbstractButton* other : dialog->findChildren<QAbstractButton*>()) {
                if (other == preview) continue;
                const QString text = other->text();
                const int at = text.indexOf('&');
                const bool clash = at >= 0 && at + 1 < text.size() && text[at + 1] != '&' &&
                                   text[at + 1].toLower() == key;
                QVERIFY2(!clash, qPrintable(QString::fromStdString(dialog->Command()) + ": " +
                                            caption + " / " + text));
            }
            for (const QLabel* label : dialog->findChildren<QLabel*>()) {
                const QString text = label->text();
                const int at = text.indexOf('&');
                const bool clash = at >= 0 && at + 1 < text.size() && text[at + 1] != '&' &&
                                   text[at + 1].toLower() == key;
                QVERIFY2(!clash, qPrintable(QString::fromStdString(dialog->Command()) + ": " +
                                            caption + " / " + text));
            }
        }
    }

    // The report lists every file with its status and reason, copies them as text, and saves
    // the document tavrik-batch --report writes.
    void reportListsEveryFileCopiesAndSavesTheBatchDocument() {
        TempDir dir;
        const Operation* op = Operations().Find("find-replace");
        QVERIFY(op);
        std::map<int, FileOutcome> reported;
        FileOutcome changed{dir / "a.htm", "", FileStatus::Changed, "", 10, 12, ""};
        FileOutcome failed{
            dir / "b.htm", "", FileStatus::Failed, "Cannot create file b.htm", 10, -1, ""};
        reported[0] = changed;
        reported[1] = failed;
        const std::vector<std::string> files = {dir / "a.htm", dir / "b.htm", dir / "c \"q\".htm"};
        const RunReport report = ReportOfRun(*op, "2026-12-12T20:00:00Z", files, reported);
        QVERIFY(TFormRunReport::Wanted(report, false));
        TFormRunReport window(report, false, nullptr);
        QCOMPARE(window.List()->topLevelItemCount(), 3);
        const QStringList statuses = {window.List()->topLevelItem(0)->text(1),
                                      window.List()->topLevelItem(1)->text(1),
                                      window.List()->topLevelItem(2)->text(1)};
        QCOMPARE(statuses, (QStringList{"changed", "failed", "skipped"}));
        QCOMPARE(window.List()->topLevelItem(1)->text(2),
                 QStringLiteral("Cannot create file b.htm"));
        QCOMPARE(window.List()->topLevelItem(2)->text(2), QStringLiteral("not reached"));
        QVERIFY(window.Summary().contains(
            QStringLiteral("1 changed, 0 unchanged, 1 failed, 1 skipped")));

        window.ButtonCopy()->click();
        const QString copied = QApplication::clipboard()->text();
        QCOMPARE(copied.count('\n'), 3);
        QVERIFY(copied.contains(QString::fromStdString(dir / "b.htm") +
                                "\tfailed\tCannot create file b.htm\n"));

        const std::string saved = dir / "report.json";
        window.SetPathAsker([&] { return QString::fromStdString(saved); });
        window.ButtonSave()->click();
        QCOMPARE(ReadFile(saved), ReportJson(report));
        QVERIFY(ReadFile(saved).find("\"status\": \"failed\", \"reason\": \"Cannot create file "
                                     "b.htm\", \"bytes_before\": 10, \"bytes_after\": null") !=
                std::string::npos);
        // A report that cannot be written says so in the window.
        QVERIFY(!window.SaveJson(QString::fromStdString(dir / "no-such-folder/r.json")));
        QVERIFY(window.Summary().contains(QStringLiteral("not written")));
    }

    void aRunWhereEveryFileWentWellGetsNoReport() {
        RunReport report{"remove-tag", "t", {}};
        report.files.push_back({"/a", "", FileStatus::Changed, "", 1, 1, ""});
        report.files.push_back({"/b", "", FileStatus::Unchanged, "", 1, 1, ""});
        QVERIFY(!TFormRunReport::Wanted(report, false));
        QVERIFY(TFormRunReport::Wanted(report, true));  // cancelled
    }
};

QTEST_MAIN(RunWindowsTest)
#include "RunWindowsTest.moc"
