// The image editor page: details, tools with their one-step undo, the selection tools, the
// clipboard, Save / Save As / Revert, the changed-on-disk question and the effects dialog.
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <atomic>
#include <thread>

#include "TestFiles.h"
#include "image/ImageSaving.h"
#include "image/PreviewWorker.h"
#include "image/TFormImageEffects.h"
#include "image/TImageEditorPage.h"
#include "image/TImageView.h"
#include "imaging/Codecs.h"
#include "imaging/effects/BrightnessContrast.h"

using namespace tavrik;
using test::TempDir;

namespace {

// Red rises with x and green with y, each staying below 255 because x < width; for width 640,
// column 320 gives 320*255/640 = 127. Blue wraps every 256 steps of x*7 + y*3, so neighbouring
// pixels differ and flips, rotations and crops can be told apart.
Image Gradient(int width, int height) {
    Image image(width, height, PixelKind::Rgb8);
    for (int y = 0; y < height; ++y) {
        uint8_t* row = image.Row(y);
        for (int x = 0; x < width; ++x) {
            row[x * 3] = static_cast<uint8_t>(x * 255 / width);
            row[x * 3 + 1] = static_cast<uint8_t>(y * 255 / height);
            row[x * 3 + 2] = static_cast<uint8_t>((x * 7 + y * 3) & 0xFF);
        }
    }
    return image;
}

// Writes an RGB colour into a rectangle of a three-byte-per-pixel image with no clipping, so
// callers keep the rectangle inside the picture.
void FillRect(Image& image, int left, int top, int width, int height, uint32_t rgb) {
    for (int y = top; y < top + height; ++y) {
        for (int x = left; x < left + width; ++x) {
            uint8_t* p = image.Row(y) + x * 3;
            p[0] = static_cast<uint8_t>(rgb >> 16);
            p[1] = static_cast<uint8_t>(rgb >> 8);
            p[2] = static_cast<uint8_t>(rgb);
        }
    }
}

// Sizes are compared as well as bytes because a 64x48 picture and its 48x64 rotation hold the same
// number of bytes.
bool SamePixels(const Image& a, const Image& b) {
    return a.Width() == b.Width() && a.Height() == b.Height() && a.Pixels() == b.Pixels();
}

// A page whose questions are answered by the test and whose errors are collected.
struct Page {
    TImageEditorPage page;
    QStringList errors;
    // The answer every changed-file question gets; each question also bumps changedQuestions, so a
    // test can check both that it was asked and what followed.
    TImageEditorPage::ChangedFileAnswer answer = TImageEditorPage::ChangedFileAnswer::Cancel;
    int changedQuestions = 0;
    // What the clip dialog returns; left empty it stands for a cancelled dialog.
    std::optional<ClipChoice> clip;

    // The prompts are replaced before UpdateToolAvailability, so no real dialog opens during a
    // test and errors are collected instead of shown.
    Page() {
        page.resize(900, 600);
        auto& p = page.UserPrompts();
        p.showError = [this](QWidget*, const QString& message) { errors << message; };
        p.askChangedFile = [this](QWidget*, const QString&) {
            ++changedQuestions;
            return answer;
        };
        p.askClip = [this](QWidget*) { return clip; };
        page.UpdateToolAvailability();
    }
    // Reads a details label by its key, such as "width" or "size".
    QString Text(const char* label) const { return page.Label(label)->text(); }
    void Open(const std::string& path) {
        // On failure the collected error messages become the failure text.
        QVERIFY2(page.OpenFile(QString::fromStdString(path)), qPrintable(errors.join('\n')));
    }
};

// A binary PGM of exactly `bytes` bytes: the header's comment takes up the difference.
std::string PgmOfSize(int bytes) {
    // The fixed header is 15 bytes and the pixels 256, so 1023 bytes needs 752 padding characters
    // and 1024 needs 753.
    const int width = 16, height = 16;
    std::string header = "P5\n#\n16 16\n255\n";
    const int padding = bytes - static_cast<int>(header.size()) - width * height;
    // Position 4 is just after the '#', so the padding lengthens the comment line and leaves the
    // rest of the header as it was.
    header.insert(4, std::string(padding, 'x'));
    return header + std::string(width * height, '\x80');
}

// A JPEG of exactly `bytes` bytes: a comment segment after the start marker fills it up.
std::string JpegOfSize(const Image& image, size_t bytes) {
    SaveParams params;
    params.quality = 40;
    std::string jpeg = EncodeImage(image, ImageFormat::Jpg, params);
    // Four bytes go to the segment's marker and its two length bytes; the rest is filler.
    const size_t fill = bytes - jpeg.size() - 4;
    std::string segment = "\xFF\xFE";
    // The big-endian length counts its own two bytes plus the filler, as JPEG segment lengths do.
    segment += static_cast<char>((fill + 2) >> 8);
    segment += static_cast<char>((fill + 2) & 0xFF);
    segment += std::string(fill, ' ');
    // Position 2 is just after the two-byte start marker.
    return jpeg.insert(2, segment);
}

void WaitIdle(PreviewWorker* worker) {
    // Polls the worker for up to ten seconds.
    QTRY_VERIFY_WITH_TIMEOUT(!worker->Busy(), 10000);
    QTest::qWait(20);  // the last ready signal is delivered
}

}  // namespace

