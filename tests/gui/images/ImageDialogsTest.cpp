// The Images dialogs Convert Image Format, Resize, Soft Shadow, Clip and Choose Directory: the
// values each shows, the block its OK builds, a run over real files, and the refusals that keep
// the dialog open with the user's values.
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTimer>
#include <QTreeView>
#include <functional>

#include "ImagesTestSupport.h"
#include "image/ColourSwatch.h"
#include "image/TFormChooseDirectory.h"
#include "image/TFormConvertImageFormat.h"
#include "image/TFormImageClip.h"
#include "image/TFormImageResize.h"
#include "image/TFormSoftShadow.h"

using namespace tavrik;
using namespace tavrik::test;

namespace {

// Ends the next modal dialog that opens by clicking `button` of it.
void ClickLater(std::function<QPushButton*()> button) {
    // A delay of zero fires on the next pass of the event loop, which is the modal loop the dialog
    // starts, so the click lands on the open dialog; the button is looked up only when the timer
    // fires, not when it is scheduled.
    QTimer::singleShot(0, [button] { button()->click(); });
}

}  // namespace

// Each private slot is one Qt Test case; a slot ending in _data fills the table of rows that the
// slot of the same name, without the suffix, then runs once per row.
class ImageDialogsTest : public QObject {
    Q_OBJECT

private slots:
    void convertShowsItsDefaultsOnEveryShow();
    void convertBuildsTheBlockOfTheChosenFormat_data();
    void convertBuildsTheBlockOfTheChosenFormat();
    void convertWritesCopiesAndReplacements();
    void convertRefusalsKeepTheDialogOpen_data();
    void convertRefusalsKeepTheDialogOpen();
    void chooseDirectoryCreatesAFolderUnderTheSelectedOne_data();
    void chooseDirectoryCreatesAFolderUnderTheSelectedOne();
    void resizeDefaultsAndBlock();
    void resizeFitsTheImagesIntoTheBox();
    void resizeWithAnEmptyWidthNamesTheFieldAndRunsNothing();
    void softShadowDefaultsAndBlock();
    void softShadowRunGrowsTheCanvas();
    void softShadowAndClipAnswerTheEditorWithoutRunning();
    void clipDefaultsAndBlock();
    void clipRunsAndRefusesACountBeyondThePicture();
};

// Two passes through the same dialog object: the second pass only succeeds if showing it again
// restores every value that the first pass changed.
void ImageDialogsTest::convertShowsItsDefaultsOnEveryShow() {
    Bench bench;
    TFormConvertImageFormat dialog(bench.context, &bench.window);
    for (int show = 0; show < 2; ++show) {
        ShowDialog(&dialog);
        // The format indexes the other cases use follow this combo: 0 JPG, 1 GIF, 2 PNG, 5 TGA, 6
        // PCX, 10 PBM, 11 JP2.
        QCOMPARE(dialog.ComboFormat()->count(), 13);
        QCOMPARE(dialog.ComboFormat()->currentText(), QString("JPEG Bitmap (JPG)"));
        QCOMPARE(dialog.Pages()->currentIndex(), 0);
        QVERIFY(dialog.RadioReplace()->isChecked());
        QCOMPARE(dialog.EditFolder()->text(), QString());
        QVERIFY(!dialog.CheckJpgProgressive()->isChecked());
        QCOMPARE(dialog.LabelJpgSmoothing()->text(),
                 QString("Smoothing Factor (0=none, 100=max): 0"));
        QCOMPARE(dialog.LabelJpgQuality()->text(),
                 QString("Quality (high number=better quality): 100"));
        QCOMPARE(dialog.LabelPngCompression()->text(),
                 QString("Compression (0=no compression, 9=full compression): 0"));
        QVERIFY(!dialog.CheckGifTransparent()->isChecked());
        QCOMPARE(dialog.SwatchGif()->Colour(), QColor(Qt::white));
        QCOMPARE(dialog.SwatchTga()->Colour(), QColor(Qt::white));
        QCOMPARE(dialog.ComboPngFilter()->currentText(), QString("None"));
        QCOMPARE(dialog.ComboPcxCompression()->currentText(), QString("RLE"));
        QCOMPARE(dialog.ComboJp2ScalableBy()->currentText(), QString("Rate (LRCP)"));
        QCOMPARE(dialog.EditJp2Rate()->text(), QString("1"));
        // Change everything; the next show puts the defaults back.
        dialog.ComboFormat()->setCurrentIndex(2);
        // The settings pages sit at the same index as the formats, so choosing PNG at index 2 also
        // turns to page 2.
        QCOMPARE(dialog.Pages()->currentIndex(), 2);
        dialog.RadioCopy()->setChecked(true);
        dialog.EditFolder()->setText("/tmp");
        dialog.SliderJpgQuality()->setValue(40);
        QCOMPARE(dialog.LabelJpgQuality()->text(),
                 QString("Quality (high number=better quality): 40"));
        dialog.SwatchGif()->SetColour(Qt::red);
        dialog.EditJp2Rate()->setText("0.3");
        dialog.hide();
    }
}

