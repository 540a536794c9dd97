/*
 * Splits row work across threads and supplies the selection and table helpers the effects share.
 * BandCount sizes the split from rows times a per-row cost. RunBands starts a thread for every
 * band but the last, runs the last on the calling thread, and joins them all before returning, so
 * any context on the caller's stack stays valid for the whole run.
 */
#include "imaging/effects/EffectSupport.h"

#include <thread>
#include <vector>

#include "base/Errors.h"
#include "imaging/Selection.h"

namespace tavrik::effects {

int BandCount(int height, int64_t samplesPerRow) {
    // Below about a quarter of a megasample, starting a thread costs more than it saves.
    constexpr int64_t kSamplesPerBand = 1 << 18;
    // Example: 1000 rows of 4096 samples make 4,096,000 samples, which is 15 bands before capping
    // at the core count and the row count. A cost of zero counts as 1. Zero rows give one band
    // covering nothing.
    const int64_t total = static_cast<int64_t>(height) * std::max<int64_t>(1, samplesPerRow);
    // hardware_concurrency may report 0, so the core count is clamped into 1..8.
    const int cores = static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
    return static_cast<int>(std::clamp<int64_t>(total / kSamplesPerBand, 1,
                                                std::min<int64_t>(cores, std::max(1, height))));
}

void RunBands(int count, void (*call)(void*, int), void* context) {
    std::vector<std::thread> helpers;
    helpers.reserve(count > 0 ? count - 1 : 0);
    for (int band = 0; band + 1 < count; ++band) {
        helpers.emplace_back(call, context, band);
    }
    // A count of 0 calls nothing.
    if (count > 0) call(context, count - 1);
    for (std::thread& helper : helpers) helper.join();
}

const SelectionMask* ActiveSelection(const Image& image, const SelectionMask* mask) {
    // An empty mask means nothing is selected, which is treated as the whole image changing.
    if (!mask || mask->Empty()) return nullptr;
    if (!mask->Fits(image)) Fail("The selection does not fit the image");
    return mask;
}

void KeepUnselected(Image& result, const Image& source, const SelectionMask& selection) {
    const int channels = source.Channels();
    // Alpha is restored only when both images carry an alpha plane.
    const bool alpha = result.HasAlpha() && source.HasAlpha();
    ForEachRowBand(
        source.Height(),
        [&](int top, int bottom) {
            for (int y = top; y < bottom; ++y) {
                const uint8_t* selected = selection.Row(y);
                uint8_t* out = result.Row(y);
                const uint8_t* in = source.Row(y);
                for (int x = 0; x < source.Width(); ++x) {
                    if (selected[x]) continue;
                    for (int c = 0; c < channels; ++c) out[x * channels + c] = in[x * channels + c];
                    if (alpha) result.AlphaRow(y)[x] = source.AlphaRow(y)[x];
                }
            }
        },
        static_cast<int64_t>(source.Stride()));
}

Image ApplyTables(const Image& source, const uint8_t (*tables)[256],
                  const SelectionMask* selection) {
    Image result = source;
    const int channels = source.Channels();
    ForEachRowBand(
        source.Height(),
        [&](int top, int bottom) {
            for (int y = top; y < bottom; ++y) {
                uint8_t* row = result.Row(y);
                const uint8_t* selected = selection ? selection->Row(y) : nullptr;
                // Three-channel rows get one table per channel; every other kind uses only the
                // first table.
                if (channels == 3) {
                    for (int x = 0; x < source.Width(); ++x) {
                        if (selected && !selected[x]) continue;
                        uint8_t* p = row + x * 3;
                        p[0] = tables[0][p[0]], p[1] = tables[1][p[1]], p[2] = tables[2][p[2]];
                    }
                } else {
                    for (int x = 0; x < source.Width(); ++x) {
                        if (selected && !selected[x]) continue;
                        row[x] = tables[0][row[x]];
                    }
                }
            }
        },
        static_cast<int64_t>(source.Stride()));
    return result;
}

}  // namespace tavrik::effects