class ImageEditorPageTest : public QObject {
    Q_OBJECT

private slots:
    void ShowsTheDetailsOfTheLoadedFile();
    void SizeTextOfTheDetails_data();
    void SizeTextOfTheDetails();
    void UndoGoesBackOneStepOnly();
    void ClipUpdatesTheSizeLabelsRotationsDoNot();
    void ClipWithABadCountChangesNothing();
    void MagicWandAddsWithShiftAndInvertSelectionTakesTheRest();
    void CropAndInvertActOnTheSelection();
    void CutCopyAndPasteGoThroughTheClipboard();
    void SaveAsDoesNotChangeTheFileSaveWrites();
    void SaveAsFlattensTransparency();
    void SaveAsTargetFollowsTheFilterOrTheExtension_data();
    void SaveAsTargetFollowsTheFilterOrTheExtension();
    void SaveAsksBeforeWritingOverAChangedFile_data();
    void SaveAsksBeforeWritingOverAChangedFile();
    void AFileThatCannotBeReadKeepsThePicture();
    void AnotherFileDropsTheEditsAndTheUndoStep();
    void EffectsPreviewFollowsTheControlsAndOkApplies();
    void EffectsCancelChangesNothing();
    void WorkerSkipsSupersededRequests();
};

void ImageEditorPageTest::ShowsTheDetailsOfTheLoadedFile() {
    TempDir dir;
    Image picture = Gradient(640, 480);
    picture.Params().dpiX = picture.Params().dpiY = 96;
    // 52000 bytes is about 50.78 KB and the label reads "Size: 50KB", so the size text truncates
    // rather than rounds.
    test::WriteFile(dir / "holiday.jpg", JpegOfSize(picture, 52000));
    Page p;
    QSignalSpy captions(&p.page, &TEditorPage::captionChanged);
    QSignalSpy progress(&p.page, &TImageEditorPage::progressChanged);
    // Before any file the caption has no file part and the labels show only their captions.
    QCOMPARE(p.page.Caption(), QStringLiteral(" Image Editor"));
    QCOMPARE(p.Text("width"), QStringLiteral("Width:"));
    p.Open(dir / "holiday.jpg");
    QCOMPARE(p.Text("width"), QStringLiteral("Width: 640"));
    QCOMPARE(p.Text("height"), QStringLiteral("Height: 480"));
    QCOMPARE(p.Text("size"), QStringLiteral("Size: 50KB"));
    QCOMPARE(p.Text("dpi"), QStringLiteral("DPI: 96"));
    QVERIFY(p.Text("type").startsWith(QStringLiteral("Image Type: \nJPEG Bitmap (JPG)")));
    QCOMPARE(p.page.Caption(), QStringLiteral(" Image Editor - holiday.jpg"));
    QCOMPARE(captions.last().at(0).toString(), p.page.Caption());
    // The bar moves while loading and is back at 0 at the end.
    QVERIFY(progress.size() >= 3);
    QCOMPARE(progress.last().at(0).toInt(), 0);
    QCOMPARE(p.page.View()->ImageSize(), QSize(640, 480));
}

