/*
 * Works out the reduction factor for effect previews and makes the reduced copy with a triangle
 * filter.
 */
#include "imaging/effects/Preview.h"

#include <algorithm>
#include <cmath>

#include "imaging/Resample.h"

namespace tavrik {

double PreviewScale(int width, int height, int maxWidth, int maxHeight) {
    if (width <= 0 || height <= 0) return 1;
    // This is the smallest of 1 and the two side ratios. For example, 4000x3000 into 800x800 gives
    // min(1, 0.2, 0.267) = 0.2, so 800x600. A limit below 1 counts as 1.
    const double scale = std::min({1.0, std::max(1, maxWidth) / static_cast<double>(width),
                                   std::max(1, maxHeight) / static_cast<double>(height)});
    return scale;
}

Image PreviewCopy(const Image& source, int maxWidth, int maxHeight) {
    const double scale = PreviewScale(source.Width(), source.Height(), maxWidth, maxHeight);
    if (scale >= 1 || source.Empty()) return source;
    // The clamp keeps rounding from leaving a side at 0 or past its limit.
    const int width =
        std::clamp(static_cast<int>(std::lround(source.Width() * scale)), 1, std::max(1, maxWidth));
    const int height = std::clamp(static_cast<int>(std::lround(source.Height() * scale)), 1,
                                  std::max(1, maxHeight));
    // The triangle filter widens when shrinking, so every source pixel counts.
    return Resampled(source, width, height, ResampleFilterId::Triangle);
}

}  // namespace tavrik