void ImageDialogsTest::convertBuildsTheBlockOfTheChosenFormat_data() {
    using Setup = std::function<void(TFormConvertImageFormat&)>;
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<QString>("lines");
    // The expected block is written with '|' between lines, and the test turns each '|' into CRLF
    // before comparing.
    QTest::newRow("defaults") << Setup([](auto&) {})
                              << "TARGET_TYPE=REPLACE|FORMAT=JPG|PROGRESSIVE=0|SMOOTHING=0|"
                                 "QUALITY=100";
    QTest::newRow("jpg copy") << Setup([](TFormConvertImageFormat& d) {
        d.RadioCopy()->setChecked(true);
        d.EditFolder()->setText("/out");
        d.CheckJpgProgressive()->setChecked(true);
        d.SliderJpgSmoothing()->setValue(25);
        d.SliderJpgQuality()->setValue(80);
    }) << "TARGET_TYPE=COPY|TARGET_DIR=/out|FORMAT=JPG|PROGRESSIVE=1|SMOOTHING=25|QUALITY=80";
    QTest::newRow("gif transparent") << Setup([](TFormConvertImageFormat& d) {
        d.ComboFormat()->setCurrentIndex(1);
        d.CheckGifTransparent()->setChecked(true);
        d.SwatchGif()->SetColour(QColor(0x66, 0x33, 0x00));
        d.CheckGifInterlaced()->setChecked(true);
    }) << "TARGET_TYPE=REPLACE|FORMAT=GIF|TRANSPARENT=1|TRANSPARENT_COLOR=$00003366|INTERLACED=1";
    QTest::newRow("gif opaque: no colour line") << Setup([](TFormConvertImageFormat& d) {
        d.ComboFormat()->setCurrentIndex(1);
        d.SwatchGif()->SetColour(Qt::red);
    }) << "TARGET_TYPE=REPLACE|FORMAT=GIF|TRANSPARENT=0|INTERLACED=0";
    QTest::newRow("png") << Setup([](TFormConvertImageFormat& d) {
        d.ComboFormat()->setCurrentIndex(2);
        d.CheckPngInterlaced()->setChecked(true);
        d.ComboPngFilter()->setCurrentIndex(2);
        d.SliderPngCompression()->setValue(9);
    }) << "TARGET_TYPE=REPLACE|FORMAT=PNG|INTERLACED=1|FILTER=2|COMPRESSION=9";
    QTest::newRow("tga rle") << Setup([](TFormConvertImageFormat& d) {
        d.ComboFormat()->setCurrentIndex(5);
        d.CheckTgaRle()->setChecked(true);
    }) << "TARGET_TYPE=REPLACE|FORMAT=TGA|COMPRESSION=1";
    QTest::newRow("pcx uncompressed") << Setup([](TFormConvertImageFormat& d) {
        d.ComboFormat()->setCurrentIndex(6);
        d.ComboPcxCompression()->setCurrentIndex(1);
    }) << "TARGET_TYPE=REPLACE|FORMAT=PCX|COMPRESSION=1";
    QTest::newRow("jp2 as typed") << Setup([](TFormConvertImageFormat& d) {
        d.ComboFormat()->setCurrentIndex(11);
        d.EditJp2Rate()->setText("0.25");
        d.ComboJp2ScalableBy()->setCurrentIndex(1);
    }) << "TARGET_TYPE=REPLACE|FORMAT=JP2|COMPRESSION=0.25|SCALABLE_BY=1";
    // PBM adds nothing after FORMAT, so the block ends at that line.
    QTest::newRow("pbm has no settings")
        << Setup([](TFormConvertImageFormat& d) { d.ComboFormat()->setCurrentIndex(10); })
        << "TARGET_TYPE=REPLACE|FORMAT=PBM";
}