void ImageEditorPageTest::SizeTextOfTheDetails_data() {
    QTest::addColumn<int>("bytes");
    QTest::addColumn<QString>("text");
    // The two rows sit on either side of the switch from bytes to kilobytes.
    QTest::newRow("below a kilobyte") << 1023 << "Size: 1023 bytes";
    QTest::newRow("one kilobyte") << 1024 << "Size: 1KB";
}

void ImageEditorPageTest::SizeTextOfTheDetails() {
    QFETCH(int, bytes);
    QFETCH(QString, text);
    TempDir dir;
    test::WriteFile(dir / "grey.pgm", PgmOfSize(bytes));
    Page p;
    p.Open(dir / "grey.pgm");
    QCOMPARE(p.Text("size"), text);
}

void ImageEditorPageTest::UndoGoesBackOneStepOnly() {
    TempDir dir;
    SaveImage(Gradient(64, 48), dir / "a.png");
    Page p;
    p.Open(dir / "a.png");
    const Image loaded = p.page.CurrentImage();
    QVERIFY(!p.page.CanUndo());
    p.page.FlipVertical();
    const Image flipped = p.page.CurrentImage();
    // Rotating the 64x48 flipped picture gives 48x64, and the view follows the new size.
    p.page.Rotate90Cw();
    QCOMPARE(p.page.CurrentImage().Width(), 48);
    QCOMPARE(p.page.View()->ImageSize(), QSize(48, 64));
    p.page.Undo();
    QVERIFY(SamePixels(p.page.CurrentImage(), flipped));
    QCOMPARE(p.page.View()->ImageSize(), QSize(64, 48));
    p.page.Undo();  // nothing further back
    QVERIFY(SamePixels(p.page.CurrentImage(), flipped));
    // The flip is still in place, so only the rotation was undone, not the whole history.
    QVERIFY(!SamePixels(p.page.CurrentImage(), loaded));
}

void ImageEditorPageTest::ClipUpdatesTheSizeLabelsRotationsDoNot() {
    TempDir dir;
    SaveImage(Gradient(640, 480), dir / "a.png");
    Page p;
    p.Open(dir / "a.png");
    const Image loaded = p.page.CurrentImage();
    p.clip = ClipChoice{2, QStringLiteral("10")};  // left
    p.page.Clip();
    // Clipping 10 columns from the left of 640 leaves 630.
    QCOMPARE(p.page.CurrentImage().Width(), 630);
    // The former column 10 is the first one now.
    QCOMPARE(p.page.CurrentImage().Row(5)[0], loaded.Row(5)[30]);
    QCOMPARE(p.Text("width"), QStringLiteral("Width: 630"));
    QCOMPARE(p.Text("height"), QStringLiteral("Height: 480"));
    p.page.Rotate90Cw();
    QCOMPARE(p.page.CurrentImage().Width(), 480);
    // The labels still give the clipped size while the picture is now 480 wide: rotation leaves
    // them alone.
    QCOMPARE(p.Text("width"), QStringLiteral("Width: 630"));
    QCOMPARE(p.Text("height"), QStringLiteral("Height: 480"));
    // Clipping again starts from the size in memory.
    p.clip = ClipChoice{0, QStringLiteral("30")};  // top
    // The rotated picture is 480x630 in memory; taking 30 rows from its top leaves 480x600, and
    // the labels now show that.
    p.page.Clip();
    QCOMPARE(p.Text("width"), QStringLiteral("Width: 480"));
    QCOMPARE(p.Text("height"), QStringLiteral("Height: 600"));
}

void ImageEditorPageTest::ClipWithABadCountChangesNothing() {
    TempDir dir;
    SaveImage(Gradient(40, 30), dir / "a.png");
    Page p;
    p.Open(dir / "a.png");
    // One count is not a number and the other is more than the 30 rows; each gives one error and
    // leaves the picture, the undo step and the label untouched.
    for (const char* count : {"ten", "31"}) {
        p.clip = ClipChoice{1, QString::fromLatin1(count)};
        p.page.Clip();
        QCOMPARE(p.page.CurrentImage().Height(), 30);
        QVERIFY(!p.page.CanUndo());
    }
    QCOMPARE(p.errors.size(), 2);
    QVERIFY(p.errors.front().contains(QStringLiteral("ten")));
    QCOMPARE(p.Text("height"), QStringLiteral("Height: 30"));
    p.clip.reset();  // the dialog was cancelled
    p.page.Clip();
    // A cancelled dialog is not an error.
    QCOMPARE(p.errors.size(), 2);
}

