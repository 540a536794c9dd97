// The image view: conversion for painting, zoom to fit, zoom about the pointer, rectangle and
// mask selections, transparency over a checkerboard.
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>
#include <cmath>
#include <memory>
#include <vector>

#include "TestPictures.h"
#include "image/ImageToQImage.h"
#include "image/SelectionOutline.h"
#include "image/TImageView.h"
#include "image/ZoomLevels.h"

using namespace tavrik;

namespace {

// A shown view whose viewport is exactly width x height while no scroll bar shows.
struct ShownView {
    TImageView view;
    ShownView(int width, int height) {
        view.resize(width, height);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
    }
    QImage Grab() { return view.viewport()->grab().toImage(); }
};

void Wheel(TImageView& view, QPointF at, int delta) {
    QWheelEvent event(at, view.viewport()->mapToGlobal(at), QPoint(), QPoint(0, delta),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view.viewport(), &event);
}

void Drag(QWidget* widget, QPoint from, QPoint to, Qt::KeyboardModifiers modifiers = {}) {
    QTest::mousePress(widget, Qt::LeftButton, modifiers, from);
    QTest::mouseMove(widget, (from + to) / 2);
    QTest::mouseMove(widget, to);
    QTest::mouseRelease(widget, Qt::LeftButton, modifiers, to);
}

double Perimeter(const SelectionOutline& outline) {
    double length = 0;
    for (const QLine& line : outline.lines) length += std::abs(line.dx()) + std::abs(line.dy());
    return length;
}

}  // namespace

class ImageViewTest : public QObject {
    Q_OBJECT

private slots:
    void ConvertsEveryKindForPainting();
    void ZoomsToFitOnLoadAndOnResize();
    void WheelZoomKeepsThePointUnderThePointer();
    void KeyboardZoomsInOutAndBackToFit();
    void DraggedRectangleIsInPictureCoordinatesAtEveryZoom();
    void ClickReportsThePointWithoutSelecting();
    void EditedPictureKeepsZoomAndScroll();
    void SelectionOutlineIsVisible();
    void MaskOutlineFollowsPixelEdges();
    void CheckerboardShowsUnderTransparentPixelsOnly();
    void FarZoomedOutPictureIsAveragedNotSampled();
};

void ImageViewTest::ConvertsEveryKindForPainting() {
    struct Case {
        const char* name;
        PixelKind kind;
        int alpha;  // -1: no alpha plane
        QRgb expected;
    };
    const Case cases[] = {
        {"colour", PixelKind::Rgb8, -1, qRgb(200, 100, 50)},
        {"grey", PixelKind::Grey8, -1, qRgb(200, 200, 200)},
        {"colour, half transparent", PixelKind::Rgb8, 128, qRgba(200, 100, 50, 128)},
        {"colour, transparent", PixelKind::Rgb8, 0, qRgba(0, 0, 0, 0)},
        {"grey, opaque alpha", PixelKind::Grey8, 255, qRgb(200, 200, 200)},
    };
    for (const Case& c : cases) {
        // Odd width: rows of the source are not padded, rows of a QImage are.
        Image image = test::FlatPicture(5, 3, 0xC86432, c.alpha);
        if (c.kind == PixelKind::Grey8) {
            image = Image(5, 3, PixelKind::Grey8, c.alpha >= 0);
            std::fill(image.Pixels().begin(), image.Pixels().end(), 200);
            std::fill(image.Alpha().begin(), image.Alpha().end(), c.alpha);
        }
        Image taken = image;
        for (const QImage& shown : {ToQImage(image), ToQImage(std::move(taken))}) {
            QCOMPARE(shown.size(), QSize(5, 3));
            QCOMPARE(shown.hasAlphaChannel(), c.alpha >= 0);
            for (int y = 0; y < 3; ++y) {
                for (int x = 0; x < 5; ++x) {
                    // Premultiplied in the QImage: allow the rounding of undoing that.
                    const QRgb got = qUnpremultiply(shown.pixel(x, y));
                    QVERIFY2(std::abs(qRed(got) - qRed(c.expected)) <= 1 &&
                                 std::abs(qGreen(got) - qGreen(c.expected)) <= 1 &&
                                 std::abs(qBlue(got) - qBlue(c.expected)) <= 1 &&
                                 qAlpha(got) == qAlpha(c.expected),
                             qPrintable(QString("%1: %2").arg(c.name).arg(got, 8, 16)));
                }
            }
        }
        QVERIFY(taken.Empty());
    }
    QVERIFY(ToQImage(Image()).isNull());
}