void ImageDialogsTest::convertBuildsTheBlockOfTheChosenFormat() {
    QFETCH(std::function<void(TFormConvertImageFormat&)>, setup);
    QFETCH(QString, lines);
    Bench bench;
    TFormConvertImageFormat dialog(bench.context, &bench.window);
    ShowDialog(&dialog);
    setup(dialog);
    // replace() changes the fetched string itself; every line of the block, the last one included,
    // ends in CRLF.
    QCOMPARE(QString::fromStdString(dialog.Lines()), lines.replace('|', "\r\n") + "\r\n");
}

void ImageDialogsTest::convertWritesCopiesAndReplacements() {
    Bench bench;
    const QString a = bench.AddPicture("a.bmp", 8, 6);
    const QString b = bench.AddPicture("b.png", 5, 4);
    // The target folder is created first, so the copy run writes into a folder that already
    // exists.
    QDir().mkdir(bench.Path("out"));
    TFormConvertImageFormat dialog(bench.context, &bench.window);

    // Copies: the sources and their queue entries stay.
    ShowDialog(&dialog);
    dialog.RadioCopy()->setChecked(true);
    dialog.EditFolder()->setText(bench.Path("out"));
    dialog.ButtonOK()->click();
    QVERIFY(bench.prompt.errors.isEmpty());
    QVERIFY(!dialog.isVisible());
    QVERIFY(QString::fromStdString(bench.blocks.back())
                .startsWith("OPERATION=CONVERT\r\n_DESCRIPTION=Convert Image Format\r\n"
                            "_PROGRESS=Converting Images...\r\n"
                            "_DONE=Done Converting Images.\r\nTARGET_TYPE=COPY\r\n"));
    // Checks the format from the file's content, not its extension: the BMP source really became a
    // JPEG.
    QCOMPARE(QImageReader(bench.Path("out/a.jpg")).format(), QByteArray("jpeg"));
    QCOMPARE(PictureSize(bench.Path("out/b.jpg")), QSize(5, 4));
    // A copy run leaves the queue holding the same sources, in the order they were added.
    QCOMPARE(bench.Queued(), QStringList({a, b}));

    // Replacement: a.bmp becomes a.gif, the entry follows it.
    ShowDialog(&dialog);
    dialog.ComboFormat()->setCurrentIndex(1);
    // Only a stays in the queue, so the replacement run converts a and leaves b.png untouched.
    bench.queue.Remove(b.toStdString());
    dialog.ButtonOK()->click();
    QVERIFY(bench.prompt.errors.isEmpty());
    // Replacing removes the source, and the queue entry moves to the new a.gif path.
    QVERIFY(!QFile::exists(a));
    QCOMPARE(PictureSize(bench.Path("a.gif")), QSize(8, 6));
    QCOMPARE(bench.Queued(), QStringList({bench.Path("a.gif")}));
}

void ImageDialogsTest::convertRefusalsKeepTheDialogOpen_data() {
    QTest::addColumn<int>("format");
    QTest::addColumn<bool>("copy");
    QTest::addColumn<QString>("rate");
    QTest::addColumn<QString>("message");
    // The rate is checked by the dialog, naming the field; the others are the core's refusals.
    QTest::newRow("jp2 rate not a number") << 11 << false << "abc"
                                           << "Compression Rate:";
    // A number outside the allowed range passes the dialog's own check, and the core then refuses
    // it with its own wording.
    QTest::newRow("jp2 rate above 1") << 11 << false << "2"
                                      << "compression rate must lie";
    // Copy mode with the folder field left empty, which the show reset to blank.
    QTest::newRow("copy without a folder") << 0 << true << "1"
                                           << "No folder is given";
    // Replacing a.bmp as PNG would write a.png, which already exists and is not queued, so the run
    // is refused.
    QTest::newRow("over another file") << 2 << false << "1"
                                       << "which already exists";
}