void ImageEditorPageTest::MagicWandAddsWithShiftAndInvertSelectionTakesTheRest() {
    TempDir dir;
    // White background with a 20x20 red square (400 pixels) and a 30x30 blue square (900 pixels)
    // that do not touch.
    Image picture(100, 80, PixelKind::Rgb8);
    FillRect(picture, 0, 0, 100, 80, 0xFFFFFF);
    FillRect(picture, 10, 10, 20, 20, 0xFF0000);
    FillRect(picture, 60, 40, 30, 30, 0x0000FF);
    SaveImage(picture, dir / "shapes.png");
    Page p;
    p.page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&p.page));
    p.Open(dir / "shapes.png");
    QTest::qWait(10);
    p.page.Button(QStringLiteral("Magic Wand"))->click();
    TImageView* view = p.page.View();
    // Press and release at one point, mapped from image to viewport coordinates; the .5 offsets
    // aim at pixel centres.
    const auto press = [&](QPointF imagePoint, Qt::KeyboardModifiers modifiers) {
        const QPoint at = view->ImageToViewport(imagePoint).toPoint();
        QTest::mousePress(view->viewport(), Qt::LeftButton, modifiers, at);
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, modifiers, at);
    };
    press({2.5, 2.5}, Qt::NoModifier);
    // The wand on white takes everything but the two squares: 8000 - 400 - 900 = 6700.
    const int64_t white = 100 * 80 - 400 - 900;
    QCOMPARE(p.page.Selection().SelectedCount(), white);
    // Shift adds the red square: 6700 + 400.
    press({20.5, 20.5}, Qt::ShiftModifier);
    QCOMPARE(p.page.Selection().SelectedCount(), white + 400);
    QVERIFY(view->HasSelection());
    // 8000 - 7100 = 900 pixels remain, exactly the blue square.
    p.page.InvertSelection();
    QCOMPARE(p.page.Selection().SelectedCount(), 900);
    QCOMPARE(p.page.Selection().BoundingBox(), (PixelRect{60, 40, 30, 30}));
    // Without Shift a press replaces the selection.
    press({20.5, 20.5}, Qt::NoModifier);
    QCOMPARE(p.page.Selection().SelectedCount(), 400);
    // Wand up: a press selects nothing, a drag draws a rectangle.
    p.page.Button(QStringLiteral("Magic Wand"))->click();
    p.page.Deselect();
    press({50.5, 5.5}, Qt::NoModifier);
    QVERIFY(p.page.Selection().Empty());
}

void ImageEditorPageTest::CropAndInvertActOnTheSelection() {
    TempDir dir;
    SaveImage(Gradient(60, 40), dir / "a.png");
    Page p;
    p.Open(dir / "a.png");
    const Image loaded = p.page.CurrentImage();
    // Crop with nothing selected records no undo step.
    p.page.Crop();  // no selection: nothing
    QVERIFY(!p.page.CanUndo());
    // Emitting the view's signal selects columns 10 to 29 and rows 5 to 14 without any mouse
    // input.
    emit p.page.View()->RectangleSelected(QRect(10, 5, 20, 10));
    p.page.Invert();
    const Image& inverted = p.page.CurrentImage();
    // Pixel (15, 7) lies inside and is inverted; (0, 0) and (40, 20) lie outside and keep their
    // values.
    QCOMPARE(inverted.Row(7)[15 * 3], static_cast<uint8_t>(255 - loaded.Row(7)[15 * 3]));
    QCOMPARE(inverted.Row(0)[0], loaded.Row(0)[0]);
    QCOMPARE(inverted.Row(20)[40 * 3], loaded.Row(20)[40 * 3]);
    p.page.Crop();
    QCOMPARE(p.page.CurrentImage().Width(), 20);
    QCOMPARE(p.page.CurrentImage().Height(), 10);
    QVERIFY(p.page.Selection().Empty());  // the selection went with the old size
    p.page.Invert();                      // no selection: the whole picture
    // The new (0, 0) was (10, 5); it was inverted once inside the selection and once more here, so
    // it is back to its loaded value.
    QCOMPARE(p.page.CurrentImage().Row(0)[0], loaded.Row(5)[10 * 3]);
}

