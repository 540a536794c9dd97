#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "imaging/Image.h"

namespace tavrik {

// Smooth shapes with fine grain, so codecs and effects see something like a photograph. The
// same picture for every benchmark, so their figures can be compared.
inline Image MakePhoto(int width, int height) {
    Image image(width, height, PixelKind::Rgb8);
    uint32_t seed = 1;
    for (int y = 0; y < height; ++y) {
        uint8_t* row = image.Row(y);
        for (int x = 0; x < width; ++x) {
            seed = seed * 1664525u + 1013904223u;
            const int grain = static_cast<int>(seed >> 28) - 8;
            const double fx = x / static_cast<double>(width), fy = y / static_cast<double>(height);
            const int r = static_cast<int>(128 + 90 * std::sin(fx * 9 + fy * 3)) + grain;
            const int g = static_cast<int>(110 + 80 * std::cos(fy * 7 - fx * 2)) + grain;
            const int b = static_cast<int>(100 + 70 * std::sin((fx + fy) * 5)) + grain;
            row[x * 3] = static_cast<uint8_t>(std::clamp(r, 0, 255));
            row[x * 3 + 1] = static_cast<uint8_t>(std::clamp(g, 0, 255));
            row[x * 3 + 2] = static_cast<uint8_t>(std::clamp(b, 0, 255));
        }
    }
    return image;
}

}  // namespace tavrik
