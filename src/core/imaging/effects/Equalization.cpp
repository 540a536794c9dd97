#include "imaging/effects/Equalization.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "imaging/effects/EffectSupport.h"

namespace tavrik {

namespace {

using Histogram = std::array<int64_t, 256>;

// The table that maps each sample to its place in the cumulative histogram, the lowest
// present sample to 0 and the highest to 255; mixed with the unchanged sample by `share`.
void EqualizingTable(const Histogram& histogram, double share, uint8_t* table) {
    int64_t total = 0;
    for (int64_t count : histogram) total += count;
    const int64_t lowest =
        *std::find_if(histogram.begin(), histogram.end(), [](int64_t count) { return count > 0; });
    int64_t below = 0;
    for (int v = 0; v < 256; ++v) {
        below += histogram[v];
        // A single-valued picture has nothing to spread: it stays as it is.
        const double equalized =
            total > lowest ? (below - lowest) * 255.0 / static_cast<double>(total - lowest) : v;
        table[v] = effects::RoundByte(v + (std::max(0.0, equalized) - v) * share);
    }
}

}  // namespace

Image Equalize(const Image& source, const EqualizationSettings& settings,
               const SelectionMask* selection) {
    selection = effects::ActiveSelection(source, selection);
    const int channels = source.Channels();
    // One histogram per channel; the counting runs in bands over the cores, then the bands add.
    const int bands = effects::BandCount(source.Height(), static_cast<int64_t>(source.Stride()));
    std::vector<std::array<Histogram, 3>> partial(bands, std::array<Histogram, 3>{});
    effects::ForEachNumberedBand(
        source.Height(), static_cast<int64_t>(source.Stride()), [&](int band, int top, int bottom) {
            auto& counts = partial[band];
            for (int y = top; y < bottom; ++y) {
                const uint8_t* row = source.Row(y);
                const uint8_t* selected = selection ? selection->Row(y) : nullptr;
                for (int x = 0; x < source.Width(); ++x) {
                    if (selected && !selected[x]) continue;
                    for (int c = 0; c < channels; ++c) ++counts[c][row[x * channels + c]];
                }
            }
        });
    std::array<Histogram, 3> histograms{};
    for (const auto& counts : partial) {
        for (int c = 0; c < 3; ++c) {
            for (int v = 0; v < 256; ++v) histograms[c][v] += counts[c][v];
        }
    }
    if (!settings.perChannel) {
        for (int c = 1; c < channels; ++c) {
            for (int v = 0; v < 256; ++v) histograms[0][v] += histograms[c][v];
        }
        for (int c = 1; c < channels; ++c) histograms[c] = histograms[0];
    }
    const double share = std::clamp(settings.amount, 0, 100) / 100.0;
    uint8_t tables[3][256];
    for (int c = 0; c < 3; ++c) {
        if (c < channels && source.Width() > 0 && source.Height() > 0) {
            EqualizingTable(histograms[c], share, tables[c]);
        } else {
            for (int v = 0; v < 256; ++v) tables[c][v] = static_cast<uint8_t>(v);
        }
    }
    return effects::ApplyTables(source, tables, selection);
}

}  // namespace tavrik