void ImageEditorPageTest::CutCopyAndPasteGoThroughTheClipboard() {
    TempDir dir;
    SaveImage(Gradient(60, 40), dir / "a.png");
    Page p;
    p.Open(dir / "a.png");
    const Image loaded = p.page.CurrentImage();
    QClipboard* clipboard = QGuiApplication::clipboard();
    p.page.Copy();  // nothing selected: the whole picture
    QCOMPARE(clipboard->image().size(), QSize(60, 40));
    // Only the RGB part is compared; the alpha byte of the clipboard pixel is masked off.
    QCOMPARE(clipboard->image().pixel(59, 39) & 0xFFFFFF,
             qRgb(loaded.Row(39)[59 * 3], loaded.Row(39)[59 * 3 + 1], loaded.Row(39)[59 * 3 + 2]) &
                 0xFFFFFFu);
    emit p.page.View()->RectangleSelected(QRect(0, 0, 10, 8));
    p.page.Cut();
    // Cut copies only the 10x8 selection.
    QCOMPARE(clipboard->image().size(), QSize(10, 8));
    QCOMPARE(p.page.CurrentImage().Row(3)[3 * 3], 255);  // filled with the background
    // Pixel (20, 20) lies outside the cut area and is unchanged.
    QCOMPARE(p.page.CurrentImage().Row(20)[20 * 3], loaded.Row(20)[20 * 3]);
    // Another program's picture pastes in, as one undo step.
    QImage other(30, 20, QImage::Format_ARGB32);
    // Green at half transparency, so the paste's alpha plane can be checked for 128.
    other.fill(QColor(10, 200, 30, 128));
    clipboard->setImage(other);
    // The pasted picture replaces the whole page: it is 30 wide and keeps its alpha.
    p.page.Paste();
    QCOMPARE(p.page.CurrentImage().Width(), 30);
    QVERIFY(p.page.CurrentImage().HasAlpha());
    QCOMPARE(p.page.CurrentImage().AlphaRow(0)[0], 128);
    // One Undo brings back the 60x40 picture.
    p.page.Undo();
    QCOMPARE(p.page.CurrentImage().Width(), 60);
}

void ImageEditorPageTest::SaveAsDoesNotChangeTheFileSaveWrites() {
    TempDir dir;
    SaveImage(Gradient(32, 24), dir / "a.bmp");
    Page p;
    p.Open(dir / "a.bmp");
    p.page.FlipHorizontal();
    // Filter 3 with no extension writes copy.png; the page's own file stays a.bmp.
    QVERIFY(p.page.SaveAs(QString::fromStdString(dir / "copy"), 3));  // PNG filter, no extension
    const Image afterSaveAs = p.page.CurrentImage();
    QVERIFY(SamePixels(LoadImage(dir / "copy.png"), afterSaveAs));
    p.page.FlipVertical();
    // Save goes to a.bmp, not to the Save As copy, and keeps the BMP format.
    p.page.Save();
    QVERIFY(p.errors.isEmpty());
    QCOMPARE(p.changedQuestions, 0);
    QCOMPARE(p.page.CurrentFile(), QString::fromStdString(dir / "a.bmp"));
    QVERIFY(SamePixels(LoadImage(dir / "a.bmp"), p.page.CurrentImage()));
    // The copy still holds the picture from before the vertical flip.
    QVERIFY(SamePixels(LoadImage(dir / "copy.png"), afterSaveAs));
    QCOMPARE(SniffImageFormat(dir / "a.bmp"), ImageFormat::Bmp);
    // A second Save finds the file as the first one left it: no question.
    p.page.Save();
    QCOMPARE(p.changedQuestions, 0);
    // Save As the OS/2 entry writes the OS/2 header.
    QVERIFY(p.page.SaveAs(QString::fromStdString(dir / "os2.bmp"), 5));
    QVERIFY(LoadImage(dir / "os2.bmp").Params().bmpOs2);
    // A name without a known extension and no filter is refused, naming it.
    QVERIFY(!p.page.SaveAs(QString::fromStdString(dir / "notes.xyz")));
    QVERIFY(p.errors.back().contains(QStringLiteral("notes.xyz")));
    // The name is refused before anything is written, so no file appears.
    QVERIFY(!test::Exists(dir / "notes.xyz"));
}

