/*
 * Applies a user-edited convolution kernel of up to 7 x 7 integer weights to an image, and
 * supplies four preset kernels. ApplyUserFilter finds the kernel's reach and resolves the divisor.
 * It copies every row into a buffer widened by repeated edge pixels, then in row bands sums the
 * weighted bytes of each output row over the rows above and below. Finally it scales, biases,
 * rounds and clamps each sum into the result. Only weights within the reach are visited.
 */
#include "imaging/effects/UserFilter.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "imaging/effects/EffectSupport.h"

namespace tavrik {

namespace {

// Index 3 of a side-7 kernel: the weight of the pixel itself.
constexpr int kCentre = kUserKernelSide / 2;

// Takes nine weights row by row into rows and columns 2..4, leaving the outer ring at 0.
UserFilterSettings FromThree(std::initializer_list<int> weights, int divisor, int bias) {
    UserFilterSettings settings;
    auto weight = weights.begin();
    for (int row = kCentre - 1; row <= kCentre + 1; ++row) {
        for (int column = kCentre - 1; column <= kCentre + 1; ++column) {
            settings.kernel[row][column] = *weight++;
        }
    }
    settings.divisor = divisor;
    settings.bias = bias;
    return settings;
}

// How far from the centre the farthest non-zero weight lies (0 for a single weight).
int Reach(const UserFilterSettings& settings) {
    int reach = 0;
    for (int row = 0; row < kUserKernelSide; ++row) {
        for (int column = 0; column < kUserKernelSide; ++column) {
            if (settings.kernel[row][column] != 0) {
                // Chebyshev distance: a weight at [1][4] gives max(|1-3|, |4-3|) = 2, a 5 x 5
                // window.
                reach = std::max({reach, std::abs(row - kCentre), std::abs(column - kCentre)});
            }
        }
    }
    return reach;
}

}  // namespace

UserFilterSettings UserFilterSettings::Identity() {
    UserFilterSettings settings;
    settings.kernel[kCentre][kCentre] = 1;
    return settings;
}

bool UserFilterSettings::IsIdentity() const {
    int divisorUsed = divisor;
    // A divisor of 0 resolves as in ApplyUserFilter: with only the centre non-zero, the weight sum
    // is the centre weight, so centre 4 with divisor 0 is an identity.
    if (divisorUsed == 0)
        divisorUsed = kernel[kCentre][kCentre] == 0 ? 1 : kernel[kCentre][kCentre];
    return Reach(*this) == 0 && kernel[kCentre][kCentre] == divisorUsed && bias == 0;
}

std::span<const UserFilterPreset> UserFilterPresets() {
    // Built on the first call; the returned span refers to this static array for the rest of the
    // program.
    static const UserFilterPreset presets[] = {
        {"Blur", FromThree({1, 2, 1, 2, 4, 2, 1, 2, 1}, 16, 0)},
        {"Sharpen", FromThree({0, -1, 0, -1, 5, -1, 0, -1, 0}, 1, 0)},
        {"Edge detect", FromThree({-1, -1, -1, -1, 8, -1, -1, -1, -1}, 1, 0)},
        {"Emboss", FromThree({-1, -1, 0, -1, 0, 1, 0, 1, 1}, 1, 128)},
    };
    return presets;
}

Image ApplyUserFilter(const Image& source, const UserFilterSettings& settings,
                      const SelectionMask* selection) {
    selection = effects::ActiveSelection(source, selection);
    // Returned before any buffer is sized from height or stride.
    if (source.Empty()) return source;
    const int reach = Reach(settings);
    int weightSum = 0;
    for (const auto& row : settings.kernel) {
        for (int weight : row) weightSum += std::clamp(weight, -999, 999);
    }
    // Blur's weights add to 16, so divisor 0 gives 16; Edge detect's add to 0, so it falls back to
    // 1 and no division by zero occurs.
    const int divisor = settings.divisor != 0 ? settings.divisor : (weightSum != 0 ? weightSum : 1);
    const float scale = 1.0f / static_cast<float>(divisor);
    const float bias = static_cast<float>(std::clamp(settings.bias, -255, 255));

    const int height = source.Height(), channels = source.Channels();
    const size_t stride = source.Stride();
    // In bytes: reach 2 with 4 channels gives 8 bytes of padding on each side.
    const size_t margin = static_cast<size_t>(reach) * channels;
    const size_t paddedStride = stride + 2 * margin;

    // Every row with its edge pixels repeated `reach` times either side, so the inner loops
    // need no bounds checks and run over whole rows.
    std::vector<uint8_t> padded(paddedStride * height);
    effects::ForEachRowBand(
        height,
        [&](int top, int bottom) {
            for (int y = top; y < bottom; ++y) {
                const uint8_t* row = source.Row(y);
                uint8_t* out = padded.data() + paddedStride * y;
                for (size_t i = 0; i < margin; ++i) {
                    // i % channels repeats the first pixel's bytes on the left; the right side
                    // repeats the row's last channels bytes.
                    out[i] = row[i % channels];
                    out[margin + stride + i] = row[stride - channels + i % channels];
                }
                std::memcpy(out + margin, row, stride);
            }
        },
        static_cast<int64_t>(stride));

    Image result = source;
    effects::ForEachRowBand(
        height,
        [&](int top, int bottom) {
            // At most 999 * 255 * 49 = 12,482,505 in magnitude, well within int32.
            std::vector<int32_t> sum(stride);
            for (int y = top; y < bottom; ++y) {
                std::fill(sum.begin(), sum.end(), 0);
                for (int dy = -reach; dy <= reach; ++dy) {
                    const uint8_t* row =
                        padded.data() + paddedStride * std::clamp(y + dy, 0, height - 1);
                    for (int dx = -reach; dx <= reach; ++dx) {
                        const int32_t weight =
                            std::clamp(settings.kernel[kCentre + dy][kCentre + dx], -999, 999);
                        if (weight == 0) continue;
                        const uint8_t* in = row + margin + dx * channels;
                        for (size_t i = 0; i < stride; ++i) sum[i] += weight * in[i];
                    }
                }
                uint8_t* out = result.Row(y);
                for (size_t i = 0; i < stride; ++i) {
                    const float value = std::clamp(sum[i] * scale + bias, 0.0f, 255.0f);
                    // Adding 0.5 before truncating rounds half up. For Blur, 2040 / 16 = 127.5
                    // becomes 128; Emboss's bias of 128 turns a flat area, whose sum is 0, into
                    // 128.
                    out[i] = static_cast<uint8_t>(value + 0.5f);
                }
            }
        },
        static_cast<int64_t>(stride) * (2 * reach + 1) * (2 * reach + 1));
    // Every pixel is filtered; with a selection, the source is passed along so unselected pixels
    // can be taken from it.
    if (selection) effects::KeepUnselected(result, source, *selection);
    return result;
}

}  // namespace tavrik
