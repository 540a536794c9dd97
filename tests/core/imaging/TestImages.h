#pragma once

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "imaging/Image.h"

namespace tavrik::test {

// A smooth colour picture with some detail, the kind of content JPEG handles well.
inline Image MakePhoto(int width, int height) {
    Image image(width, height, PixelKind::Rgb8);
    for (int y = 0; y < height; ++y) {
        uint8_t* row = image.Row(y);
        for (int x = 0; x < width; ++x) {
            row[x * 3] = static_cast<uint8_t>(128 + 100 * std::sin(x * 0.07 + y * 0.02));
            row[x * 3 + 1] = static_cast<uint8_t>((x * 255) / std::max(1, width - 1));
            row[x * 3 + 2] = static_cast<uint8_t>((y * 255) / std::max(1, height - 1));
        }
    }
    return image;
}

// Every pixel different in a way that shows any misplaced pixel: a lossless round trip or a
// transform must keep each one exactly.
inline Image MakePattern(int width, int height, PixelKind kind, bool alpha = false) {
    Image image(width, height, kind, alpha);
    uint32_t seed = 12345;
    for (int y = 0; y < height; ++y) {
        uint8_t* row = image.Row(y);
        for (size_t i = 0; i < image.Stride(); ++i) {
            seed = seed * 1103515245u + 12345u;
            row[i] = static_cast<uint8_t>(seed >> 16);
        }
        if (alpha) {
            for (int x = 0; x < width; ++x) image.AlphaRow(y)[x] = static_cast<uint8_t>(x * 7 + y);
        }
    }
    return image;
}

// A picture of a few flat colours (fits a palette exactly).
inline Image MakePaletted(int width, int height) {
    static constexpr uint32_t kColours[5] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0x123456};
    Image image(width, height, PixelKind::Rgb8);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const uint32_t c = kColours[(x / 3 + y / 2) % 5];
            uint8_t* p = image.Row(y) + x * 3;
            p[0] = static_cast<uint8_t>(c >> 16), p[1] = static_cast<uint8_t>(c >> 8),
            p[2] = static_cast<uint8_t>(c);
        }
    }
    image.Params().indexed = true;
    return image;
}

// A one-bit picture: grey pixels of 0 and 255 with bitsPerSample 1.
inline Image MakeBilevel(int width, int height) {
    Image image(width, height, PixelKind::Grey8);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            image.Row(y)[x] = ((x * x + y * 3) % 7 < 3) ? 255 : 0;
        }
    }
    image.Params().bitsPerSample = 1;
    image.Params().samplesPerPixel = 1;
    return image;
}

// Largest difference of any sample between two pictures of the same size and kind; -1 when
// their sizes or kinds differ.
inline int MaxDifference(const Image& a, const Image& b) {
    if (a.Width() != b.Width() || a.Height() != b.Height() || a.Kind() != b.Kind()) return -1;
    int worst = 0;
    for (size_t i = 0; i < a.Pixels().size(); ++i) {
        worst = std::max(worst, std::abs(a.Pixels()[i] - b.Pixels()[i]));
    }
    return worst;
}

// Mean absolute sample difference (for lossy codecs); -1 when sizes or kinds differ.
inline double MeanDifference(const Image& a, const Image& b) {
    if (a.Width() != b.Width() || a.Height() != b.Height() || a.Kind() != b.Kind()) return -1;
    double total = 0;
    for (size_t i = 0; i < a.Pixels().size(); ++i) total += std::abs(a.Pixels()[i] - b.Pixels()[i]);
    return total / static_cast<double>(a.Pixels().size());
}

}  // namespace tavrik::test