void ImageDialogsTest::convertRefusalsKeepTheDialogOpen() {
    QFETCH(int, format);
    QFETCH(bool, copy);
    QFETCH(QString, rate);
    QFETCH(QString, message);
    Bench bench;
    const QString source = bench.AddPicture("a.bmp", 8, 6);
    // A picture of the converted name that is not queued: never written over.
    QImage other(3, 3, QImage::Format_RGB32);
    other.fill(Qt::red);
    // This red a.png is what the "over another file" row collides with; its bytes are kept so the
    // test can show it was not overwritten.
    other.save(bench.Path("a.png"));
    const QByteArray before = ReadAll(bench.Path("a.png"));

    TFormConvertImageFormat dialog(bench.context, &bench.window);
    ShowDialog(&dialog);
    dialog.ComboFormat()->setCurrentIndex(format);
    dialog.RadioCopy()->setChecked(copy);
    dialog.EditJp2Rate()->setText(rate);
    dialog.ButtonOK()->click();

    // Exactly one error for each refusal, whether it came from the dialog or from Bench's catch
    // around the core.
    QCOMPARE(bench.prompt.errors.size(), 1);
    QVERIFY2(bench.prompt.errors[0].contains(message), qPrintable(bench.prompt.errors[0]));
    QVERIFY(dialog.isVisible());
    // The user's format choice and rate text survive the refusal.
    QCOMPARE(dialog.ComboFormat()->currentIndex(), format);
    QCOMPARE(dialog.EditJp2Rate()->text(), rate);
    QVERIFY(QFile::exists(source));
    QCOMPARE(ReadAll(bench.Path("a.png")), before);
    // After a refusal the queue still holds only the untouched source.
    QCOMPARE(bench.Queued(), QStringList({source}));
}

void ImageDialogsTest::chooseDirectoryCreatesAFolderUnderTheSelectedOne_data() {
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<bool>("created");
    QTest::addColumn<bool>("error");
    // Rows: the name typed into the input box, whether the box was accepted, whether a folder
    // should result, and whether an error should be shown.
    QTest::newRow("new name") << "shows" << true << true << false;
    QTest::newRow("cancelled") << "shows" << false << false << false;
    // An accepted empty answer neither creates a folder nor shows an error.
    QTest::newRow("empty answer") << "" << true << false << false;
    QTest::newRow("exists already") << "taken" << true << false << true;
    // A name holding a separator is refused, and no folder "a" may appear.
    QTest::newRow("a path, not a name") << "a/b" << true << false << true;
}

void ImageDialogsTest::chooseDirectoryCreatesAFolderUnderTheSelectedOne() {
    QFETCH(QString, answer);
    QFETCH(bool, accepted);
    QFETCH(bool, created);
    QFETCH(bool, error);
    Bench bench;
    // Gives the "exists already" row a name that is already taken.
    QDir().mkdir(bench.Path("taken"));
    bench.prompt.textAnswer = answer;
    bench.prompt.textAccepted = accepted;
    TFormChooseDirectory chooser(&bench.prompt, &bench.window);
    chooser.SelectFolder(bench.sandbox.FilesFolder());
    QCOMPARE(chooser.SelectedFolder(), bench.sandbox.FilesFolder());

    // CreateNewDirectory reports whether a folder was made; only on success does the selection
    // move to it.
    QCOMPARE(chooser.CreateNewDirectory(), created);
    QCOMPARE(!bench.prompt.errors.isEmpty(), error);
    if (created) {
        QVERIFY(QFileInfo(bench.Path(answer)).isDir());
        QCOMPARE(chooser.SelectedFolder(), bench.Path(answer));
    } else {
        QCOMPARE(chooser.SelectedFolder(), bench.sandbox.FilesFolder());
        // Neither the asked-for name nor the first part of "a/b" may be left on disk by a refused
        // or cancelled attempt.
        QVERIFY(!QFile::exists(bench.Path("shows")) && !QFile::exists(bench.Path("a")));
    }
}

