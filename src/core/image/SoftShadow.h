#pragma once

#include "imaging/Colour.h"
#include "imaging/Image.h"
#include "imaging/Resample.h"

namespace tavrik {

// The soft shadow tool: puts a blurred drop shadow of the radius and offsets behind the picture
// on a canvas grown to hold it, then merges the transparency around picture and shadow onto
// the background colour, so the result has no alpha plane. A bilevel image passes unchanged.
// Throws TavrikError when the grown canvas would be too large; the image is then unchanged.
void SoftShadowOnImage(Image& image, TColor background, double radius, int xOffset, int yOffset);

// The size SoftShadowOnImage gives a picture of the size (bilevel or not); throws as it does.
PixelSize SoftShadowSize(PixelSize picture, bool bilevel, double radius, int xOffset, int yOffset);

}  // namespace tavrik
