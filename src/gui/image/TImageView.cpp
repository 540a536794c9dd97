/*
 * Shows a QImage inside a scroll area at a zoom factor. The zoom and the scroll bar values
 * together give Origin(), and every conversion, paint and mouse handler works from it. Show,
 * Replace and Clear store the picture and call ResetLevels, which starts building reduced copies
 * on a worker thread; they then reapply the zoom. ApplyZoom clamps the factor, resizes the scroll
 * ranges and scrolls so that an anchor point stays put. Presses, drags and middle-button pans are
 * tracked in a few flags, and the selection outline is drawn in picture coordinates through a
 * transform.
 */
#include "image/TImageView.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QScrollBar>
#include <QThreadPool>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <memory>

#include "image/ImageToQImage.h"

namespace tavrik {
namespace {

// ApplyZoom widens these bounds to take in FitZoom, so fitting is always reachable: a 10x10
// picture in an 800-pixel view fits at 80, above 32.
constexpr double kMaxZoom = 32.0;
constexpr double kMinZoom = 0.01;
constexpr double kZoomStep = 1.25;  // one wheel notch or one key press
constexpr int kDragThreshold = 3;   // pixels the pointer moves before a press becomes a drag
constexpr int kCheckerSquare = 8;
constexpr int kSmallestLevel = 64;  // reduced copies go down to this size

// Built on the first call only (a function-local static): a 16x16 tile of four 8-pixel squares,
// white and light grey, which repeats as a checkerboard.
const QBrush& CheckerBrush() {
    static const QBrush brush = [] {
        QPixmap tile(2 * kCheckerSquare, 2 * kCheckerSquare);
        tile.fill(QColor(255, 255, 255));
        QPainter painter(&tile);
        const QColor dark(204, 204, 204);
        painter.fillRect(kCheckerSquare, 0, kCheckerSquare, kCheckerSquare, dark);
        painter.fillRect(0, kCheckerSquare, kCheckerSquare, kCheckerSquare, dark);
        return QBrush(tile);
    }();
    return brush;
}

}  // namespace

TImageView::TImageView(QWidget* parent)
    : QAbstractScrollArea(parent), alive_(std::make_shared<TImageView*>(this)) {
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::WheelFocus);
    // Without tracking, moves arrive only while a button is held, which is all that dragging and
    // panning need.
    viewport()->setMouseTracking(false);
    // paintEvent fills every exposed area itself.
    viewport()->setAutoFillBackground(false);
    horizontalScrollBar()->setSingleStep(20);
    verticalScrollBar()->setSingleStep(20);
}

void TImageView::SetImage(const Image& image) {
    Show(ToQImage(image));
}
void TImageView::SetImage(Image&& image) {
    Show(ToQImage(std::move(image)));
}
void TImageView::ReplaceImage(const Image& image) {
    Replace(ToQImage(image));
}
void TImageView::ReplaceImage(Image&& image) {
    Replace(ToQImage(std::move(image)));
}

// The picture must be stored before ZoomToFit, because FitZoom reads its size.
void TImageView::Show(QImage shown) {
    image_ = std::move(shown);
    ResetLevels();
    selection_ = {};
    rubberBand_ = pressed_ = false;
    ZoomToFit();
}

// The centre is taken before the picture changes, while Origin still reflects the old size. For
// example, a centre at picture (500, 300) at zoom 2 in an 800x600 view gives horizontal value
// 500*2-400 = 600 and vertical 300*2-300 = 300.
void TImageView::Replace(QImage shown) {
    const QSize oldSize = image_.size();
    const QPointF centre = ViewportToImage(QRectF(viewport()->rect()).center());
    image_ = std::move(shown);
    ResetLevels();
    if (image_.size() != oldSize) selection_ = {};
    if (fitting_) {
        ZoomToFit();
    } else {
        ApplyZoom(zoom_, QRectF(viewport()->rect()).center());
        horizontalScrollBar()->setValue(qRound(centre.x() * zoom_ - viewport()->width() / 2.0));
        verticalScrollBar()->setValue(qRound(centre.y() * zoom_ - viewport()->height() / 2.0));
    }
    viewport()->update();
}

void TImageView::Clear() {
    image_ = QImage();
    ResetLevels();
    selection_ = {};
    rubberBand_ = pressed_ = false;
    ZoomToFit();
}