void ImageDialogsTest::resizeDefaultsAndBlock() {
    Bench bench;
    TFormImageResize dialog(bench.context, &bench.window);
    ShowDialog(&dialog);
    QCOMPARE(dialog.EditWidth()->text(), QString());
    QCOMPARE(dialog.EditHeight()->text(), QString());
    QCOMPARE(dialog.ComboWidthUnit()->currentText(), QString("Pixels"));
    QCOMPARE(dialog.ComboHeightUnit()->currentText(), QString("Pixels"));
    QVERIFY(!dialog.CheckAspectRatio()->isChecked());
    QCOMPARE(dialog.ComboFilter()->count(), 12);
    QCOMPARE(dialog.ComboFilter()->currentText(), QString("None"));
    QCOMPARE(dialog.ComboFilter()->itemText(11), QString("Bicubic"));
    // The width field has the keyboard focus when the dialog opens.
    QCOMPARE(dialog.focusWidget(), dialog.EditWidth());

    dialog.EditWidth()->setText("50");
    // The leading space is kept: the block carries "HEIGHT= 7" unchanged.
    dialog.EditHeight()->setText(" 7");
    dialog.ComboWidthUnit()->setCurrentIndex(1);
    dialog.CheckAspectRatio()->setChecked(true);
    dialog.ComboFilter()->setCurrentIndex(5);
    // Key order is fixed by the dialog; WIDTH_UNIT=1 comes from the unit combo's index,
    // BOUNDING_RECT=1 from the aspect box, and filter index 5 gives USE_FILTER=1 with FILTER=5.
    QCOMPARE(QString::fromStdString(dialog.Lines()),
             QString("_PROGRESS=Resizing images...\r\n_DONE=Done resizing images.\r\nWIDTH=50\r\n"
                     "HEIGHT= 7\r\nWIDTH_UNIT=1\r\nHEIGHT_UNIT=0\r\n_DESCRIPTION=Resize Image\r\n"
                     "BOUNDING_RECT=1\r\nUSE_FILTER=1\r\nFILTER=5\r\n"));
    dialog.hide();
    // Hiding and showing again clears the typed width and the aspect box.
    ShowDialog(&dialog);
    QCOMPARE(dialog.EditWidth()->text(), QString());
    QVERIFY(!dialog.CheckAspectRatio()->isChecked());
}

void ImageDialogsTest::resizeFitsTheImagesIntoTheBox() {
    Bench bench;
    const QString wide = bench.AddPicture("wide.png", 1000, 500);
    const QString small = bench.AddPicture("small.jpg", 400, 300);
    TFormImageResize dialog(bench.context, &bench.window);
    ShowDialog(&dialog);
    dialog.EditWidth()->setText("760");
    dialog.EditHeight()->setText("420");
    // With the aspect box checked, each picture is scaled as large as it can be while staying
    // inside 760 by 420, keeping its proportions.
    dialog.CheckAspectRatio()->setChecked(true);
    dialog.ButtonOK()->click();
    QVERIFY(bench.prompt.errors.isEmpty());
    QVERIFY(!dialog.isVisible());
    // 1000x500: the width limits the scale to 760/1000 = 0.76, giving 760x380.
    QCOMPARE(PictureSize(wide), QSize(760, 380));
    // 400x300: the scales are 1.9 for width and 1.4 for height; the smaller, 1.4, gives 560x420,
    // so a smaller picture grows.
    QCOMPARE(PictureSize(small), QSize(560, 420));
    // The picture is resized in place and stays a JPEG.
    QCOMPARE(QImageReader(small).format(), QByteArray("jpeg"));
}

