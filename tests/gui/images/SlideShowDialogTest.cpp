// The Make Slideshow dialog with its two option dialogs: the values shown, the block OK builds,
// shows written over real pictures in the order of the thumbnails, the refused target, and the
// question before files already in the target folder are replaced.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>
#include <functional>

#include "ImagesTestSupport.h"
#include "image/TFormMakeWebSlideshow.h"
#include "image/TFormStandaloneSlideshowOptions.h"
#include "image/TFormWebSlideShowOptions.h"
#include "image/TThumbnailView.h"
#include "shell/MessagePrompt.h"

using namespace tavrik;
using namespace tavrik::test;

namespace {

// The files a show needs beside the program: the navigation images and the viewer.
void WriteProgramFiles(const Bench& bench) {
    // The navigation pictures are 4x4 grey PNGs under navpics; the website test later checks only
    // that navpics/last.png was copied into the show folder.
    const QString program = QString::fromStdString(bench.sandbox.program.Path());
    QDir().mkpath(program + "/navpics");
    for (const char* nav : {"index", "first", "previous", "next", "last"}) {
        QImage image(4, 4, QImage::Format_RGB32);
        image.fill(Qt::gray);
        image.save(program + QString("/navpics/%1.png").arg(nav));
    }
    // The viewer holds just the bytes "viewer", so standaloneWritesTheListAndSettings can compare
    // the copy in the target byte for byte.
    QFile viewer(program + "/slideshow.exe");
    viewer.open(QIODevice::WriteOnly);
    viewer.write("viewer");
}

// Press, a short move 3 pixels off the press point, then the move to the target and the release,
// so the view sees motion away from the press before it reaches the drop point.
void Drag(QWidget* widget, QPoint from, QPoint to) {
    QTest::mousePress(widget, Qt::LeftButton, {}, from);
    QTest::mouseMove(widget, from + QPoint(3, 3));
    QTest::mouseMove(widget, to);
    QTest::mouseRelease(widget, Qt::LeftButton, {}, to);
}

// Mnemonic ampersands are stripped before comparing, so a button labelled "&OK" matches as well as
// "OK"; every matching button is clicked.
void ClickOK(QDialog* dialog) {
    for (auto* b : dialog->findChildren<QPushButton*>()) {
        if (b->text().remove('&') == "OK") b->click();
    }
}

// Keeps only the file names, comma-joined, so the order of pictures can be compared without the
// sandbox's temporary paths; for example a list of .../c.gif, .../a.jpg gives "c.gif,a.jpg".
QString Names(const QStringList& paths) {
    QStringList names;
    for (const QString& p : paths) names << QFileInfo(p).fileName();
    return names.join(',');
}

}  // namespace

// Each slot builds its own Bench, so no files, queue entries or prompt records carry over from one
// test to the next.
class SlideShowDialogTest : public QObject {
    Q_OBJECT

private slots:
    void showsTheQueuedPicturesAndResetsButKeepsTheKind();
    void buildsTheBlockOfEachKind_data();
    void buildsTheBlockOfEachKind();
    void optionDialogsStoreOnOKOnly();
    void websiteWithIndexFollowsTheDraggedOrder();
    void standaloneWritesTheListAndSettings();
    void aTargetHoldingThePicturesIsRefusedAndTheDialogStays();
    void filesInTheTargetAreReplacedOnlyAfterYes_data();
    void filesInTheTargetAreReplacedOnlyAfterYes();
    void theRealQuestionHasNoAsItsDefault();
};