// maximumViewportSize excludes the scroll bars, so a fitted picture needs none. For example,
// 4000x3000 in 800x600 gives min(0.2, 0.2) = 0.2.
double TImageView::FitZoom() const {
    if (image_.isNull()) return 1.0;
    const QSize area = maximumViewportSize();
    return std::min(static_cast<double>(area.width()) / image_.width(),
                    static_cast<double>(area.height()) / image_.height());
}

// Clearing fitting_ makes later resizes keep this zoom.
void TImageView::ZoomAt(double zoom, QPointF anchor) {
    fitting_ = false;
    ApplyZoom(zoom, anchor);
}

void TImageView::SetZoom(double zoom) {
    ZoomAt(zoom, QRectF(viewport()->rect()).center());
}

void TImageView::ZoomToFit() {
    fitting_ = true;
    // When fitted, the content is no larger than the view, so Origin centres it and the anchor's
    // scroll values are clamped to the empty range.
    ApplyZoom(FitZoom(), QPointF());
}

void TImageView::ZoomIn() {
    SetZoom(zoom_ * kZoomStep);
}
void TImageView::ZoomOut() {
    SetZoom(zoom_ / kZoomStep);
}

void TImageView::ApplyZoom(double zoom, QPointF anchor) {
    // This must be taken before zoom_ changes, because ViewportToImage uses the old zoom and
    // origin.
    const QPointF fixed = ViewportToImage(anchor);
    const double lowest = std::min(kMinZoom, FitZoom());
    zoom = std::clamp(zoom, lowest, std::max(kMaxZoom, FitZoom()));
    const bool changed = zoom != zoom_;
    zoom_ = zoom;
    // The ranges must grow before setValue, or the new values would be clamped to the old range.
    // For example, anchor x 100 over picture x 50 at zoom 4 gives value 50*4-100 = 100.
    UpdateScrollBars();
    // Scroll so that the picture point under the anchor stays under it.
    horizontalScrollBar()->setValue(qRound(fixed.x() * zoom_ - anchor.x()));
    verticalScrollBar()->setValue(qRound(fixed.y() * zoom_ - anchor.y()));
    viewport()->update();
    // Only a real change is reported, so clamping at a bound emits nothing.
    if (changed) emit ZoomChanged(zoom_);
}

QSizeF TImageView::ContentSize() const {
    if (image_.isNull()) return {};
    return QSizeF(image_.width() * zoom_, image_.height() * zoom_);
}

// For example, content 500 wide in an 800-wide view gives x = floor(150) = 150, and scroll values
// are ignored on that axis.
QPointF TImageView::Origin() const {
    const QSizeF content = ContentSize();
    const QSize area = viewport()->size();
    // A picture smaller than the view is centred on whole pixels; a larger one scrolls.
    const double x = content.width() <= area.width()
                         ? std::floor((area.width() - content.width()) / 2)
                         : -horizontalScrollBar()->value();
    const double y = content.height() <= area.height()
                         ? std::floor((area.height() - content.height()) / 2)
                         : -verticalScrollBar()->value();
    return {x, y};
}

void TImageView::UpdateScrollBars() {
    const QSizeF content = ContentSize();
    const QSize area = viewport()->size();
    // qCeil keeps the last fractional column reachable: content 1000.4 wide in an 800-wide area
    // gives a maximum of 201.
    horizontalScrollBar()->setRange(0, std::max(0, qCeil(content.width()) - area.width()));
    verticalScrollBar()->setRange(0, std::max(0, qCeil(content.height()) - area.height()));
    horizontalScrollBar()->setPageStep(area.width());
    verticalScrollBar()->setPageStep(area.height());
}

// Inverse of ImageToViewport; both use the current origin and zoom.
QPointF TImageView::ViewportToImage(QPointF point) const {
    const QPointF origin = Origin();
    return {(point.x() - origin.x()) / zoom_, (point.y() - origin.y()) / zoom_};
}

QPointF TImageView::ImageToViewport(QPointF point) const {
    const QPointF origin = Origin();
    return {origin.x() + point.x() * zoom_, origin.y() + point.y() * zoom_};
}

void TImageView::SetSelectionRect(const QRect& rect) {
    // normalized() accepts rectangles with negative width or height, and the result is cut to the
    // picture.
    ShowSelection(OutlineOfRect(rect.normalized() & QRect(QPoint(), image_.size())));
}

void TImageView::SetSelectionMask(std::span<const uint8_t> mask) {
    ShowSelection(OutlineOfMask(mask, image_.width(), image_.height()));
}

void TImageView::ClearSelection() {
    ShowSelection({});
}

void TImageView::ShowSelection(SelectionOutline selection) {
    selection_ = std::move(selection);
    viewport()->update();
}

