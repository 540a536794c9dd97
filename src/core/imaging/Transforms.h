#pragma once

#include <string>

#include "imaging/Image.h"

namespace tavrik {

// The exact pixel-grid transforms of the image operations.
enum class Transform {
    FlipVertical,    // mirror top to bottom
    FlipHorizontal,  // mirror left to right
    Rotate90Cw,      // width and height swap
    Rotate90Ccw,
    Rotate180,
    Invert,  // negative: every colour sample v becomes 255 - v (alpha kept)
};

// Applies a transform to the pixels (and alpha plane) in memory.
void ApplyTransform(Image& image, Transform transform);

// A new image that is the source turned; the parameters are copied.
Image Transformed(const Image& image, Transform transform);

// Transforms an image file in place, writing it back with the format parameters its load left.
// A JPEG is flipped or rotated losslessly in the compressed domain, markers copied, when its
// size allows a perfect transform, and decoded, transformed and re-encoded at its own quality
// otherwise. A JPEG negative is made on its DCT coefficients (grey, YCbCr or RGB, 8-bit),
// losing no generation. Throws TavrikError naming the file when it cannot be decoded or written;
// the file is then left untouched.
void TransformImageFile(const std::string& path, Transform transform);

// The bytes TransformImageFile writes back, worked out without writing; throws as it does.
std::string TransformedImageBytes(const std::string& path, Transform transform);

}  // namespace tavrik