void ImageEditorPageTest::SaveAsFlattensTransparency() {
    TempDir dir;
    Image picture(20, 10, PixelKind::Rgb8, true);
    // Every pixel is black; only the first row's alpha is then set to zero.
    FillRect(picture, 0, 0, 20, 10, 0x000000);
    std::fill_n(picture.AlphaRow(0), 20, uint8_t{0});  // first row fully transparent
    SaveImage(picture, dir / "clear.png");
    Page p;
    p.Open(dir / "clear.png");
    QVERIFY(p.page.CurrentImage().HasAlpha());
    QVERIFY(p.page.SaveAs(QString::fromStdString(dir / "flat.png"), 3));
    const Image written = LoadImage(dir / "flat.png");
    QVERIFY(!written.HasAlpha());
    // The transparent black row is flattened to white, while row 5 keeps its black.
    QCOMPARE(written.Row(0)[0], 255);  // on the white background
    QCOMPARE(written.Row(5)[0], 0);
}

void ImageEditorPageTest::SaveAsTargetFollowsTheFilterOrTheExtension_data() {
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<int>("filterIndex");
    QTest::addColumn<QString>("path");
    QTest::addColumn<ImageFormat>("format");
    QTest::addColumn<bool>("os2");
    QTest::newRow("no extension takes the filter's")
        << "/d/pic" << 3 << "/d/pic.png" << ImageFormat::Png << false;
    QTest::newRow("the OS/2 filter")
        << "/d/pic.bmp" << 5 << "/d/pic.bmp" << ImageFormat::Bmp << true;
    QTest::newRow("another format's extension wins over the filter")
        << "/d/pic.png" << 0 << "/d/pic.png" << ImageFormat::Unknown << false;
    QTest::newRow("no filter") << "/d/pic.tga" << -1 << "/d/pic.tga" << ImageFormat::Unknown
                               << false;
    // The filter list has 13 entries, indices 0 to 12, so 13 is one past the end and gives no
    // format.
    QTest::newRow("a filter past the list")
        << "/d/pic" << 13 << "/d/pic" << ImageFormat::Unknown << false;
}

void ImageEditorPageTest::SaveAsTargetFollowsTheFilterOrTheExtension() {
    QFETCH(QString, chosen);
    QFETCH(int, filterIndex);
    QFETCH(QString, path);
    QFETCH(ImageFormat, format);
    QFETCH(bool, os2);
    // Pins the list's length, which the past-the-end row depends on.
    QCOMPARE(SaveAsFilterList().size(), 13);
    const SaveAsTarget target = SaveAsTargetFor(chosen, filterIndex);
    QCOMPARE(target.path, path);
    QCOMPARE(target.format, format);
    QCOMPARE(target.os2, os2);
}

void ImageEditorPageTest::SaveAsksBeforeWritingOverAChangedFile_data() {
    using Answer = TImageEditorPage::ChangedFileAnswer;
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<bool>("fileHoldsEdit");
    QTest::addColumn<bool>("pageShowsOther");
    // Cancel leaves both as they were, Overwrite writes the edit over the other picture, and
    // Reload keeps the file and shows it on the page.
    QTest::newRow("cancel") << Answer::Cancel << false << false;
    QTest::newRow("overwrite") << Answer::Overwrite << true << false;
    QTest::newRow("reload") << Answer::Reload << false << true;
}

