#include "image/SoftShadow.h"

#include "imaging/Canvas.h"

namespace tavrik {

void SoftShadowOnImage(Image& image, TColor background, double radius, int xOffset, int yOffset) {
    if (image.IsBilevel()) return;
    AddSoftShadow(image, radius < 0 ? 0 : radius, xOffset, yOffset);
    MergeAlphaOnto(image, ColorToRgb(background));
}

}  // namespace tavrik
