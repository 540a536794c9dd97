#pragma once

#include <string>

#include "imaging/Image.h"
#include "imaging/Resample.h"

namespace tavrik {

// The size a picture of `size` takes when shrunk to fit a box of `box`, proportions kept
// (rounded, at least 1 x 1); a picture that fits already keeps its size.
PixelSize FitInBox(PixelSize size, PixelSize box);

// Loads a picture shrunk to fit a box of maxWidth x maxHeight, for a thumbnail. A baseline JPEG
// at least twice the thumbnail's size at one eighth is made from its blocks' DC terms alone
// (JpegEighth.h); any other JPEG is decoded with DCT scaling to the smallest size that still
// covers the box, so a large photo costs a fraction of a full decode; other formats are decoded
// whole. The rest of the way is a Triangle
// resample (an average of the source pixels, no aliasing). An alpha plane is kept. Throws
// TavrikError naming the file as LoadImage does.
Image LoadThumbnail(const std::string& path, int maxWidth, int maxHeight);

}  // namespace tavrik
