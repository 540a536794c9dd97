#pragma once

#include <cstdint>

#include "imaging/Image.h"

namespace tavrik {

// Where the old pixels stay when the canvas changes size.
enum class HorizontalAnchor { Left, Centre, Right };
enum class VerticalAnchor { Top, Centre, Bottom };

// Changes the canvas to width x height without scaling: the picture keeps its pixels at the
// anchor, is cut where the canvas shrinks and gets `fillRgb` (0xRRGGBB; transparent when the
// image has alpha) where it grows. A width or height of 0 leaves the image unchanged; a
// negative one, or one beyond the limits of Image.h, throws TavrikError.
void ResizeCanvas(Image& image, int width, int height, HorizontalAnchor horizontal,
                  VerticalAnchor vertical, uint32_t fillRgb = 0xFFFFFF);

// Where AddSoftShadow puts the picture and how large the canvas becomes.
struct ShadowGeometry {
    int width = 0;  // new canvas
    int height = 0;
    int pictureX = 0;  // top-left corner of the picture on the new canvas
    int pictureY = 0;
};

// The geometry of a soft shadow of the radius and offsets behind a picture of the size.
// Throws TavrikError when the radius is no number or the canvas would exceed the limits of
// Image.h.
ShadowGeometry SoftShadowGeometry(int width, int height, double radius, int xOffset, int yOffset);

// How dark the shadow is where it is fully covered (0..255 of black).
inline constexpr int kShadowOpacity = 180;

// Puts a blurred black drop shadow of the picture's shape behind it, moved by the offsets and
// blurred over the radius. The canvas grows to hold picture and shadow; everything outside
// them is transparent (an alpha plane is added). A bilevel image passes unchanged.
void AddSoftShadow(Image& image, double radius, int xOffset, int yOffset);

// Blends every pixel with the background by its transparency and drops the alpha plane. A
// grey image becomes colour when the background is not grey.
void MergeAlphaOnto(Image& image, uint32_t backgroundRgb);

}  // namespace tavrik
