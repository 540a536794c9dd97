#pragma once

#include <QLine>
#include <QRect>
#include <cstdint>
#include <span>
#include <vector>

namespace tavrik {

// The boundary of a selection as line segments along pixel edges, in picture coordinates.
struct SelectionOutline {
    std::vector<QLine> lines;
    QRect bounds;  // the smallest rectangle holding every selected pixel; empty when none
};

// The outline of the selected pixels of a mask (width x height bytes, non-zero selected): every
// edge between a selected pixel and an unselected one or the picture's border, with runs along
// a row or column joined into one segment. Holes get their own outline.
SelectionOutline OutlineOfMask(std::span<const uint8_t> mask, int width, int height);

// The outline of a rectangle.
SelectionOutline OutlineOfRect(const QRect& rect);

}  // namespace tavrik
