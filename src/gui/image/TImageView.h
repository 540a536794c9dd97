#pragma once

#include <QAbstractScrollArea>
#include <QImage>
#include <QPointF>
#include <QRect>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "image/SelectionOutline.h"
#include "image/ZoomLevels.h"
#include "imaging/Image.h"

namespace tavrik {

// Shows one picture at a zoom, with scroll bars, a checkerboard under transparent pixels and the
// outline of a selection. The wheel zooms about the pointer; Ctrl+plus, Ctrl+minus and Ctrl+0 zoom
// in, out and to fit; the middle button drags the picture. A left-button press on the picture
// reports the point (for tools such as the magic wand); dragging from it draws a rectangle and,
// on release, reports the rectangle and keeps it as the selection. The view only shows the
// selection: whoever owns the picture decides what a press or a rectangle means.
class TImageView : public QAbstractScrollArea {
    Q_OBJECT

public:
    explicit TImageView(QWidget* parent = nullptr);

    // Shows a picture zoomed to fit the view (small ones enlarged); the selection is dropped.
    void SetImage(const Image& image);
    // The same without copying the pixels of an opaque picture; `image` is left empty.
    void SetImage(Image&& image);
    // Shows an edited picture at the same zoom and scroll position; the selection is dropped when
    // the size changes.
    void ReplaceImage(const Image& image);
    void ReplaceImage(Image&& image);
    void Clear();
    bool HasImage() const { return !image_.isNull(); }
    QSize ImageSize() const { return image_.size(); }
    // The picture as painted (see ToQImage).
    const QImage& ShownImage() const { return image_; }

    double Zoom() const { return zoom_; }
    // The zoom at which the whole picture fills the view.
    double FitZoom() const;
    // Zooms keeping the picture point under `anchor` (viewport coordinates) where it is.
    void ZoomAt(double zoom, QPointF anchor);
    // Zooms about the centre of the view.
    void SetZoom(double zoom);
    // Fits the picture to the view, now and whenever the view is resized, until the next zoom.
    void ZoomToFit();
    void ZoomIn();
    void ZoomOut();

    // Conversions between viewport and picture coordinates (pixel (x, y) covers [x, x+1)).
    QPointF ViewportToImage(QPointF point) const;
    QPointF ImageToViewport(QPointF point) const;

    // Shows a rectangle (picture coordinates, clipped to the picture) as the selection.
    void SetSelectionRect(const QRect& rect);
    // Shows an arbitrary selection: one byte a pixel, width x height of the picture, row by row,
    // non-zero selected. The outline follows the boundary of the selected pixels. A mask of
    // another size shows no selection.
    void SetSelectionMask(std::span<const uint8_t> mask);
    void ClearSelection();
    bool HasSelection() const { return !selection_.lines.empty(); }
    // The smallest rectangle holding the selection; empty without one.
    QRect SelectionBounds() const { return selection_.bounds; }

    // While false (a magic wand is active, say), dragging draws no rectangle; presses are still
    // reported. True at first.
    void SetRectangleSelectionEnabled(bool enabled);

signals:
    // A left-button press on the picture, at the picture pixel under the pointer.
    void PointPressed(const QPoint& imagePoint, bool shift);
    // A rectangle drawn by dragging, in picture pixels, clipped to the picture.
    void RectangleSelected(const QRect& imageRect);
    void ZoomChanged(double zoom);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void Show(QImage shown);
    void Replace(QImage shown);
    QSizeF ContentSize() const;
    QPointF Origin() const;  // viewport position of the picture's top-left corner
    void UpdateScrollBars();
    void ApplyZoom(double zoom, QPointF anchor);
    QRect RubberBandRect() const;
    void ShowSelection(SelectionOutline selection);
    void PaintOutline(QPainter& painter, const std::vector<QLine>& lines);
    void ResetLevels();
    void AdoptLevels(quint64 generation, std::vector<QImage> reductions);
    void PaintPicture(QPainter& painter, const QRectF& target, const QRectF& source);

    QImage image_;
    ZoomLevels levels_;  // reduced copies for painting far zoomed out
    quint64 levelsGeneration_ = 0;
    // Held by the view only: a worker's result finds the view through it while the view lives.
    std::shared_ptr<TImageView*> alive_;
    double zoom_ = 1.0;
    bool fitting_ = true;

    SelectionOutline selection_;

    bool rectangleSelection_ = true;
    bool pressed_ = false;
    bool rubberBand_ = false;
    QPoint pressPos_;       // viewport
    QPointF pressImage_;    // picture
    QPointF currentImage_;  // picture, while dragging
    bool panning_ = false;
    QPoint panLast_;
};

}  // namespace tavrik