void TImageView::SetRectangleSelectionEnabled(bool enabled) {
    rectangleSelection_ = enabled;
    // A rubber band in progress is dropped. pressed_ stays set, so the release that follows emits
    // nothing.
    if (!enabled && rubberBand_) {
        rubberBand_ = false;
        viewport()->update();
    }
}

void TImageView::ResetLevels() {
    // Painting can use the full picture at once; pictures up to 64x64 get no reductions.
    levels_.Reset(image_);
    if (image_.width() <= kSmallestLevel && image_.height() <= kSmallestLevel) return;
    // Halving a large picture takes a while: paint it now, sharper when the copies arrive.
    const quint64 generation = ++levelsGeneration_;
    std::weak_ptr<TImageView*> view = alive_;
    // The worker holds its own QImage, so later assignments to image_ do not touch it.
    QThreadPool::globalInstance()->start([view, generation, picture = image_] {
        std::vector<QImage> reductions = MakeReductions(picture, kSmallestLevel);
        // A queued call with qApp as context runs the lambda on the application's thread through
        // its event loop.
        QMetaObject::invokeMethod(
            qApp,
            [view, generation, reductions = std::move(reductions)]() mutable {
                // On the user-interface thread, where the view may have gone meanwhile.
                if (const auto alive = view.lock()) {
                    (*alive)->AdoptLevels(generation, std::move(reductions));
                }
            },
            Qt::QueuedConnection);
    });
}

void TImageView::AdoptLevels(quint64 generation, std::vector<QImage> reductions) {
    if (generation != levelsGeneration_) return;  // made for a picture shown before
    levels_.Adopt(std::move(reductions));
    viewport()->update();
}

// scale maps full-picture coordinates onto the chosen level. With scale 0.25, source x 400 becomes
// 100.
void TImageView::PaintPicture(QPainter& painter, const QRectF& target, const QRectF& source) {
    double scale = 1.0;
    const QImage& level = levels_.ForZoom(zoom_, &scale);
    const QRectF from(source.x() * scale, source.y() * scale, source.width() * scale,
                      source.height() * scale);
    // Enlarged pixels stay sharp squares; reduced ones are blended.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, zoom_ / scale < 1.0);
    painter.drawImage(target, level, from);
}

void TImageView::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    const QRect area = event->rect();
    // This paints the ground around the picture; the picture is then drawn only over the part of
    // the exposed area it covers.
    painter.fillRect(area, palette().color(QPalette::Mid));
    if (image_.isNull()) return;

    const QPointF origin = Origin();
    const QRectF picture(origin, ContentSize());
    const QRectF target = picture.intersected(QRectF(area));
    if (!target.isEmpty()) {
        if (image_.hasAlphaChannel()) {
            // Anchoring the tile to the picture origin makes the checkerboard scroll with the
            // picture.
            painter.setBrushOrigin(origin);
            painter.fillRect(target, CheckerBrush());
        }
        const QRectF source((target.x() - origin.x()) / zoom_, (target.y() - origin.y()) / zoom_,
                            target.width() / zoom_, target.height() / zoom_);
        PaintPicture(painter, target, source);
    }

    // While dragging, the rubber band replaces the stored selection.
    if (rubberBand_) {
        PaintOutline(painter, OutlineOfRect(RubberBandRect()).lines);
    } else {
        PaintOutline(painter, selection_.lines);
    }
}

void TImageView::PaintOutline(QPainter& painter, const std::vector<QLine>& lines) {
    if (lines.empty()) return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    // The lines are in picture coordinates and this transform maps them. A cosmetic pen of width 0
    // stays one pixel wide at any zoom, and save/restore keeps the transform from leaking.
    painter.setTransform(QTransform(zoom_, 0, 0, zoom_, Origin().x(), Origin().y()));
    // White under black dashes: visible on any picture.
    QPen pen(Qt::white, 0);
    pen.setCosmetic(true);
    painter.setPen(pen);
    painter.drawLines(lines.data(), static_cast<int>(lines.size()));
    pen.setColor(Qt::black);
    pen.setDashPattern({4, 4});
    painter.setPen(pen);
    painter.drawLines(lines.data(), static_cast<int>(lines.size()));
    painter.restore();
}

void TImageView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    if (fitting_) {
        // A fitted view refits on resize; otherwise only the scroll ranges change, and the zoom is
        // kept.
        ApplyZoom(FitZoom(), QPointF());
    } else {
        UpdateScrollBars();
    }
}

