#pragma once

// Reading an image between pixel centres, for the effects that move pixels.

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "imaging/Image.h"

namespace tavrik::effects {

// Bilinear reading of an image with everything beyond its edges one fixed colour, so the
// outline of a turned or bent picture is antialiased against that colour. Coordinates are in
// pixels with pixel (0, 0) covering [0, 1) x [0, 1).
class BilinearSampler {
public:
    // `outside` holds the samples (colour channels, then alpha) of everything beyond the edges.
    BilinearSampler(const Image& image, const uint8_t* outside)
        : image_(image), channels_(image.Channels()), alpha_(image.HasAlpha()) {
        std::copy(outside, outside + channels_ + 1, outside_);
    }

    // Writes the colour samples at (x, y) to `colour` and returns the alpha there (255 for an
    // image without alpha, except beyond the edges where it is outside's alpha).
    uint8_t Sample(float x, float y, uint8_t* colour) const {
        const float fx = x - 0.5f, fy = y - 0.5f;
        const float left = std::floor(fx), top = std::floor(fy);
        const int x0 = static_cast<int>(left), y0 = static_cast<int>(top);
        const float wx = fx - left, wy = fy - top;
        if (x0 >= 0 && y0 >= 0 && x0 + 1 < image_.Width() && y0 + 1 < image_.Height()) {
            // All four neighbours inside: the common case, no colour of the outside involved.
            const uint8_t* a = image_.Row(y0) + x0 * channels_;
            const uint8_t* b = image_.Row(y0 + 1) + x0 * channels_;
            for (int c = 0; c < channels_; ++c) {
                const float upper = a[c] + (a[c + channels_] - a[c]) * wx;
                const float lower = b[c] + (b[c + channels_] - b[c]) * wx;
                colour[c] = static_cast<uint8_t>(upper + (lower - upper) * wy + 0.5f);
            }
            if (!alpha_) return 255;
            const uint8_t* p = image_.AlphaRow(y0) + x0;
            const uint8_t* q = image_.AlphaRow(y0 + 1) + x0;
            const float upper = p[0] + (p[1] - p[0]) * wx, lower = q[0] + (q[1] - q[0]) * wx;
            return static_cast<uint8_t>(upper + (lower - upper) * wy + 0.5f);
        }
        float sum[4] = {};
        const float weights[4] = {(1 - wx) * (1 - wy), wx * (1 - wy), (1 - wx) * wy, wx * wy};
        for (int i = 0; i < 4; ++i) {
            const int px = x0 + (i & 1), py = y0 + (i >> 1);
            const bool inside = px >= 0 && py >= 0 && px < image_.Width() && py < image_.Height();
            const uint8_t* p = inside ? image_.Row(py) + px * channels_ : outside_;
            for (int c = 0; c < channels_; ++c) sum[c] += p[c] * weights[i];
            sum[3] += (inside ? (alpha_ ? image_.AlphaRow(py)[px] : 255) : outside_[channels_]) *
                      weights[i];
        }
        for (int c = 0; c < channels_; ++c) colour[c] = static_cast<uint8_t>(sum[c] + 0.5f);
        return static_cast<uint8_t>(sum[3] + 0.5f);
    }

private:
    const Image& image_;
    int channels_;
    bool alpha_;
    uint8_t outside_[4] = {};
};

// Bilinear reading with coordinates held to the image (edge pixels repeat beyond the edges).
inline uint8_t SampleClamped(const BilinearSampler& sampler, const Image& image, float x, float y,
                             uint8_t* colour) {
    return sampler.Sample(std::clamp(x, 0.5f, image.Width() - 0.5f),
                          std::clamp(y, 0.5f, image.Height() - 0.5f), colour);
}

}  // namespace tavrik::effects
