/*
 * Implements three effects, each of which copies the source and rewrites only selected pixels in
 * row bands. The lens remaps points radially inside a circle and reads them bilinearly. The wave
 * shifts each column vertically by an offset computed once per column. The bump map first builds a
 * brightness height map, then scales each pixel by the light its local slope catches. All three
 * return the source unchanged when it is empty or the settings are the identity.
 */
#include "imaging/effects/Distortions.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "imaging/effects/EffectSupport.h"
#include "imaging/effects/Sampling.h"

namespace tavrik {

namespace {

constexpr double kDegree = std::numbers::pi / 180;

// Reflects a row index into [0, height): -1 is row 0, height is row height - 1.
int Reflected(int y, int height) {
    // Example with height 4 (period 8): -1 folds to 7, which maps to 0; 4 maps to 3; 9 folds to 1.
    // The height must be above zero.
    const int period = 2 * height;
    int folded = y % period;
    if (folded < 0) folded += period;
    return folded < height ? folded : period - 1 - folded;
}

}  // namespace

WaveSettings WaveSettings::Scaled(double factor) const {
    WaveSettings scaled = *this;
    scaled.amplitude *= factor;
    // Wavelength is floored at 1 so a strongly reduced preview never divides by a near-zero
    // length, while amplitude scales freely.
    scaled.wavelength = std::max(1.0, wavelength * factor);
    return scaled;
}

Image ApplyLens(const Image& source, const LensSettings& settings, const SelectionMask* selection) {
    selection = effects::ActiveSelection(source, selection);
    // The selection is checked before the early return, so a mask of the wrong size throws even
    // for identity settings.
    if (source.Empty() || settings.IsIdentity()) return source;
    const float strength = std::clamp(settings.strength, -100, 100) / 100.0f;
    // Centre in pixel coordinates; pixels are measured from their centres (x + 0.5) below.
    const float cx = static_cast<float>(settings.centreX * source.Width());
    const float cy = static_cast<float>(settings.centreY * source.Height());
    const float radius = static_cast<float>(std::clamp(settings.radius, 0.0, 1.0) *
                                            std::min(source.Width(), source.Height()));
    const int channels = source.Channels();
    const uint8_t outside[4] = {};
    const effects::BilinearSampler sampler(source, outside);

    Image result = source;
    // These bounds are the circle's bounding box clipped to the image, with the exclusive end one
    // past the ceiling. Example: cy 50 and radius 40 give rows 10 up to, but not including, 91.
    const int top = std::max(0, static_cast<int>(std::floor(cy - radius)));
    const int bottom = std::min(source.Height(), static_cast<int>(std::ceil(cy + radius)) + 1);
    const int left = std::max(0, static_cast<int>(std::floor(cx - radius)));
    const int right = std::min(source.Width(), static_cast<int>(std::ceil(cx + radius)) + 1);
    // A lens lying wholly off the picture leaves the copy as it is.
    if (top >= bottom || left >= right) return result;
    effects::ForEachRowBand(
        bottom - top,
        [&](int first, int last) {
            // Band numbers count from the box's top row, not from row 0.
            for (int y = top + first; y < top + last; ++y) {
                uint8_t* out = result.Row(y);
                const uint8_t* selected = selection ? selection->Row(y) : nullptr;
                const float dy = y + 0.5f - cy;
                for (int x = left; x < right; ++x) {
                    const float dx = x + 0.5f - cx;
                    const float distance = std::sqrt(dx * dx + dy * dy);
                    if (distance >= radius || (selected && !selected[x])) continue;
                    // The pixel shows the point at `pull` times its distance: 1 - strength at the
                    // centre, 1 at the rim, smooth in between (monotonic for |strength| <= 1).
                    const float rest = 1 - distance / radius;
                    // Example at strength 50: the centre has pull 0.5, and halfway to the rim rest
                    // is 0.5, giving pull 0.875. Points are drawn from nearer the centre, which
                    // magnifies it.
                    const float pull = 1 - strength * rest * rest;
                    // The sampled colour is written straight into the result row; the returned
                    // alpha is stored only when the image has an alpha plane.
                    const uint8_t alpha = effects::SampleClamped(
                        sampler, source, cx + dx * pull, cy + dy * pull, out + x * channels);
                    if (source.HasAlpha()) result.AlphaRow(y)[x] = alpha;
                }
            }
        },
        static_cast<int64_t>(right - left) * channels * 4);
    return result;
}

Image ApplyWave(const Image& source, const WaveSettings& settings, const SelectionMask* selection) {
    selection = effects::ActiveSelection(source, selection);
    if (source.Empty() || settings.IsIdentity()) return source;
    const int width = source.Width(), height = source.Height(), channels = source.Channels();
    // The lower bound guards the division in the sine's argument.
    const double wavelength = std::max(1.0, settings.wavelength);
    // Per column: the whole rows of the shift and the weight of the row below.
    std::vector<int> rows(width);
    std::vector<float> below(width);
    // The shift depends only on the column, so it is worked out once per column. Example: a shift
    // of -3.25 gives whole rows -4 and weight 0.75, so the pixel blends rows y-4 and y-3 with
    // three quarters from y-3.
    for (int x = 0; x < width; ++x) {
        const double shift = settings.amplitude * std::sin(2 * std::numbers::pi * x / wavelength +
                                                           settings.phase * kDegree);
        const double whole = std::floor(shift);
        rows[x] = static_cast<int>(whole);
        below[x] = static_cast<float>(shift - whole);
    }
    auto sourceRow = [&](int y) {
        // The non-reflective branch repeats the edge row.
        return settings.reflective ? Reflected(y, height) : std::clamp(y, 0, height - 1);
    };
    Image result = source;
    effects::ForEachRowBand(
        height,
        [&](int top, int bottom) {
            for (int y = top; y < bottom; ++y) {
                uint8_t* out = result.Row(y);
                uint8_t* alphaOut = source.HasAlpha() ? result.AlphaRow(y) : nullptr;
                const uint8_t* selected = selection ? selection->Row(y) : nullptr;
                for (int x = 0; x < width; ++x) {
                    if (selected && !selected[x]) continue;
                    // Both rows are mapped separately, because at an edge reflection can send them
                    // to the same row or to neighbours in swapped order.
                    const int upperRow = sourceRow(y + rows[x]),
                              lowerRow = sourceRow(y + rows[x] + 1);
                    const float weight = below[x];
                    const uint8_t* upper = source.Row(upperRow) + x * channels;
                    const uint8_t* lower = source.Row(lowerRow) + x * channels;
                    for (int c = 0; c < channels; ++c) {
                        // A weight in 0..1 keeps the blend within 0..255, so adding a half and
                        // truncating rounds to nearest.
                        out[x * channels + c] =
                            static_cast<uint8_t>(upper[c] + (lower[c] - upper[c]) * weight + 0.5f);
                    }
                    if (alphaOut) {
                        const uint8_t a = source.AlphaRow(upperRow)[x],
                                      b = source.AlphaRow(lowerRow)[x];
                        alphaOut[x] = static_cast<uint8_t>(a + (b - a) * weight + 0.5f);
                    }
                }
            }
        },
        static_cast<int64_t>(source.Stride()) * 2);
    return result;
}

Image ApplyBumpMap(const Image& source, const BumpMapSettings& settings,
                   const SelectionMask* selection) {
    selection = effects::ActiveSelection(source, selection);
    if (source.Empty() || settings.IsIdentity()) return source;
    const int width = source.Width(), height = source.Height(), channels = source.Channels();

    // The height map: the brightness of each pixel.
    std::vector<uint8_t> heights(static_cast<size_t>(width) * height);
    effects::ForEachRowBand(
        height,
        [&](int top, int bottom) {
            for (int y = top; y < bottom; ++y) {
                const uint8_t* row = source.Row(y);
                uint8_t* out = heights.data() + static_cast<size_t>(y) * width;
                // Single-channel rows are copied as they are; any other kind is read as three
                // samples per pixel.
                if (channels == 1) {
                    std::copy(row, row + width, out);
                } else {
                    for (int x = 0; x < width; ++x) {
                        out[x] = effects::Luma(row[x * 3], row[x * 3 + 1], row[x * 3 + 2]);
                    }
                }
            }
        },
        width);

    // At least 1 degree keeps lz = sin(elevation) above zero, so dividing by it stays finite.
    const double elevation = std::clamp(settings.elevation, 1.0, 90.0) * kDegree;
    const double azimuth = settings.azimuth * kDegree;
    // The light's direction; y grows downwards, so a light from above has a negative y.
    const float lx = static_cast<float>(std::cos(elevation) * std::cos(azimuth));
    // Example at the defaults: azimuth 135 and elevation 45 give lx = ly = -0.5 and lz of about
    // 0.707, a light from the upper left.
    const float ly = static_cast<float>(-std::cos(elevation) * std::sin(azimuth));
    const float lz = static_cast<float>(std::sin(elevation));
    // Slope per level of height difference: at depth 100 a step from black to white over two
    // pixels stands at about 80 degrees.
    const float steepness = std::clamp(settings.depth, 0, 100) / 100.0f * 0.05f;

    Image result = source;
    effects::ForEachRowBand(
        height,
        [&](int top, int bottom) {
            for (int y = top; y < bottom; ++y) {
                // The first and last rows stand in for their missing neighbours, and columns do
                // the same below.
                const uint8_t* above =
                    heights.data() + static_cast<size_t>(std::max(0, y - 1)) * width;
                const uint8_t* here = heights.data() + static_cast<size_t>(y) * width;
                const uint8_t* under =
                    heights.data() + static_cast<size_t>(std::min(height - 1, y + 1)) * width;
                const uint8_t* selected = selection ? selection->Row(y) : nullptr;
                uint8_t* out = result.Row(y);
                for (int x = 0; x < width; ++x) {
                    if (selected && !selected[x]) continue;
                    const int xl = std::max(0, x - 1), xr = std::min(width - 1, x + 1);
                    // Surface normal (-dh/dx, -dh/dy, 1), the gradient from central differences.
                    const float nx = -(here[xr] - here[xl]) * steepness;
                    const float ny = -(under[x] - above[x]) * steepness;
                    // The light vector is unit length, so this is the cosine between it and the
                    // normalised normal; a flat pixel gets lz.
                    const float lit = (nx * lx + ny * ly + lz) / std::sqrt(nx * nx + ny * ny + 1);
                    // Relative to a flat surface, which catches lz.
                    const float factor = std::max(0.0f, lit) / lz;
                    for (int c = 0; c < channels; ++c) {
                        // Brightening is capped at 255; alpha is never written here, so it keeps
                        // its source values.
                        const float value = out[x * channels + c] * factor + 0.5f;
                        out[x * channels + c] = static_cast<uint8_t>(std::min(255.0f, value));
                    }
                }
            }
        },
        static_cast<int64_t>(source.Stride()) * 4);
    return result;
}

}  // namespace tavrik
