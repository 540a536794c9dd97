#pragma once

#include <QImage>
#include <vector>

namespace tavrik {

// Copies of a picture halved again and again. Painting a large picture far zoomed out from the
// nearest copy at least as large as the painted size averages every pixel, where scaling the
// full picture directly samples a few and shimmers. The copies are made apart (MakeReductions,
// on a worker thread) so that a newly loaded picture is painted at once, sharpening when they
// arrive.
class ZoomLevels {
public:
    void Reset(const QImage& image);
    // Takes the copies made by MakeReductions for the picture of the last Reset.
    void Adopt(std::vector<QImage> reductions);
    bool HasReductions() const { return levels_.size() > 1; }

    // The copy to paint at `zoom`: the smallest one at least `zoom` times the picture's size, or
    // the full picture until the copies are there. `scale` is set to its size over the picture's
    // (1, 1/2, 1/4...).
    const QImage& ForZoom(double zoom, double* scale) const;

private:
    std::vector<QImage> levels_;  // levels_[k] is 1/2^k of the picture
};

// The picture halved until both sides are at most `smallest` pixels: 1/2, 1/4, ... (empty when
// it is that small already, or when memory runs out).
std::vector<QImage> MakeReductions(const QImage& image, int smallest = 64);

// A picture of half the width and height (rounded up), each pixel the mean of up to four.
// Works on every format of one to four bytes a pixel with whole bytes per channel.
QImage Halved(const QImage& image);

}  // namespace tavrik
