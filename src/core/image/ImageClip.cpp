/*
 * Turns a CLIP_FROM text into an edge, checks a clip count against a picture's size, and cuts rows
 * or columns by shrinking the canvas toward the opposite edge. ClippedSize holds every check, and
 * ClipResultSize and ClipImage both go through it, so the size reported and the size produced come
 * from the same rule.
 */
#include "image/ImageClip.h"

#include <string>

#include "base/Errors.h"
#include "imaging/Canvas.h"

namespace tavrik {

ClipEdge ClipEdgeFromText(std::string_view text) {
    if (text == "TOP") return ClipEdge::Top;
    if (text == "BOTTOM") return ClipEdge::Bottom;
    if (text == "LEFT") return ClipEdge::Left;
    if (text == "RIGHT") return ClipEdge::Right;
    // Fail throws, so no value is returned after it.
    Fail("'%s' is not an edge to clip from (TOP, BOTTOM, LEFT or RIGHT).", {text});
}

PixelSize ClippedSize(PixelSize size, ClipEdge edge, int pixels) {
    const bool rows = edge == ClipEdge::Top || edge == ClipEdge::Bottom;
    const int dimension = rows ? size.height : size.width;
    if (pixels < 0) {
        Fail("Cannot clip %d pixels: the number of pixels to clip must not be negative.",
             {std::to_string(pixels)});
    }
    if (pixels > dimension) {
        Fail("Cannot clip %d pixels from an image that is only %d pixels %s.",
             {std::to_string(pixels), std::to_string(dimension), rows ? "high" : "wide"});
    }
    // Example: a 100x80 picture clipped by 30 from TOP gives 100x50, and clipped by 80 it gives
    // 100x0.
    if (rows) return {size.width, size.height - pixels};
    return {size.width - pixels, size.height};
}

PixelSize ClipResultSize(PixelSize size, ClipEdge edge, int pixels) {
    const PixelSize clipped = ClippedSize(size, edge, pixels);
    // A zero width or height means the whole dimension was clipped; the original size is reported,
    // which is what ClipImage leaves.
    return clipped.width == 0 || clipped.height == 0 ? size : clipped;
}

void ClipImage(Image& image, ClipEdge edge, int pixels) {
    const PixelSize size = ClippedSize({image.Width(), image.Height()}, edge, pixels);
    // The kept part is anchored at the edge opposite the clipped one.
    const HorizontalAnchor h =
        edge == ClipEdge::Left ? HorizontalAnchor::Right : HorizontalAnchor::Left;
    const VerticalAnchor v = edge == ClipEdge::Top ? VerticalAnchor::Bottom : VerticalAnchor::Top;
    // A size of 0 (the whole dimension clipped) leaves the image as it is.
    ResizeCanvas(image, size.width, size.height, h, v);
}

}  // namespace tavrik