void SlideShowDialogTest::showsTheQueuedPicturesAndResetsButKeepsTheKind() {
    Bench bench;
    const QString b = bench.AddPicture("b.png", 10, 10);
    // An empty text file is queued between the two pictures, so the dialog has to leave out what
    // is not a picture while keeping the queue's order.
    QFile text(bench.Path("notes.txt"));
    text.open(QIODevice::WriteOnly);
    bench.queue.Add(bench.Path("notes.txt").toStdString());
    const QString a = bench.AddPicture("a.jpg", 10, 10);
    TFormMakeWebSlideshow dialog(bench.context, &bench.window);
    ShowDialog(&dialog);
    QVERIFY(dialog.RadioStandalone()->isChecked());
    QCOMPARE(dialog.EditTitle()->text(), QString());
    QCOMPARE(dialog.EditTarget()->text(), QString());
    QCOMPARE(dialog.focusWidget(), dialog.EditTitle());
    QVERIFY(!dialog.CheckCreateIndex()->isChecked());
    QVERIFY(!dialog.CheckCreateIndex()->isEnabled());
    QVERIFY(!dialog.EditColumns()->isEnabled());
    QCOMPARE(dialog.EditColumns()->text(), QString("4"));
    // Queue order is b, notes.txt, a; with the text file dropped this gives b then a, not
    // alphabetical order.
    QCOMPARE(dialog.Pictures(), QStringList({b, a}));  // queue order, the text file left out

    dialog.RadioWebsite()->setChecked(true);
    QVERIFY(dialog.CheckCreateIndex()->isEnabled() && dialog.EditColumns()->isEnabled());
    dialog.EditTitle()->setText("t");
    dialog.CheckCreateIndex()->setChecked(true);
    // The box width is set to 10, well away from the default, so the reset to 760 on the next
    // showing is visible.
    dialog.Settings().boxWidth = 10;
    // Hiding and showing again is what brings on the reset; the title, the index tick and the
    // settings go back to their defaults, while the chosen kind stays.
    dialog.hide();
    ShowDialog(&dialog);
    QVERIFY(dialog.RadioWebsite()->isChecked());  // the kind stays for the program's run
    QVERIFY(dialog.CheckCreateIndex()->isEnabled());
    QVERIFY(!dialog.CheckCreateIndex()->isChecked());
    QCOMPARE(dialog.EditTitle()->text(), QString());
    QCOMPARE(dialog.Settings().boxWidth, 760);
}

// Each row pairs a setup applied to a freshly shown dialog with the expected block, written with
// '|' in place of each line break.
void SlideShowDialogTest::buildsTheBlockOfEachKind_data() {
    using Setup = std::function<void(TFormMakeWebSlideshow&)>;
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<QString>("lines");
    // Untouched settings give AUTOADVANCE=0 and ADV_SECONDS=5; ADV_SECONDS is written even while
    // auto advance is off.
    QTest::newRow("standalone") << Setup([](TFormMakeWebSlideshow& d) {
        d.EditTitle()->setText("Trip");
        d.EditTarget()->setText("/show");
    }) << "KIND=STANDALONE|TITLE=Trip|TARGET_DIR=/show|AUTOADVANCE=0|ADV_SECONDS=5";
    QTest::newRow("standalone advancing") << Setup([](TFormMakeWebSlideshow& d) {
        d.Settings().autoAdvance = true;
        d.Settings().advanceSeconds = 9;
    }) << "KIND=STANDALONE|TITLE=|TARGET_DIR=|AUTOADVANCE=1|ADV_SECONDS=9";
    // With no index ticked, the block has no COLUMNS line at all, so the junk text "x" never
    // reaches it.
    QTest::newRow("website")
        << Setup([](TFormMakeWebSlideshow& d) {
               d.RadioWebsite()->setChecked(true);
               d.EditColumns()->setText("x");  // not read without an index
           })
        << "KIND=WEBSITE|TITLE=|TARGET_DIR=|CREATE_INDEX=0|WIDTH=760|HEIGHT=420|FILTER=1|"
           "SHOW_NAME=1|SHOW_SIZE=1|SHOW_DIMENSIONS=1|STRETCH_SMALL=0";
    // COLUMNS comes right after CREATE_INDEX=1 and only then; FILTER, SHOW_SIZE and STRETCH_SMALL
    // follow the changed settings.
    QTest::newRow("website with index")
        << Setup([](TFormMakeWebSlideshow& d) {
               d.RadioWebsite()->setChecked(true);
               d.CheckCreateIndex()->setChecked(true);
               d.EditColumns()->setText("2");
               d.Settings().showSize = false;
               d.Settings().filter = 11;
               d.Settings().stretchSmall = true;
           })
        << "KIND=WEBSITE|TITLE=|TARGET_DIR=|CREATE_INDEX=1|COLUMNS=2|WIDTH=760|HEIGHT=420|"
           "FILTER=11|SHOW_NAME=1|SHOW_SIZE=0|SHOW_DIMENSIONS=1|STRETCH_SMALL=1";
}

