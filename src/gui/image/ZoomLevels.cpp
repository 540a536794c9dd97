/*
 * Keeps a picture with its copies halved again and again, and picks the copy to paint at a zoom.
 * MakeReductions builds the copies by calling Halved on each previous result, and Adopt puts them
 * behind the full picture that Reset stored. Halved sums each pair of rows byte by byte, then
 * HalveRow averages neighbouring columns of those sums.
 */
#include "image/ZoomLevels.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace tavrik {

void ZoomLevels::Reset(const QImage& image) {
    levels_.clear();
    // A null picture leaves no levels, so Adopt then ignores any copies and ForZoom returns an
    // empty image.
    if (!image.isNull()) levels_.push_back(image);
}

void ZoomLevels::Adopt(std::vector<QImage> reductions) {
    if (levels_.empty()) return;
    // Drops any copies adopted before and keeps only the full picture at level 0.
    levels_.resize(1);
    for (QImage& level : reductions) levels_.push_back(std::move(level));
}

const QImage& ZoomLevels::ForZoom(double zoom, double* scale) const {
    static const QImage kNone;
    *scale = 1.0;
    if (levels_.empty()) return kNone;
    size_t level = 0;
    // Halves while the zoom is at most half the current scale: zoom 0.3 moves to level 1 (0.3 <=
    // 0.5) and stops there (0.3 > 0.25), giving scale 0.5.
    while (level + 1 < levels_.size() && zoom <= *scale / 2) {
        ++level;
        *scale /= 2;
    }
    return levels_[level];
}

std::vector<QImage> MakeReductions(const QImage& image, int smallest) {
    std::vector<QImage> reductions;
    const QImage* current = &image;
    while (current->width() > smallest || current->height() > smallest) {
        QImage next = Halved(*current);
        if (next.isNull()) return {};
        reductions.push_back(std::move(next));
        // Set only after push_back, so a reallocation cannot leave it pointing at freed storage;
        // the next pass halves this copy.
        current = &reductions.back();
    }
    return reductions;
}

namespace {

// One output row from the byte sums of a row pair; the channel count is a constant so the
// inner loop unrolls.
template <int kBytes>
void HalveRow(const uint16_t* sums, int sourceWidth, uint8_t* dst) {
    const int pairs = sourceWidth / 2;
    for (int x = 0; x < pairs; ++x) {
        const uint16_t* s = sums + 2 * kBytes * x;
        for (int c = 0; c < kBytes; ++c) {
            // Each sum already covers two rows, so two columns give four bytes; adding 2 rounds to
            // nearest before the division by 4, and 4 x 255 = 1020 fits in 16 bits.
            dst[kBytes * x + c] = static_cast<uint8_t>((s[c] + s[kBytes + c] + 2) >> 2);
        }
    }
    if (sourceWidth % 2) {  // the last column pairs with itself
        const uint16_t* s = sums + kBytes * (sourceWidth - 1);
        for (int c = 0; c < kBytes; ++c) {
            dst[kBytes * pairs + c] = static_cast<uint8_t>((2 * s[c] + 2) >> 2);
        }
    }
}

}  // namespace

QImage Halved(const QImage& image) {
    const int bytesPerPixel = image.depth() / 8;
    // Depth 24 gives 3 bytes a pixel; depths below 8, depths that are not whole bytes, and depths
    // over 32 give a null image.
    if (image.isNull() || image.depth() % 8 != 0 || bytesPerPixel < 1 || bytesPerPixel > 4) {
        return {};
    }
    QImage out((image.width() + 1) / 2, (image.height() + 1) / 2, image.format());
    if (out.isNull()) return {};
    const int rowBytes = image.width() * bytesPerPixel;
    // Sums of each byte of a row pair first: a simple loop the compiler vectorises.
    std::vector<uint16_t> sums(static_cast<size_t>(rowBytes));
    for (int y = 0; y < out.height(); ++y) {
        const uint8_t* top = image.constScanLine(2 * y);
        // An odd last row is paired with itself.
        const uint8_t* bottom = image.constScanLine(std::min(2 * y + 1, image.height() - 1));
        for (int i = 0; i < rowBytes; ++i) sums[i] = static_cast<uint16_t>(top[i] + bottom[i]);
        uint8_t* dst = out.scanLine(y);
        switch (bytesPerPixel) {
            case 1:
                HalveRow<1>(sums.data(), image.width(), dst);
                break;
            case 2:
                HalveRow<2>(sums.data(), image.width(), dst);
                break;
            case 3:
                HalveRow<3>(sums.data(), image.width(), dst);
                break;
            default:
                HalveRow<4>(sums.data(), image.width(), dst);
                break;
        }
    }
    return out;
}

}  // namespace tavrik
