#include "image/ZoomLevels.h"

#include <algorithm>
#include <cstdint>

namespace tavrik {

void ZoomLevels::Reset(const QImage& image) {
    levels_.clear();
    if (!image.isNull()) levels_.push_back(image);
}

const QImage& ZoomLevels::ForZoom(double zoom, double* scale) {
    static const QImage kNone;
    *scale = 1.0;
    if (levels_.empty()) return kNone;
    size_t level = 0;
    // Next level while it is still at least as large as the painted size.
    while (zoom <= *scale / 2) {
        const QImage& current = levels_[level];
        if (current.width() < 2 && current.height() < 2) break;
        if (level + 1 == levels_.size()) {
            QImage next = Halved(current);
            if (next.isNull()) break;  // out of memory: paint from what there is
            levels_.push_back(std::move(next));
        }
        ++level;
        *scale /= 2;
    }
    return levels_[level];
}

QImage Halved(const QImage& image) {
    const int bytesPerPixel = image.depth() / 8;
    const int width = (image.width() + 1) / 2;
    const int height = (image.height() + 1) / 2;
    QImage out(width, height, image.format());
    if (out.isNull() || bytesPerPixel < 1 || bytesPerPixel > 4) return {};
    const int lastX = image.width() - 1;
    for (int y = 0; y < height; ++y) {
        const uint8_t* top = image.constScanLine(2 * y);
        const uint8_t* bottom = image.constScanLine(std::min(2 * y + 1, image.height() - 1));
        uint8_t* dst = out.scanLine(y);
        for (int x = 0; x < width; ++x) {
            const int left = 2 * x * bytesPerPixel;
            const int right = std::min(2 * x + 1, lastX) * bytesPerPixel;
            for (int c = 0; c < bytesPerPixel; ++c) {
                const int sum = top[left + c] + top[right + c] + bottom[left + c] +
                                bottom[right + c];
                dst[x * bytesPerPixel + c] = static_cast<uint8_t>((sum + 2) >> 2);
            }
        }
    }
    return out;
}

}  // namespace tavrik