void SlideShowDialogTest::buildsTheBlockOfEachKind() {
    QFETCH(std::function<void(TFormMakeWebSlideshow&)>, setup);
    QFETCH(QString, lines);
    Bench bench;
    TFormMakeWebSlideshow dialog(bench.context, &bench.window);
    ShowDialog(&dialog);
    setup(dialog);
    // Every '|' becomes CRLF and one more CRLF closes the last line; for example
    // "KIND=WEBSITE|TITLE=" is compared as "KIND=WEBSITE\r\nTITLE=\r\n".
    QCOMPARE(QString::fromStdString(dialog.Lines()), lines.replace('|', "\r\n") + "\r\n");
}

// Edit runs the option dialog modally; each singleShot(0) lambda runs inside that modal loop once
// it starts, and it drives the dialog until OK, accept or reject ends Edit.
void SlideShowDialogTest::optionDialogsStoreOnOKOnly() {
    Bench bench;
    SlideShowSettings s;
    TFormWebSlideShowOptions web(bench.context, &bench.window);
    QTimer::singleShot(0, [&] {
        QCOMPARE(web.Tabs()->currentIndex(), 0);
        QCOMPARE(web.EditWidth()->text(), QString("760"));
        QCOMPARE(web.ComboFilter()->currentText(), QString("Triangle"));
        web.CheckFileSize()->setChecked(false);
        web.EditWidth()->setText("wide");
        // The refusal records one error that starts with "Width:" and moves the dialog to its
        // second tab; the dialog stays open, so the corrected values can still be entered.
        ClickOK(&web);  // refused: stays open
        QCOMPARE(web.Tabs()->currentIndex(), 1);
        web.EditWidth()->setText("500");
        web.ComboFilter()->setCurrentIndex(5);
        ClickOK(&web);
    });
    // Edit returns true only for the second OK, and only then are 500, filter 5 and the cleared
    // file-size tick written into s.
    QVERIFY(web.Edit(s));
    QCOMPARE(bench.prompt.errors.size(), 1);
    QVERIFY(bench.prompt.errors[0].startsWith("Width:"));
    QCOMPARE(s.boxWidth, 500);
    QCOMPARE(s.filter, 5);
    QVERIFY(!s.showSize);

    TFormStandaloneSlideshowOptions standalone(bench.context, &bench.window);
    QTimer::singleShot(0, [&] {
        // The seconds field, together with its label, is enabled only while auto advance is
        // ticked.
        QVERIFY(!standalone.EditSeconds()->isEnabled());
        standalone.CheckAutoAdvance()->setChecked(true);
        QVERIFY(standalone.EditSeconds()->isEnabled() && standalone.LabelSeconds()->isEnabled());
        standalone.EditSeconds()->setText("12");
        standalone.reject();  // Cancel keeps the settings as they were
    });
    // After Cancel, s keeps what the web options left in it and its own defaults: auto advance off
    // and 5 seconds.
    QVERIFY(!standalone.Edit(s));
    QVERIFY(!s.autoAdvance);
    QCOMPARE(s.advanceSeconds, 5);
    QTimer::singleShot(0, [&] {
        standalone.CheckAutoAdvance()->setChecked(true);
        standalone.EditSeconds()->setText("12");
        standalone.accept();
    });
    // The same dialog object is run a second time; this time accept stores both the tick and the
    // 12 seconds.
    QVERIFY(standalone.Edit(s));
    QVERIFY(s.autoAdvance);
    QCOMPARE(s.advanceSeconds, 12);
}

