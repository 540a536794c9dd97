#pragma once

// Helpers the effects share: row bands over the cores, clamping, luma, and the selection rule.

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "imaging/Image.h"

namespace tavrik {
class SelectionMask;
}

namespace tavrik::effects {

// Calls `work(top, bottom)` for bands of rows that together cover [0, height), one band per
// core when the picture is big enough to pay for the threads, else once on this thread.
// `work` must only write rows of its own band.
template <typename Work>
void ForEachRowBand(int height, Work&& work, int64_t samplesPerRow = 4096);

// As ForEachRowBand, calling `work(band, top, bottom)` with the band's number,
// 0..BandCount(height, samplesPerRow) - 1, for per-band partial results.
template <typename Work>
void ForEachNumberedBand(int height, int64_t samplesPerRow, Work&& work);

// Number of bands ForEachRowBand uses for a picture of this many rows and samples a row.
int BandCount(int height, int64_t samplesPerRow);

// Runs call(context, band) for band = 0..count-1, each but the last on its own thread.
void RunBands(int count, void (*call)(void*, int), void* context);

template <typename Work>
void ForEachNumberedBand(int height, int64_t samplesPerRow, Work&& work) {
    const int bands = BandCount(height, samplesPerRow);
    struct Context {
        Work* work;
        int height, bands;
    } context{&work, height, bands};
    RunBands(
        bands,
        [](void* opaque, int band) {
            auto* c = static_cast<Context*>(opaque);
            const int top = static_cast<int>(static_cast<int64_t>(c->height) * band / c->bands);
            const int bottom =
                static_cast<int>(static_cast<int64_t>(c->height) * (band + 1) / c->bands);
            (*c->work)(band, top, bottom);
        },
        &context);
}

template <typename Work>
void ForEachRowBand(int height, Work&& work, int64_t samplesPerRow) {
    ForEachNumberedBand(height, samplesPerRow,
                        [&work](int, int top, int bottom) { work(top, bottom); });
}

inline uint8_t ClampByte(int value) {
    return static_cast<uint8_t>(std::clamp(value, 0, 255));
}
inline uint8_t RoundByte(double value) {
    return static_cast<uint8_t>(std::clamp(std::lround(value), 0L, 255L));
}

// Rec. 601 luma in fixed point, as Image::ConvertTo makes grey from colour.
inline uint8_t Luma(uint8_t r, uint8_t g, uint8_t b) {
    return static_cast<uint8_t>((r * 19595u + g * 38470u + b * 7471u + 32768u) >> 16);
}

// The selection an effect honours: nullptr when the whole image is to change (no mask, or
// nothing selected). Throws TavrikError when the mask was made for another size.
const SelectionMask* ActiveSelection(const Image& image, const SelectionMask* mask);

// Puts the source's pixels back wherever the selection is not set, so only the selected area
// shows the effect. `result` and `source` must have the same size and kind; alpha follows the
// same rule when both have it.
void KeepUnselected(Image& result, const Image& source, const SelectionMask& selection);

// Applies one 256-entry table per channel (one for grey) to the colour samples; alpha kept.
// Only selected pixels change when `selection` is given.
Image ApplyTables(const Image& source, const uint8_t (*tables)[256],
                  const SelectionMask* selection);

}  // namespace tavrik::effects