void ImageEditorPageTest::SaveAsksBeforeWritingOverAChangedFile() {
    QFETCH(TImageEditorPage::ChangedFileAnswer, answer);
    QFETCH(bool, fileHoldsEdit);
    QFETCH(bool, pageShowsOther);
    TempDir dir;
    SaveImage(Gradient(32, 24), dir / "a.png");
    Page p;
    p.Open(dir / "a.png");
    p.page.Rotate180();
    const Image edited = p.page.CurrentImage();
    // Another program writes the file meanwhile.
    Image other(16, 16, PixelKind::Rgb8);
    // The 16x16 picture stands for another program's write; its width tells it apart from the
    // 32-wide edit.
    SaveImage(other, dir / "a.png");
    p.answer = answer;
    p.page.Save();
    // The file changed after it was opened, so Save asks exactly once.
    QCOMPARE(p.changedQuestions, 1);
    const Image onDisk = LoadImage(dir / "a.png");
    QCOMPARE(SamePixels(onDisk, edited), fileHoldsEdit);
    // Width 16 identifies the other picture on disk; the half-turned edit is still 32 wide.
    QCOMPARE(onDisk.Width() == 16, !fileHoldsEdit);
    QCOMPARE(p.page.CurrentImage().Width() == 16, pageShowsOther);
}

void ImageEditorPageTest::AFileThatCannotBeReadKeepsThePicture() {
    TempDir dir;
    SaveImage(Gradient(32, 24), dir / "good.png");
    test::WriteFile(dir / "broken.png", "\x89PNG\r\n\x1a\n-- not really");
    Page p;
    p.Open(dir / "good.png");
    // Opening the broken file fails and leaves the good file current, with its picture and labels.
    QVERIFY(!p.page.OpenFile(QString::fromStdString(dir / "broken.png")));
    QCOMPARE(p.errors.size(), 1);
    QVERIFY(p.errors.front().contains(QStringLiteral("broken.png")));
    QCOMPARE(p.page.CurrentFile(), QString::fromStdString(dir / "good.png"));
    QCOMPARE(p.page.CurrentImage().Width(), 32);
    QCOMPARE(p.Text("width"), QStringLiteral("Width: 32"));
}

void ImageEditorPageTest::AnotherFileDropsTheEditsAndTheUndoStep() {
    TempDir dir;
    SaveImage(Gradient(32, 24), dir / "a.png");
    SaveImage(Gradient(20, 10), dir / "b.png");
    Page p;
    p.Open(dir / "a.png");
    p.page.Invert();
    QVERIFY(p.page.HoldsEdits());
    // Opening another file drops the edits without a changed-file question.
    p.Open(dir / "b.png");
    QVERIFY(!p.page.HoldsEdits());
    QCOMPARE(p.changedQuestions, 0);
    // Undo cannot bring a.png's picture into b.png.
    QVERIFY(!p.page.CanUndo());
    // Undo does nothing, and the picture stays b.png's 20 columns.
    p.page.Undo();
    QCOMPARE(p.page.CurrentImage().Width(), 20);
    // Revert puts back the file after edits, keeping the labels.
    p.page.Rotate90Ccw();
    // Revert reloads b.png from disk and discards the rotation.
    p.page.RevertToSaved();
    QVERIFY(SamePixels(p.page.CurrentImage(), LoadImage(dir / "b.png")));
}

