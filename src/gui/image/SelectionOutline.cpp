/*
 * Traces a selection mask into line segments on pixel edges for drawing, plus the bounding
 * rectangle of the selected pixels. Horizontal runs are found one row boundary at a time. Vertical
 * runs are found by keeping, for each column boundary, the row where its current run began. Pixels
 * outside the picture count as unselected, so the border closes the outline. A rectangle selection
 * skips the mask and gets its four sides directly.
 */
#include "image/SelectionOutline.h"

#include <algorithm>

namespace tavrik {
namespace {

// Horizontal edges: between row y-1 and row y (y = 0 and y = height are the borders).
void HorizontalEdges(std::span<const uint8_t> mask, int width, int height,
                     std::vector<QLine>& lines) {
    for (int y = 0; y <= height; ++y) {
        const uint8_t* above = y > 0 ? mask.data() + static_cast<size_t>(y - 1) * width : nullptr;
        const uint8_t* below = y < height ? mask.data() + static_cast<size_t>(y) * width : nullptr;
        int start = -1;
        for (int x = 0; x <= width; ++x) {
            // The extra step at x == width always ends an open run. Example, width 3: above 1,1,0
            // and below 0,1,0 differ only at x = 0, which gives the segment from (0, y) to (1, y).
            const bool edge = x < width && ((above && above[x]) != (below && below[x]));
            if (edge && start < 0) start = x;
            if (!edge && start >= 0) {
                lines.emplace_back(start, y, x, y);
                start = -1;
            }
        }
    }
}

// Vertical edges: between column x-1 and column x, followed down the rows so that a straight
// side is one segment.
void VerticalEdges(std::span<const uint8_t> mask, int width, int height,
                   std::vector<QLine>& lines) {
    // Holds one entry per column boundary, 0 to width, giving the row where that boundary's run
    // started, or -1.
    std::vector<int> openSince(static_cast<size_t>(width) + 1, -1);
    for (int y = 0; y <= height; ++y) {
        // The pass with y == height has no row, so every open run ends there at the bottom edge.
        const uint8_t* row = y < height ? mask.data() + static_cast<size_t>(y) * width : nullptr;
        for (int x = 0; x <= width; ++x) {
            const bool left = row && x > 0 && row[x - 1];
            const bool right = row && x < width && row[x];
            const bool edge = left != right;
            int& since = openSince[x];
            if (edge && since < 0) since = y;
            if (!edge && since >= 0) {
                lines.emplace_back(x, since, x, y);
                since = -1;
            }
        }
    }
}

QRect BoundsOfMask(std::span<const uint8_t> mask, int width, int height) {
    int left = width, right = -1, top = -1, bottom = -1;
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = mask.data() + static_cast<size_t>(y) * width;
        const uint8_t* first = std::find_if(row, row + width, [](uint8_t v) { return v != 0; });
        if (first == row + width) continue;
        const int last = static_cast<int>(std::find_if(std::make_reverse_iterator(row + width),
                                                       std::make_reverse_iterator(row),
                                                       [](uint8_t v) { return v != 0; })
                                              .base() -
                                          row) -
                         1;
        if (top < 0) top = y;
        bottom = y;
        left = std::min(left, static_cast<int>(first - row));
        right = std::max(right, last);
    }
    if (top < 0) return {};
    // A QRect built from two points is inclusive, so right and bottom are the last selected pixel.
    // The outline lines use edge coordinates one further.
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

}  // namespace

SelectionOutline OutlineOfMask(std::span<const uint8_t> mask, int width, int height) {
    SelectionOutline outline;
    // A mask shorter than width * height bytes gives an empty outline rather than being read.
    if (width <= 0 || height <= 0 || mask.size() < static_cast<size_t>(width) * height) {
        return outline;
    }
    outline.bounds = BoundsOfMask(mask, width, height);
    if (outline.bounds.isEmpty()) return outline;
    HorizontalEdges(mask, width, height, outline.lines);
    VerticalEdges(mask, width, height, outline.lines);
    return outline;
}

SelectionOutline OutlineOfRect(const QRect& rect) {
    SelectionOutline outline;
    if (rect.isEmpty()) return outline;
    const int left = rect.x(), top = rect.y();
    // These are edge coordinates: right and bottom are one past QRect::right() and bottom(),
    // matching the mask outline.
    const int right = left + rect.width(), bottom = top + rect.height();
    outline.lines = {QLine(left, top, right, top), QLine(right, top, right, bottom),
                     QLine(right, bottom, left, bottom), QLine(left, bottom, left, top)};
    outline.bounds = rect;
    return outline;
}

}  // namespace tavrik