void ImageDialogsTest::resizeWithAnEmptyWidthNamesTheFieldAndRunsNothing() {
    Bench bench;
    const QString picture = bench.AddPicture("a.png", 20, 10);
    const QByteArray before = ReadAll(picture);
    TFormImageResize dialog(bench.context, &bench.window);
    ShowDialog(&dialog);
    dialog.EditHeight()->setText("5");
    dialog.ButtonOK()->click();
    // An empty width is refused by the dialog itself, with the field's label at the start of the
    // message.
    QCOMPARE(bench.prompt.errors.size(), 1);
    QVERIFY(bench.prompt.errors[0].startsWith("Width:"));
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.EditHeight()->text(), QString("5"));
    // No block was recorded, so runOperation was never called and the file keeps its bytes.
    QVERIFY(bench.blocks.empty());
    QCOMPARE(ReadAll(picture), before);
}

void ImageDialogsTest::softShadowDefaultsAndBlock() {
    Bench bench;
    TFormSoftShadow dialog(bench.context, &bench.window);
    ShowDialog(&dialog);
    QCOMPARE(dialog.SpinRadius()->value(), 3.0);
    // The radius shows as "3", not with trailing decimals.
    QCOMPARE(dialog.SpinRadius()->text(), QString("3"));
    QCOMPARE(dialog.SpinVerticalOffset()->value(), 3);
    QCOMPARE(dialog.SpinHorizontalOffset()->value(), 3);
    QCOMPARE(dialog.SwatchBackground()->Colour(), QColor(Qt::white));
    QCOMPARE(QString::fromStdString(dialog.Lines()),
             QString("RADIUS=3\r\nX_OFFSET=3\r\nY_OFFSET=3\r\nCOLOR=clWhite\r\n"));
    dialog.SpinRadius()->setValue(2.5);
    dialog.SpinHorizontalOffset()->setValue(7);
    // A vertical offset of 0 is accepted and written as Y_OFFSET=0.
    dialog.SpinVerticalOffset()->setValue(0);
    dialog.SwatchBackground()->SetColour(QColor(0x66, 0x33, 0x00));
    QCOMPARE(QString::fromStdString(dialog.Lines()),
             QString("RADIUS=2.5\r\nX_OFFSET=7\r\nY_OFFSET=0\r\nCOLOR=$00003366\r\n"));
    dialog.hide();
    ShowDialog(&dialog);
    QCOMPARE(dialog.SpinHorizontalOffset()->value(), 3);
    QCOMPARE(dialog.SwatchBackground()->Colour(), QColor(Qt::white));
}

void ImageDialogsTest::softShadowRunGrowsTheCanvas() {
    Bench bench;
    const QString picture = bench.AddPicture("photo.jpg", 40, 30, Qt::darkGreen);
    TFormSoftShadow dialog(bench.context, &bench.window);
    ShowDialog(&dialog);
    dialog.ButtonOK()->click();
    QVERIFY(bench.prompt.errors.isEmpty());
    QVERIFY(QString::fromStdString(bench.blocks.back())
                .startsWith("OPERATION=SOFT_SHADOW\r\n_DESCRIPTION=Soft Shadow\r\n"
                            "_PROGRESS=Adding Soft Shadow...\r\n_DONE=Done Adding Soft Shadow.\r\n"
                            "RADIUS=3\r\n"));
    const QImage result(picture);
    // The shadow and offsets make the canvas larger than the 40x30 source.
    QVERIFY(result.width() > 40 && result.height() > 30);
    // The result is flattened onto the background, so no alpha channel is left.
    QVERIFY(!result.hasAlphaChannel());
    // The top-right corner lies in the margin filled with the default white background, not in the
    // dark green picture or its shadow.
    QCOMPARE(result.pixelColor(result.width() - 1, 0).lightness() > 240, true);  // white margin
}