void ImageViewTest::ZoomsToFitOnLoadAndOnResize() {
    struct Case {
        int width, height;
        double zoom;  // in a 400 x 300 view
    };
    const Case cases[] = {
        {40, 30, 10.0},    // small: enlarged
        {2000, 500, 0.2},  // wide: width fills
        {300, 3000, 0.1},  // tall: height fills
        {400, 300, 1.0},
    };
    ShownView shown(400, 300);
    TImageView& view = shown.view;
    for (const Case& c : cases) {
        view.SetImage(test::FlatPicture(c.width, c.height, 0x336699));
        QVERIFY(std::abs(view.Zoom() - c.zoom) < 1e-9);
        // Whole and centred, nothing to scroll.
        const QPointF topLeft = view.ImageToViewport({0, 0});
        const QPointF bottomRight = view.ImageToViewport({double(c.width), double(c.height)});
        QVERIFY(topLeft.x() >= 0 && topLeft.y() >= 0);
        QVERIFY(bottomRight.x() <= 400.001 && bottomRight.y() <= 300.001);
        QVERIFY(std::abs(topLeft.x() - (400 - bottomRight.x())) <= 1);
        QVERIFY(std::abs(topLeft.y() - (300 - bottomRight.y())) <= 1);
        QCOMPARE(view.horizontalScrollBar()->maximum(), 0);
        QCOMPARE(view.verticalScrollBar()->maximum(), 0);
    }
    // Still fitted when the view changes size, until the user zooms.
    view.SetImage(test::FlatPicture(800, 600, 0x336699));
    view.resize(200, 300);
    QTRY_VERIFY(std::abs(view.Zoom() - 0.25) < 1e-9);
    view.SetZoom(1.0);
    view.resize(400, 300);
    QCoreApplication::processEvents();
    QCOMPARE(view.Zoom(), 1.0);
}

void ImageViewTest::WheelZoomKeepsThePointUnderThePointer() {
    ShownView shown(400, 300);
    TImageView& view = shown.view;
    view.SetImage(test::FlatPicture(1600, 1200, 0x808080));
    view.SetZoom(1.0);  // larger than the view both ways: the anchor can stay put
    view.horizontalScrollBar()->setValue(500);
    view.verticalScrollBar()->setValue(300);
    QSignalSpy zoomed(&view, &TImageView::ZoomChanged);
    for (const QPointF pointer : {QPointF(50, 40), QPointF(300, 200), QPointF(123, 250)}) {
        for (int delta : {120, 240, -120, -360}) {
            const QPointF under = view.ViewportToImage(pointer);
            const double before = view.Zoom();
            Wheel(view, pointer, delta);
            QVERIFY(std::abs(view.Zoom() - before * std::pow(1.25, delta / 120.0)) < 1e-9);
            const QPointF now = view.ImageToViewport(under);
            QVERIFY2(std::abs(now.x() - pointer.x()) <= 1 && std::abs(now.y() - pointer.y()) <= 1,
                     qPrintable(QString("moved to %1,%2").arg(now.x()).arg(now.y())));
        }
    }
    QCOMPARE(zoomed.count(), 12);
}

void ImageViewTest::KeyboardZoomsInOutAndBackToFit() {
    ShownView shown(400, 300);
    TImageView& view = shown.view;
    view.SetImage(test::FlatPicture(800, 600, 0x808080));
    const double fit = view.Zoom();
    QTest::keyClick(&view, Qt::Key_Plus, Qt::ControlModifier);
    QVERIFY(std::abs(view.Zoom() - fit * 1.25) < 1e-9);
    QTest::keyClick(&view, Qt::Key_Minus, Qt::ControlModifier);
    QTest::keyClick(&view, Qt::Key_Minus, Qt::ControlModifier);
    QVERIFY(std::abs(view.Zoom() - fit / 1.25) < 1e-9);
    QTest::keyClick(&view, Qt::Key_0, Qt::ControlModifier);
    QVERIFY(std::abs(view.Zoom() - fit) < 1e-9);
}

