/*
 * Applies the canvas shadow functions for the soft shadow tool, treating a negative radius as zero
 * and leaving bilevel images alone. SoftShadowSize gives the same size without touching pixels.
 */
#include "image/SoftShadow.h"

#include "imaging/Canvas.h"

namespace tavrik {

namespace {

// A negative radius blurs nothing.
double UsableRadius(double radius) {
    return radius < 0 ? 0 : radius;
}

}  // namespace

void SoftShadowOnImage(Image& image, TColor background, double radius, int xOffset, int yOffset) {
    if (image.IsBilevel()) return;
    AddSoftShadow(image, UsableRadius(radius), xOffset, yOffset);
    MergeAlphaOnto(image, ColorToRgb(background));
}

PixelSize SoftShadowSize(PixelSize picture, bool bilevel, double radius, int xOffset, int yOffset) {
    // A picture with a zero side keeps its size, as AddSoftShadow returns early on an empty image.
    if (bilevel || picture.width == 0 || picture.height == 0) return picture;
    const ShadowGeometry g =
        SoftShadowGeometry(picture.width, picture.height, UsableRadius(radius), xOffset, yOffset);
    return {g.width, g.height};
}

}  // namespace tavrik
