#pragma once

#include "imaging/Image.h"
#include "imaging/ResampleFilter.h"

namespace tavrik {

// A width and height in pixels.
struct PixelSize {
    int width = 0;
    int height = 0;
    bool operator==(const PixelSize&) const = default;
};

// The size a resample to `requested` gives an image of `current` size: 0 keeps that side, -1
// derives it from the other requested side keeping the proportions (integer arithmetic,
// truncating), any other negative counts as its absolute value, and below 1 becomes 1.
PixelSize ResampleTargetSize(PixelSize current, PixelSize requested);

// Throws TavrikError when an image cannot be resampled to width x height: below 1 or beyond the
// limits of Image.h.
void CheckResampleSize(int width, int height);

// A copy of the image scaled to exactly width x height with the filter. An alpha plane is
// filtered with colours premultiplied, so transparent pixels leave no dark fringes. The file
// parameters are copied. Throws TavrikError when the size is below 1 or beyond the limits of
// Image.h.
Image Resampled(const Image& source, int width, int height, ResampleFilterId filter);

// Scales the image in place, as Resampled.
void Resample(Image& image, int width, int height, ResampleFilterId filter);

}  // namespace tavrik
