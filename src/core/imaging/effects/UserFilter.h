#pragma once

#include <array>
#include <span>

#include "imaging/Image.h"
#include "imaging/Selection.h"

namespace tavrik {

// Side of the largest convolution kernel the "User filter" page edits.
inline constexpr int kUserKernelSide = 7;

// Settings of the "User filter" page: a convolution kernel of up to 7 x 7 weights, centred on
// the pixel (kernel[3][3] weighs the pixel itself, kernel[row][column] the pixel row - 3 rows
// down and column - 3 columns right of it). Unused weights are 0; a 3 x 3 kernel fills rows and
// columns 2..4.
struct UserFilterSettings {
    std::array<std::array<int, kUserKernelSide>, kUserKernelSide> kernel{};  // -999..999 each
    int divisor = 1;  // the weighted sum is divided by this; 0 means the sum of the weights
                      // (or 1 when they add up to 0)
    int bias = 0;     // -255..255, added after the division

    static UserFilterSettings Identity();
    bool IsIdentity() const;
};

// One named kernel the page offers.
struct UserFilterPreset {
    const char* name;  // "Blur", "Sharpen", "Edge detect", "Emboss"
    UserFilterSettings settings;
};

// The presets, in the order the page lists them.
std::span<const UserFilterPreset> UserFilterPresets();

// Convolution: each colour sample becomes the weighted sum of its neighbourhood, divided by the
// divisor, plus the bias, rounded and clamped to 0..255. Pixels beyond the edges repeat the
// edge. Alpha kept; only selected pixels change when there is a selection.
Image ApplyUserFilter(const Image& source, const UserFilterSettings& settings,
                      const SelectionMask* selection = nullptr);

}  // namespace tavrik