void SlideShowDialogTest::websiteWithIndexFollowsTheDraggedOrder() {
    Bench bench;
    WriteProgramFiles(bench);
    bench.AddPicture("pics/a.jpg", 400, 300);
    bench.AddPicture("pics/b.png", 1000, 500);
    bench.AddPicture("pics/c.gif", 50, 50);
    TFormMakeWebSlideshow dialog(bench.context, &bench.window);
    ShowDialog(&dialog);
    // The resize and processEvents give the thumbnail view a laid-out size, so EntryRect returns
    // real positions before the drag.
    dialog.resize(700, 500);
    QCoreApplication::processEvents();
    dialog.RadioWebsite()->setChecked(true);
    dialog.EditTitle()->setText("Trip");
    dialog.EditTarget()->setText(bench.Path("show"));
    dialog.CheckCreateIndex()->setChecked(true);
    dialog.EditColumns()->setText("2");

    // The last thumbnail dragged onto the first becomes the first page.
    TThumbnailView* view = dialog.Thumbnails();
    // Dropping the third entry on the first moves c.gif to the front, giving c, a, b; pages and
    // thumbnails follow this order, not the names.
    Drag(view->viewport(), view->EntryRect(2).center(), view->EntryRect(0).center());
    QCOMPARE(Names(dialog.Pictures()), QString("c.gif,a.jpg,b.png"));

    // With no errors, OK builds the show and closes the dialog.
    dialog.ButtonOK()->click();
    QVERIFY2(bench.prompt.errors.isEmpty(), qPrintable(bench.prompt.errors.join('\n')));
    QVERIFY(!dialog.isVisible());
    // Pages are numbered from 0 in thumbnail order: 0.html shows c.gif, its title is the show's
    // title, a colon and the name, and 2.html shows b.png.
    const QString page0 = ReadAll(bench.Path("show/0.html"));
    QVERIFY(page0.contains("<title>Trip: c.gif</title>"));
    QVERIFY(ReadAll(bench.Path("show/2.html")).contains("<img src=\"b.png\">"));
    QVERIFY(page0.contains("<a href=\"index.html\">"));
    const QString index = ReadAll(bench.Path("show/index.html"));
    // Three pictures at two columns need ceil(3/2) = 2 thumbnail rows; with the outer table's one
    // row that makes 3.
    QCOMPARE(index.count("<tr>"), 3);  // the outer table's row and two rows of thumbnails
    // The 1000x500 picture fits a 760x420 box by the smaller factor: 760/1000 = 0.76 against
    // 420/500 = 0.84, so 0.76 gives 760x380.
    QCOMPARE(PictureSize(bench.Path("show/b.png")), QSize(760, 380));
    QCOMPARE(PictureSize(bench.Path("show/a.jpg")), QSize(400, 300));  // small ones not stretched
    // The thumbnail keeps the aspect ratio too: 1000x500 at a width of 100 gives 100x50.
    QCOMPARE(PictureSize(bench.Path("show/small_b.png")), QSize(100, 50));
    QVERIFY(QFile::exists(bench.Path("show/navpics/last.png")));
    QCOMPARE(PictureSize(bench.Path("pics/b.png")), QSize(1000, 500));  // the source untouched
    // Only the end of the last status is compared, since the text before "]:" is not fixed by this
    // test.
    QVERIFY(bench.observer.statuses.last().endsWith("]: Done creating slideshow"));
}