// Origin reads the scroll values, so the whole view is repainted rather than scrolled.
void TImageView::scrollContentsBy(int, int) {
    viewport()->update();
}

void TImageView::wheelEvent(QWheelEvent* event) {
    const int notches = event->angleDelta().y();
    // A horizontal wheel, or an empty view, falls back to scrolling.
    if (image_.isNull() || notches == 0) {
        QAbstractScrollArea::wheelEvent(event);
        return;
    }
    // 120 units make one notch, so 240 zooms by 1.25^2 = 1.5625, and high-resolution wheels give
    // fractional powers.
    ZoomAt(zoom_ * std::pow(kZoomStep, notches / 120.0), event->position());
    event->accept();
}

// floor/ceil widens the band to the whole pixels covering both points. Press (2.3, 5.7) and
// current (0.5, 1.2) give QRect(0, 1, 3, 5); the drag can leave the picture, hence the clip.
QRect TImageView::RubberBandRect() const {
    const double left = std::floor(std::min(pressImage_.x(), currentImage_.x()));
    const double top = std::floor(std::min(pressImage_.y(), currentImage_.y()));
    const double right = std::ceil(std::max(pressImage_.x(), currentImage_.x()));
    const double bottom = std::ceil(std::max(pressImage_.y(), currentImage_.y()));
    const QRect rect(static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left),
                     static_cast<int>(bottom - top));
    return rect & QRect(QPoint(), image_.size());
}

void TImageView::mousePressEvent(QMouseEvent* event) {
    // Panning starts anywhere, even with no picture.
    if (event->button() == Qt::MiddleButton) {
        panning_ = true;
        panLast_ = event->position().toPoint();
        viewport()->setCursor(Qt::ClosedHandCursor);
        return;
    }
    if (event->button() != Qt::LeftButton || image_.isNull()) return;
    const QPointF point = ViewportToImage(event->position());
    // Presses outside the picture are ignored, so they start neither a press nor a rubber band.
    if (!QRectF(QPointF(), image_.size()).contains(point)) return;
    pressed_ = true;
    pressPos_ = event->position().toPoint();
    pressImage_ = currentImage_ = point;
    // The right and bottom edges belong to the last pixel.
    const QPoint pixel(std::min(static_cast<int>(point.x()), image_.width() - 1),
                       std::min(static_cast<int>(point.y()), image_.height() - 1));
    emit PointPressed(pixel, event->modifiers().testFlag(Qt::ShiftModifier));
}

// Panning subtracts the motion, so the picture follows the hand; setValue clamps at the ends.
void TImageView::mouseMoveEvent(QMouseEvent* event) {
    if (panning_) {
        const QPoint now = event->position().toPoint();
        const QPoint moved = now - panLast_;
        panLast_ = now;
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() - moved.x());
        verticalScrollBar()->setValue(verticalScrollBar()->value() - moved.y());
        return;
    }
    if (!pressed_ || !rectangleSelection_) return;
    // Movements under 3 pixels (Manhattan distance) are ignored until the band starts; after that,
    // every move updates it.
    if (!rubberBand_ &&
        (event->position().toPoint() - pressPos_).manhattanLength() < kDragThreshold) {
        return;
    }
    rubberBand_ = true;
    currentImage_ = ViewportToImage(event->position());
    viewport()->update();
}

void TImageView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::MiddleButton && panning_) {
        panning_ = false;
        viewport()->unsetCursor();
        return;
    }
    if (event->button() != Qt::LeftButton || !pressed_) return;
    pressed_ = false;
    if (!rubberBand_) return;
    rubberBand_ = false;
    currentImage_ = ViewportToImage(event->position());
    const QRect rect = RubberBandRect();
    ShowSelection(OutlineOfRect(rect));
    // The outline is shown even for an empty rectangle, but only a non-empty one is reported.
    if (!rect.isEmpty()) emit RectangleSelected(rect);
}

void TImageView::keyPressEvent(QKeyEvent* event) {
    const bool ctrl = event->modifiers().testFlag(Qt::ControlModifier);
    // Ctrl with the = key zooms in as well as the platform's zoom-in sequence; other keys go to
    // the base class for scrolling.
    if (event->matches(QKeySequence::ZoomIn) || (ctrl && event->key() == Qt::Key_Equal)) {
        ZoomIn();
    } else if (event->matches(QKeySequence::ZoomOut)) {
        ZoomOut();
    } else if (ctrl && event->key() == Qt::Key_0) {
        ZoomToFit();
    } else {
        QAbstractScrollArea::keyPressEvent(event);
    }
}

}  // namespace tavrik
