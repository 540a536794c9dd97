#pragma once

#include <string>

#include "imaging/Image.h"

namespace tavrik::codec::png {

// Whether FastEncodePng can write the picture with these settings: 8-bit grey or colour, with
// or without alpha, not interlaced, not a palette or one-bit file, and compressed.
bool FastEncodeFits(const Image& image, const ImageParams& settings);

// Writes a complete PNG file, the kept chunks included, filtering the rows here and deflating
// them in one piece with libdeflate, which is two to three times faster than zlib at the same
// level. Empty when libdeflate fails, so the caller can fall back to libpng.
std::string FastEncodePng(const Image& image, const ImageParams& settings);

}  // namespace tavrik::codec::png
