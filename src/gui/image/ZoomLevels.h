#pragma once

#include <QImage>
#include <vector>

namespace tavrik {

// Copies of a picture halved again and again, made when first needed. Painting a large picture
// far zoomed out from the nearest copy at least as large as the screen size averages every
// pixel, where scaling the full picture directly would sample a few and shimmer.
class ZoomLevels {
public:
    void Reset(const QImage& image);

    // The copy to paint at `zoom`: the smallest one at least `zoom` times the picture's size.
    // `scale` is set to its size over the picture's (1, 1/2, 1/4...).
    const QImage& ForZoom(double zoom, double* scale);

private:
    std::vector<QImage> levels_;  // levels_[k] is 1/2^k of the picture
};

// A picture of half the width and height (rounded up), each pixel the mean of up to four.
// Works on every format of one to four bytes a pixel with whole bytes per channel.
QImage Halved(const QImage& image);

}  // namespace tavrik
