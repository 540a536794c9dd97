#pragma once

#include <QImage>
#include <cstdint>
#include <string>

#include "imaging/Image.h"

namespace tavrik::test {

// A picture of one colour, optionally with an alpha plane of one value.
Image FlatPicture(int width, int height, uint32_t rgb, int alpha = -1);

// A colour picture with smooth gradients, written with the core's writer (format by extension).
void WritePicture(const std::string& path, int width, int height);

// The colour of a grabbed pixel as 0xRRGGBB.
uint32_t RgbAt(const QImage& image, int x, int y);

}  // namespace tavrik::test