void SlideShowDialogTest::standaloneWritesTheListAndSettings() {
    Bench bench;
    WriteProgramFiles(bench);
    bench.AddPicture("pics/x.png", 10, 10);
    bench.AddPicture("pics/y.jpg", 10, 10);
    QDir().mkdir(bench.Path("out"));
    TFormMakeWebSlideshow dialog(bench.context, &bench.window);
    ShowDialog(&dialog);
    dialog.RadioStandalone()->setChecked(true);
    dialog.EditTitle()->setText("Show");
    dialog.EditTarget()->setText(bench.Path("out"));
    // Moving entry 1 to 0 puts y.jpg first, and piclist.txt follows that order with CRLF after
    // each name.
    dialog.Thumbnails()->MoveEntry(1, 0);
    dialog.ButtonOK()->click();
    QVERIFY2(bench.prompt.errors.isEmpty(), qPrintable(bench.prompt.errors.join('\n')));
    QCOMPARE(ReadAll(bench.Path("out/piclist.txt")), QByteArray("y.jpg\r\nx.png\r\n"));
    const QString ini = ReadAll(bench.Path("out/settings.ini"));
    QVERIFY(ini.contains("TITLE=Show") && ini.contains("AUTOADVANCE=0"));
    // The settings file leaves ADV_SECONDS out while AUTOADVANCE=0, even though the block built
    // for the same choices carries it.
    QVERIFY(!ini.contains("ADV_SECONDS"));
    QCOMPARE(ReadAll(bench.Path("out/slideshow.exe")), QByteArray("viewer"));
}

void SlideShowDialogTest::aTargetHoldingThePicturesIsRefusedAndTheDialogStays() {
    Bench bench;
    WriteProgramFiles(bench);
    // The 900x900 picture sits in the folder then given as the target, so building there would
    // write over or beside the source.
    const QString picture = bench.AddPicture("pics/a.png", 900, 900);
    const QByteArray before = ReadAll(picture);
    TFormMakeWebSlideshow dialog(bench.context, &bench.window);
    ShowDialog(&dialog);
    dialog.RadioWebsite()->setChecked(true);
    dialog.EditTitle()->setText("Mine");
    dialog.EditTarget()->setText(bench.Path("pics"));
    dialog.ButtonOK()->click();
    // The refusal reports exactly one error and keeps the dialog and its typed title; the source
    // bytes are unchanged and no page was written.
    QCOMPARE(bench.prompt.errors.size(), 1);
    QVERIFY(bench.prompt.errors[0].contains("holds the picture"));
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.EditTitle()->text(), QString("Mine"));
    QCOMPARE(ReadAll(picture), before);
    QVERIFY(!QFile::exists(bench.Path("pics/0.html")));

    // An empty target is the core's refusal too.
    dialog.EditTarget()->clear();
    // The empty target adds a second error and again leaves the dialog open.
    dialog.ButtonOK()->click();
    QCOMPARE(bench.prompt.errors.size(), 2);
    QVERIFY(dialog.isVisible());
}

void SlideShowDialogTest::filesInTheTargetAreReplacedOnlyAfterYes_data() {
    QTest::addColumn<bool>("yes");
    QTest::newRow("No keeps them") << false;
    QTest::newRow("Yes replaces them") << true;
}