void ImageViewTest::DraggedRectangleIsInPictureCoordinatesAtEveryZoom() {
    struct Case {
        double zoom;
        QPoint from, to;  // viewport, with the picture scrolled to its top-left corner
        QRect expected;
    };
    const Case cases[] = {
        {1.0, {20, 30}, {120, 90}, {20, 30, 100, 60}},
        {0.5, {20, 30}, {120, 90}, {40, 60, 200, 120}},
        {2.0, {20, 30}, {120, 90}, {10, 15, 50, 30}},
        {4.0, {20, 30}, {122, 90}, {5, 7, 26, 16}},       // partly covered pixels count
        {2.0, {120, 90}, {20, 30}, {10, 15, 50, 30}},     // dragged up and left
        {0.25, {35, 5}, {299, 199}, {40, 20, 960, 776}},  // centred across; past the right edge
    };
    ShownView shown(300, 200);
    TImageView& view = shown.view;
    view.SetImage(test::FlatPicture(1000, 800, 0x808080));
    QSignalSpy selected(&view, &TImageView::RectangleSelected);
    for (const Case& c : cases) {
        view.SetZoom(c.zoom);
        view.horizontalScrollBar()->setValue(0);
        view.verticalScrollBar()->setValue(0);
        selected.clear();
        Drag(view.viewport(), c.from, c.to);
        QCOMPARE(selected.count(), 1);
        QCOMPARE(selected.at(0).at(0).toRect(), c.expected);
        QCOMPARE(view.SelectionBounds(), c.expected);
    }
    // With rectangles turned off (a magic wand is active) a drag selects nothing.
    view.ClearSelection();
    view.SetRectangleSelectionEnabled(false);
    selected.clear();
    Drag(view.viewport(), {20, 30}, {120, 90});
    QCOMPARE(selected.count(), 0);
    QVERIFY(!view.HasSelection());
}

void ImageViewTest::ClickReportsThePointWithoutSelecting() {
    ShownView shown(300, 200);
    TImageView& view = shown.view;
    view.SetImage(test::FlatPicture(150, 100, 0x808080));  // zoom 2, fills the view
    QSignalSpy pressed(&view, &TImageView::PointPressed);
    QSignalSpy selected(&view, &TImageView::RectangleSelected);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::ShiftModifier, {61, 41});
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, {299, 199});
    QCOMPARE(pressed.count(), 2);
    QCOMPARE(pressed.at(0).at(0).toPoint(), QPoint(30, 20));
    QCOMPARE(pressed.at(0).at(1).toBool(), true);
    QCOMPARE(pressed.at(1).at(0).toPoint(), QPoint(149, 99));
    QCOMPARE(pressed.at(1).at(1).toBool(), false);
    QCOMPARE(selected.count(), 0);

    // Outside the picture: nothing to report.
    view.SetImage(test::FlatPicture(100, 100, 0x808080));  // zoom 2, centred: 200 x 200 at x 50
    pressed.clear();
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, {10, 100});
    QCOMPARE(pressed.count(), 0);
}

