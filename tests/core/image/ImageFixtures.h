#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "imaging/Image.h"

namespace tavrik::test {

// A photo-like colour picture: smooth gradients, soft blobs and a little fine texture, the same
// for the same arguments.
inline Image MakePhoto(int width, int height) {
    Image image(width, height, PixelKind::Rgb8);
    uint32_t seed = 12345;
    for (int y = 0; y < height; ++y) {
        uint8_t* row = image.Row(y);
        for (int x = 0; x < width; ++x) {
            const double u = static_cast<double>(x) / width, v = static_cast<double>(y) / height;
            seed = seed * 1664525u + 1013904223u;
            const double noise = static_cast<double>((seed >> 24) & 0x7) - 3.5;
            const double blob =
                60.0 * std::exp(-((u - 0.3) * (u - 0.3) + (v - 0.6) * (v - 0.6)) * 12);
            const double r = 40 + 150 * u + blob + noise;
            const double g = 70 + 120 * v + 20 * std::sin(u * 9) + noise;
            const double b = 160 - 100 * u * v + blob / 2 + noise;
            row[3 * x] = static_cast<uint8_t>(std::clamp(r, 0.0, 255.0));
            row[3 * x + 1] = static_cast<uint8_t>(std::clamp(g, 0.0, 255.0));
            row[3 * x + 2] = static_cast<uint8_t>(std::clamp(b, 0.0, 255.0));
        }
    }
    return image;
}

// A picture of one colour (or one grey).
inline Image MakeSolid(int width, int height, PixelKind kind, uint8_t r, uint8_t g, uint8_t b) {
    Image image(width, height, kind);
    for (int y = 0; y < height; ++y) {
        uint8_t* row = image.Row(y);
        for (int x = 0; x < width; ++x) {
            if (kind == PixelKind::Grey8) {
                row[x] = r;
            } else {
                row[3 * x] = r;
                row[3 * x + 1] = g;
                row[3 * x + 2] = b;
            }
        }
    }
    return image;
}

// Every pixel's value differs from the row and column above/left, so any moved, lost or
// repeated row or column shows.
inline Image MakeNumbered(int width, int height) {
    Image image(width, height, PixelKind::Rgb8);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint8_t* p = image.Row(y) + 3 * x;
            p[0] = static_cast<uint8_t>(x);
            p[1] = static_cast<uint8_t>(y);
            p[2] = static_cast<uint8_t>((x * 7 + y * 13) & 0xFF);
        }
    }
    return image;
}

// Peak signal-to-noise ratio of two pictures of the same size and kind, in dB.
inline double Psnr(const Image& a, const Image& b) {
    double sum = 0;
    const size_t n = a.Pixels().size();
    for (size_t i = 0; i < n; ++i) {
        const double d = static_cast<double>(a.Pixels()[i]) - b.Pixels()[i];
        sum += d * d;
    }
    if (sum == 0) return 99.0;
    return 10.0 * std::log10(255.0 * 255.0 / (sum / n));
}

}  // namespace tavrik::test