void SlideShowDialogTest::filesInTheTargetAreReplacedOnlyAfterYes() {
    QFETCH(bool, yes);
    Bench bench;
    WriteProgramFiles(bench);
    bench.AddPicture("pics/a.png", 30, 20);
    bench.AddPicture("pics/b.png", 30, 20);
    QDir().mkpath(bench.Path("show"));
    // Two files the user owns already sit in the target, with names that a website with an index
    // writes.
    for (const char* mine : {"index.html", "0.html"}) {
        QFile file(bench.Path(QString("show/") + mine));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("mine");
    }
    // Sets how the fake prompt answers the replace question in this row.
    bench.prompt.answerYes = yes;
    TFormMakeWebSlideshow dialog(bench.context, &bench.window);
    ShowDialog(&dialog);
    // The hint spells out the entities a website title needs, because there the title is taken as
    // HTML.
    QCOMPARE(dialog.LabelTitleHint()->text(),
             QString("On a website the title is HTML: type &lt; for < and &amp; for &."));
    dialog.RadioWebsite()->setChecked(true);
    dialog.EditTarget()->setText(bench.Path("show"));
    dialog.CheckCreateIndex()->setChecked(true);
    dialog.ButtonOK()->click();

    // One question lists both files, one name per line after a blank line, and uses the plural
    // wording for a count of 2.
    QCOMPARE(bench.prompt.questions.size(), 1);
    QCOMPARE(bench.prompt.questions[0], QString("2 files in %1 would be replaced: replace them?\n\n"
                                                "index.html\n0.html")
                                            .arg(bench.Path("show")));
    QCOMPARE(bench.prompt.defaults[0], QString("&No"));
    QVERIFY2(bench.prompt.errors.isEmpty(), qPrintable(bench.prompt.errors.join('\n')));
    // No leaves the dialog open, sends no block and writes nothing, so both files still hold
    // "mine" and neither 1.html nor a.png appears.
    if (!yes) {
        QVERIFY(dialog.isVisible());  // to choose another folder
        QVERIFY(bench.blocks.empty());
        QCOMPARE(ReadAll(bench.Path("show/index.html")), QByteArray("mine"));
        QCOMPARE(ReadAll(bench.Path("show/0.html")), QByteArray("mine"));
        QVERIFY(!QFile::exists(bench.Path("show/1.html")));
        QVERIFY(!QFile::exists(bench.Path("show/a.png")));
        return;
    }
    // After Yes, exactly one block is sent and it carries REPLACE_EXISTING=1; the user's files are
    // then overwritten with the show's own pages.
    QVERIFY(!dialog.isVisible());
    QCOMPARE(int(bench.blocks.size()), 1);
    QVERIFY(QString::fromStdString(bench.blocks[0]).contains("REPLACE_EXISTING=1\r\n"));
    QVERIFY(ReadAll(bench.Path("show/0.html")).contains("<img src=\"a.png\">"));
    QVERIFY(ReadAll(bench.Path("show/index.html")).contains("small_b.png"));

    // The next show into a new folder asks nothing.
    ShowDialog(&dialog);
    dialog.RadioWebsite()->setChecked(true);
    dialog.EditTarget()->setText(bench.Path("fresh"));
    dialog.ButtonOK()->click();
    QCOMPARE(bench.prompt.questions.size(), 1);
    QVERIFY(QFile::exists(bench.Path("fresh/1.html")));
}

void SlideShowDialogTest::theRealQuestionHasNoAsItsDefault() {
    Bench bench;
    // The real prompt replaces the fake one, so the check covers the message box actually shown.
    MessagePrompt real;
    bench.context.prompt = &real;
    WriteProgramFiles(bench);
    bench.AddPicture("pics/a.png", 30, 20);
    QDir().mkpath(bench.Path("show"));
    QFile mine(bench.Path("show/a.png"));
    QVERIFY(mine.open(QIODevice::WriteOnly));
    mine.write("mine");
    mine.close();
    TFormMakeWebSlideshow dialog(bench.context, &bench.window);
    ShowDialog(&dialog);
    dialog.RadioWebsite()->setChecked(true);
    dialog.EditTarget()->setText(bench.Path("show"));

    QString shown, defaultButton;
    // The singleShot runs inside the message box's modal loop; it records the text and the default
    // button, then presses Return.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(box);
        shown = box->text();
        defaultButton = box->defaultButton() ? box->defaultButton()->text() : QString();
        // Return activates the default button, so the answer is No: the file keeps "mine", no page
        // is written and the dialog stays open.
        QTest::keyClick(box, Qt::Key_Return);  // a stray Enter
    });
    dialog.ButtonOK()->click();
    // For a single file the wording is singular, "1 file ... replace it?", and the listed name
    // comes last after a newline.
    QVERIFY2(shown.startsWith("1 file in " + bench.Path("show") + " would be replaced: replace it?"),
             qPrintable(shown));
    QVERIFY(shown.endsWith("\na.png"));
    QCOMPARE(defaultButton, QString("&No"));
    QCOMPARE(ReadAll(bench.Path("show/a.png")), QByteArray("mine"));
    QVERIFY(!QFile::exists(bench.Path("show/0.html")));
    QVERIFY(dialog.isVisible());
}

QTEST_MAIN(SlideShowDialogTest)
#include "SlideShowDialogTest.moc"