void ImageViewTest::EditedPictureKeepsZoomAndScroll() {
    ShownView shown(300, 200);
    TImageView& view = shown.view;
    view.SetImage(test::FlatPicture(1000, 800, 0x808080));
    view.SetZoom(2.0);
    view.horizontalScrollBar()->setValue(700);
    view.verticalScrollBar()->setValue(500);
    const QPointF centre = view.ViewportToImage(QRectF(view.viewport()->rect()).center());
    view.SetSelectionRect({10, 10, 50, 50});

    // Same size (an effect): zoom, scroll and selection stay.
    view.ReplaceImage(test::FlatPicture(1000, 800, 0x102030));
    QCOMPARE(view.Zoom(), 2.0);
    QCOMPARE(view.horizontalScrollBar()->value(), 700);
    QCOMPARE(view.verticalScrollBar()->value(), 500);
    QVERIFY(view.HasSelection());
    QCOMPARE(test::RgbAt(view.ShownImage(), 0, 0), 0x102030u);

    // Another size (a rotation): same zoom, the same picture point in the middle, no selection.
    view.ReplaceImage(test::FlatPicture(800, 1000, 0x102030));
    QCOMPARE(view.Zoom(), 2.0);
    const QPointF now = view.ViewportToImage(QRectF(view.viewport()->rect()).center());
    QVERIFY(std::abs(now.x() - centre.x()) <= 1 && std::abs(now.y() - centre.y()) <= 1);
    QVERIFY(!view.HasSelection());

    // A new picture is fitted again.
    view.SetImage(test::FlatPicture(600, 400, 0x102030));
    QCOMPARE(view.Zoom(), 0.5);
}

void ImageViewTest::SelectionOutlineIsVisible() {
    ShownView shown(200, 200);
    TImageView& view = shown.view;
    const uint32_t grey = 0x808080;
    view.SetImage(test::FlatPicture(100, 100, grey));  // zoom 2
    auto outlined = [&](int x, int y) { return test::RgbAt(shown.Grab(), x, y) != grey; };

    view.SetSelectionRect(QRect(10, 10, 30, 20));  // viewport 20..80 x 20..60
    QVERIFY(outlined(20, 20) || outlined(21, 20));
    QVERIFY(outlined(50, 60) || outlined(51, 60) || outlined(50, 59));
    QVERIFY(!outlined(50, 40));

    // A mask: the outline goes round the selected pixels, inside stays the picture's.
    std::vector<uint8_t> mask(100 * 100, 0);
    for (int y = 50; y < 70; ++y) {
        for (int x = 60; x < 90; ++x) mask[y * 100 + x] = 1;
    }
    view.SetSelectionMask(mask);
    QCOMPARE(view.SelectionBounds(), QRect(60, 50, 30, 20));
    QVERIFY(!outlined(21, 20) && !outlined(20, 20));  // the rectangle has gone
    bool edge = false;
    for (int x = 120; x < 180; ++x) edge = edge || outlined(x, 100);
    QVERIFY(edge);
    QVERIFY(!outlined(150, 120));

    view.ClearSelection();
    QVERIFY(!view.HasSelection());
    for (int x = 120; x < 180; ++x) QVERIFY(!outlined(x, 100));
}

void ImageViewTest::MaskOutlineFollowsPixelEdges() {
    struct Case {
        const char* name;
        int width, height;
        const char* pixels;  // '#' selected
        double perimeter;
        int segments;  // straight sides are joined into one segment
        QRect bounds;
    };
    const Case cases[] = {
        {"one pixel", 3, 3, "...#.....", 4, 4, {0, 1, 1, 1}},
        {"everything", 4, 3, "############", 14, 4, {0, 0, 4, 3}},
        {"ring", 3, 3, "####.####", 16, 8, {0, 0, 3, 3}},
        {"diagonal pair", 2, 2, "#..#", 8, 6, {0, 0, 2, 2}},
        {"nothing", 2, 2, "....", 0, 0, {}},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> mask;
        for (const char* p = c.pixels; *p; ++p) mask.push_back(*p == '#' ? 255 : 0);
        const SelectionOutline outline = OutlineOfMask(mask, c.width, c.height);
        QVERIFY2(Perimeter(outline) == c.perimeter, c.name);
        QVERIFY2(static_cast<int>(outline.lines.size()) == c.segments, c.name);
        QVERIFY2(outline.bounds == c.bounds, c.name);
    }
    // A mask of the wrong size is not read past its end.
    const std::vector<uint8_t> tooShort(5, 1);
    QVERIFY(OutlineOfMask(tooShort, 3, 3).lines.empty());
}