void ImageEditorPageTest::EffectsPreviewFollowsTheControlsAndOkApplies() {
    Image picture = Gradient(200, 100);
    // The selection covers the left half, columns 0 to 99.
    SelectionMask selection(200, 100);
    selection.SelectRectangle({0, 0, 100, 100});
    TFormImageEffects dialog(EffectPageSet::BrightnessContrast, picture, selection);
    dialog.show();
    QCOMPARE(dialog.Tabs()->count(), 1);
    QCOMPARE(dialog.Tabs()->tabText(0), QStringLiteral("Contrast"));
    // The preview lock starts checked, so a change to the controls brings a new preview.
    QVERIFY(dialog.LockPreview()->isChecked());
    WaitIdle(dialog.Worker());
    const QImage before = dialog.ResultPicture();
    QVERIFY(!before.isNull());
    QSlider* brightness = dialog.CurrentPage()
                              ->findChild<QWidget*>(QStringLiteral("Brightness:"))
                              ->findChild<QSlider*>();
    // Moving the slider makes the worker compute a new preview.
    brightness->setValue(40);
    WaitIdle(dialog.Worker());
    QVERIFY(dialog.ResultPicture() != before);
    // Released, the result waits for "Preview".
    dialog.LockPreview()->setChecked(false);
    WaitIdle(dialog.Worker());
    const QImage held = dialog.ResultPicture();
    brightness->setValue(-40);
    WaitIdle(dialog.Worker());
    // With the lock released, the -40 setting does not reach the preview.
    QCOMPARE(dialog.ResultPicture(), held);
    dialog.accept();
    QVERIFY(dialog.Result().has_value());
    // Accept applies the current control values, brightness -40 and contrast 0, to the selected
    // pixels only.
    const Image expected = AdjustContrast(picture, {-40, 0}, &selection);
    QVERIFY(SamePixels(*dialog.Result(), expected));
    // Column 150 lies outside the left half, so it keeps its original value.
    QCOMPARE(dialog.Result()->Row(50)[150 * 3], picture.Row(50)[150 * 3]);  // not selected

    // Through the page: one undo step.
    TempDir dir;
    SaveImage(picture, dir / "a.png");
    Page p;
    p.Open(dir / "a.png");
    // The effects dialog is replaced by a function returning the expected picture, so the page's
    // handling of the result is tested without a window.
    p.page.UserPrompts().runEffects = [&](QWidget*, EffectPageSet, const Image&,
                                          const SelectionMask&) {
        return std::optional<Image>(expected);
    };
    p.page.ShowEffects(EffectPageSet::BrightnessContrast);
    QVERIFY(SamePixels(p.page.CurrentImage(), expected));
    // One Undo returns the loaded picture.
    p.page.Undo();
    QVERIFY(SamePixels(p.page.CurrentImage(), picture));
}

void ImageEditorPageTest::EffectsCancelChangesNothing() {
    const Image picture = Gradient(64, 64);
    // An empty selection is passed to both dialogs.
    const SelectionMask none;
    for (EffectPageSet set : {EffectPageSet::Effects, EffectPageSet::ColourAdjust}) {
        TFormImageEffects dialog(set, picture, none);
        // Every page makes a preview without an error.
        for (int i = 0; i < dialog.Tabs()->count(); ++i) {
            dialog.Tabs()->setCurrentIndex(i);
            QVERIFY2(!dialog.ComputePreview().isNull(), qPrintable(dialog.Tabs()->tabText(i)));
        }
        WaitIdle(dialog.Worker());
        // Rejecting leaves the dialog without a result.
        dialog.reject();
        QVERIFY(!dialog.Result().has_value());
    }
    TempDir dir;
    SaveImage(picture, dir / "a.png");
    Page p;
    p.Open(dir / "a.png");
    // A function returning no picture stands for a cancelled dialog.
    p.page.UserPrompts().runEffects = [](QWidget*, EffectPageSet, const Image&,
                                         const SelectionMask&) { return std::optional<Image>(); };
    p.page.ShowEffects(EffectPageSet::Effects);
    // No undo step and the same pixels: a cancel changes nothing.
    QVERIFY(!p.page.CanUndo());
    QVERIFY(SamePixels(p.page.CurrentImage(), picture));
}

void ImageEditorPageTest::WorkerSkipsSupersededRequests() {
    PreviewWorker worker;
    // Holds the first job until the other two are queued.
    std::atomic<bool> release{false};
    QStringList shown;
    connect(&worker, &PreviewWorker::ready, &worker,
            [&](const QImage& picture, const QString&) { shown << picture.text("job"); });
    // Each job returns a 1x1 picture tagged with its name; a waiting job spins until release is
    // set.
    const auto job = [&](const char* name, bool wait) {
        // The name, a pointer to a string literal, is captured by value and release by reference,
        // so the job sees the flag change.
        return [&release, name, wait] {
            while (wait && !release) std::this_thread::yield();
            QImage picture(1, 1, QImage::Format_RGB32);
            picture.setText("job", QString::fromLatin1(name));
            return picture;
        };
    };
    // The first job blocks, so the second and third are queued while it runs.
    worker.Request(job("first", true));
    worker.Request(job("second", false));
    worker.Request(job("third", false));
    release = true;
    // The third request supersedes the second before the worker is free, so only first and third
    // reach the ready signal.
    QTRY_COMPARE(shown, (QStringList{"first", "third"}));
    QVERIFY(!worker.Busy());
}

QTEST_MAIN(ImageEditorPageTest)
#include "ImageEditorPageTest.moc"