void ImageDialogsTest::softShadowAndClipAnswerTheEditorWithoutRunning() {
    Bench bench;
    TFormSoftShadow shadow(bench.context, &bench.window);
    // Queued before Ask so that it runs inside Ask's modal loop, sets the values, and closes the
    // dialog with OK.
    QTimer::singleShot(0, [&] {
        shadow.SpinRadius()->setValue(5);
        shadow.SpinHorizontalOffset()->setValue(2);
        shadow.SwatchBackground()->SetColour(Qt::black);
        shadow.ButtonOK()->click();
    });
    // Ask returns true on OK, and Settings reads the accepted values; the vertical offset was not
    // touched, so it keeps the default of 3.
    QVERIFY(shadow.Ask());
    const ShadowRequest s = shadow.Settings();
    QCOMPARE(s.radius, 5.0);
    QCOMPARE(s.xOffset, 2);
    QCOMPARE(s.yOffset, 3);
    QCOMPARE(s.background, clBlack);

    TFormImageClip clip(bench.context, &bench.window);
    // Cancelling makes Ask return false.
    ClickLater([&] { return clip.ButtonCancel(); });
    QVERIFY(!clip.Ask());
    QTimer::singleShot(0, [&] {
        // Index 3 is the fourth entry, which the Lines test below pairs with RIGHT, matching
        // ClipEdge::Right.
        clip.ComboClipFrom()->setCurrentIndex(3);
        clip.EditPixels()->setText("x");
        // "x" is not a number, which gives the single error counted below; the dialog stays open
        // for the second click.
        clip.ButtonOK()->click();  // refused: the dialog stays open
        clip.EditPixels()->setText("4");
        clip.ButtonOK()->click();
    });
    QVERIFY(clip.Ask());
    QCOMPARE(bench.prompt.errors.size(), 1);
    QCOMPARE(clip.Settings().edge, ClipEdge::Right);
    QCOMPARE(clip.Settings().pixels, 4);
    // Answering the editor through Ask records no block and runs nothing.
    QVERIFY(bench.blocks.empty());
}

void ImageDialogsTest::clipDefaultsAndBlock() {
    Bench bench;
    TFormImageClip dialog(bench.context, &bench.window);
    ShowDialog(&dialog);
    QCOMPARE(dialog.ComboClipFrom()->currentText(), QString("top"));
    QCOMPARE(dialog.EditPixels()->text(), QString("10"));
    // The codes are listed in the combo's order, from top to right.
    const char* codes[] = {"TOP", "BOTTOM", "LEFT", "RIGHT"};
    for (int i = 0; i < 4; ++i) {
        dialog.ComboClipFrom()->setCurrentIndex(i);
        QCOMPARE(QString::fromStdString(dialog.Lines()),
                 QString("CLIP_FROM=%1\r\nPIXELS=10\r\n").arg(codes[i]));
    }
}

void ImageDialogsTest::clipRunsAndRefusesACountBeyondThePicture() {
    Bench bench;
    const QString picture = bench.AddPicture("a.png", 200, 100);
    TFormImageClip dialog(bench.context, &bench.window);
    ShowDialog(&dialog);
    // Index 2 clips from the left, using the default count of 10.
    dialog.ComboClipFrom()->setCurrentIndex(2);
    dialog.ButtonOK()->click();
    QVERIFY(bench.prompt.errors.isEmpty());
    QVERIFY(QString::fromStdString(bench.blocks.back())
                .startsWith("OPERATION=IMAGE_CLIP\r\n_DESCRIPTION=Clip Image\r\n"));
    // 200 wide less 10 from the left leaves 190; the height is unchanged.
    QCOMPARE(PictureSize(picture), QSize(190, 100));

    // A count larger than the picture fails at the file: the error is shown, the dialog stays.
    const QByteArray before = ReadAll(picture);
    ShowDialog(&dialog);
    // 500 is more than the 200-pixel width; the dialog accepts it, so the failure comes from the
    // core and reaches the prompt through Bench's catch.
    dialog.EditPixels()->setText("500");
    dialog.ButtonOK()->click();
    QCOMPARE(bench.prompt.errors.size(), 1);
    QVERIFY(dialog.isVisible());
    // The refused count is still in the field, and the file's bytes have not changed.
    QCOMPARE(dialog.EditPixels()->text(), QString("500"));
    QCOMPARE(ReadAll(picture), before);
}

// QTEST_MAIN supplies main() and the application object these widget tests need; the moc include
// provides the meta-object code for the Q_OBJECT class declared in this file.
QTEST_MAIN(ImageDialogsTest)
#include "ImageDialogsTest.moc"