void ImageViewTest::CheckerboardShowsUnderTransparentPixelsOnly() {
    ShownView shown(64, 64);
    TImageView& view = shown.view;
    // Left half transparent, right half opaque red: zoom 1, filling the view.
    Image image = test::FlatPicture(64, 64, 0xFF0000, 255);
    for (int y = 0; y < 64; ++y) std::fill_n(image.AlphaRow(y), 32, 0);
    view.SetImage(image);
    QCOMPARE(view.Zoom(), 1.0);
    const QImage grab = shown.Grab();
    const uint32_t a = test::RgbAt(grab, 2, 2), b = test::RgbAt(grab, 10, 2);
    QVERIFY(a != b);                        // two shades...
    QCOMPARE(test::RgbAt(grab, 2, 10), b);  // ...in squares
    QCOMPARE(test::RgbAt(grab, 10, 10), a);
    QCOMPARE(test::RgbAt(grab, 18, 18), a);
    for (int y = 0; y < 64; y += 7) {
        for (int x = 32; x < 64; x += 5) QCOMPARE(test::RgbAt(grab, x, y), 0xFF0000u);
    }

    // An opaque picture has no checkerboard.
    view.SetImage(test::FlatPicture(64, 64, 0x00FF00));
    const QImage opaque = shown.Grab();
    QCOMPARE(test::RgbAt(opaque, 2, 2), 0x00FF00u);
    QCOMPARE(test::RgbAt(opaque, 10, 2), 0x00FF00u);
}

void ImageViewTest::FarZoomedOutPictureIsAveragedNotSampled() {
    // One-pixel black and white columns: painted at 1/10 they must come out grey everywhere.
    Image stripes(2000, 1000, PixelKind::Grey8);
    for (int y = 0; y < stripes.Height(); ++y) {
        for (int x = 0; x < stripes.Width(); ++x) stripes.Row(y)[x] = x % 2 ? 255 : 0;
    }
    auto allGrey = [](const QImage& grab) {
        for (int x = 5; x < 195; x += 3) {
            const int level = qGray(grab.pixel(x, 50));
            if (level < 90 || level > 165) return false;
        }
        return true;
    };
    ShownView shown(200, 100);
    shown.view.SetImage(stripes);
    QVERIFY(std::abs(shown.view.Zoom() - 0.1) < 1e-9);
    // The reduced copies are made on a worker; the view repaints when they arrive.
    QTRY_VERIFY(allGrey(shown.Grab()));

    // A view gone before its copies arrive does not receive them.
    for (int i = 0; i < 3; ++i) {
        auto gone = std::make_unique<TImageView>();
        gone->SetImage(stripes);
    }
    QTest::qWait(300);

    // Halving averages up to four pixels; an odd side keeps its last column and row.
    QImage odd(3, 3, QImage::Format_Grayscale8);
    const uint8_t values[9] = {0, 100, 40, 200, 60, 80, 10, 20, 250};
    for (int i = 0; i < 9; ++i) odd.scanLine(i / 3)[i % 3] = values[i];
    const QImage half = Halved(odd);
    QCOMPARE(half.size(), QSize(2, 2));
    QCOMPARE(int(half.constScanLine(0)[0]), 90);  // (0 + 100 + 200 + 60) / 4
    QCOMPARE(int(half.constScanLine(0)[1]), 60);  // (40 + 40 + 80 + 80) / 4
    QCOMPARE(int(half.constScanLine(1)[0]), 15);  // (10 + 20 + 10 + 20) / 4
    QCOMPARE(int(half.constScanLine(1)[1]), 250);
    // Three bytes a pixel: channels stay apart.
    QImage colour(3, 1, QImage::Format_RGB888);
    const uint8_t rgb[9] = {10, 20, 30, 50, 60, 70, 200, 100, 0};
    std::copy(rgb, rgb + 9, colour.scanLine(0));
    const QImage colourHalf = Halved(colour);
    QCOMPARE(colourHalf.pixel(0, 0), qRgb(30, 40, 50));
    QCOMPARE(colourHalf.pixel(1, 0), qRgb(200, 100, 0));
}

QTEST_MAIN(ImageViewTest)
#include "ImageViewTest.moc"
