#pragma once

#include <string>
#include <string_view>

#include "imaging/Image.h"

namespace tavrik::codec::png {

// Reads the plain kind of PNG file that photos and pictures are written as: 8-bit grey or
// colour, with or without alpha, not interlaced, without palette, transparency chunk or ICC
// profile, with every chunk's CRC right and the image data exactly the picture's size. The
// image data is inflated in one piece with libdeflate, which is faster than zlib's
// streaming inflate, and the rows unfiltered here.
//
// False for any other file, or anything unexpected in one, leaving `image` alone: libpng then
// reads it and reports what is wrong with the messages it always gave.
bool FastDecodePng(std::string_view bytes, Image& image);

}  // namespace tavrik::codec::png
