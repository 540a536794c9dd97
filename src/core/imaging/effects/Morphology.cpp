/*
 * Filters each colour channel of an image over a square window, with pixels beyond the edges
 * repeating the edge. Erosion and dilation come from Extreme, which runs a row pass into a
 * temporary image and then a column pass over that image. Opening and closing chain two Extreme
 * calls, and the median slides a histogram along each row per channel. MorphFilter turns the
 * window size into a radius, picks the operation and, when there is a selection, takes the
 * unselected pixels back from the source.
 */
#include "imaging/effects/Morphology.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "imaging/effects/EffectSupport.h"

namespace tavrik {

namespace {

// Smallest (Min true) or largest sample over a window of `radius` either side, along rows
// and then along columns; the window is square, so the two passes give the square's extreme.
template <bool Min>
Image Extreme(const Image& source, int radius) {
    const int width = source.Width(), height = source.Height(), channels = source.Channels();
    const size_t stride = source.Stride();
    // Padding is counted in samples, not pixels: radius 2 on a three-channel row gives 6.
    const size_t margin = static_cast<size_t>(radius) * channels;
    auto pick = [](uint8_t a, uint8_t b) { return Min ? std::min(a, b) : std::max(a, b); };

    Image across(width, height, source.Kind());
    effects::ForEachRowBand(
        height,
        [&](int top, int bottom) {
            std::vector<uint8_t> padded(stride + 2 * margin);
            for (int y = top; y < bottom; ++y) {
                // The row with its first and last pixels repeated `radius` times either side.
                const uint8_t* row = source.Row(y);
                // i % channels picks the same channel of the first or last pixel, so each padding
                // pixel copies a whole edge pixel.
                for (size_t i = 0; i < margin; ++i) {
                    padded[i] = row[i % channels];
                    padded[margin + stride + i] = row[stride - channels + i % channels];
                }
                std::memcpy(padded.data() + margin, row, stride);
                uint8_t* out = across.Row(y);
                // The pass starts from the window's leftmost position (padded offset 0) and folds
                // in the 2*radius shifts after it. Output pixel x ends as the extreme of padded
                // pixels x..x+2r, which are source pixels x-r..x+r.
                std::memcpy(out, padded.data(), stride);
                for (int j = 1; j <= 2 * radius; ++j) {
                    const uint8_t* shifted = padded.data() + static_cast<size_t>(j) * channels;
                    for (size_t i = 0; i < stride; ++i) out[i] = pick(out[i], shifted[i]);
                }
            }
        },
        static_cast<int64_t>(stride) * radius);

    Image result = source;
    effects::ForEachRowBand(
        height,
        [&](int top, int bottom) {
            for (int y = top; y < bottom; ++y) {
                uint8_t* out = result.Row(y);
                // The column pass starts with the window's top row, clamped to 0, and folds in the
                // other 2*radius rows, clamped to the last row, so rows beyond the edges repeat
                // the edge rows.
                std::memcpy(out, across.Row(std::max(0, y - radius)), stride);
                for (int dy = -radius + 1; dy <= radius; ++dy) {
                    const uint8_t* in = across.Row(std::clamp(y + dy, 0, height - 1));
                    for (size_t i = 0; i < stride; ++i) out[i] = pick(out[i], in[i]);
                }
            }
        },
        static_cast<int64_t>(stride) * radius);
    return result;
}

// Median over the square window, one channel at a time, by a histogram that slides along
// each row: moving one pixel right takes out the leaving column and adds the entering one,
// and the median moves from where it was.
Image Median(const Image& source, int radius) {
    const int width = source.Width(), height = source.Height(), channels = source.Channels();
    const int side = 2 * radius + 1;
    // For a 3x3 window half is 4, so the median is the fifth smallest of nine samples.
    const int half = side * side / 2;  // samples below the median in a sorted window
    Image result = source;
    effects::ForEachRowBand(
        height,
        [&](int top, int bottom) {
            std::vector<const uint8_t*> rows(side);
            // Output x reads padded positions x..x+2r, and their clamped columns make the edge
            // pixels repeat.
            std::vector<int> column(width + 2 * radius);  // clamped x of each padded position
            for (int i = 0; i < width + 2 * radius; ++i)
                column[i] = std::clamp(i - radius, 0, width - 1);
            for (int y = top; y < bottom; ++y) {
                for (int i = 0; i < side; ++i)
                    rows[i] = source.Row(std::clamp(y - radius + i, 0, height - 1));
                uint8_t* out = result.Row(y);
                for (int c = 0; c < channels; ++c) {
                    std::array<int, 256> histogram{};
                    for (int i = 0; i < side; ++i) {
                        for (int j = 0; j < side; ++j)
                            ++histogram[rows[i][column[j] * channels + c]];
                    }
                    // below counts the window's samples smaller than median; the scan stops at the
                    // first value whose count would take below past half.
                    int median = 0, below = 0;
                    while (below + histogram[median] <= half) below += histogram[median++];
                    out[c] = static_cast<uint8_t>(median);
                    for (int x = 1; x < width; ++x) {
                        const int leaving = column[x - 1] * channels + c;
                        const int entering = column[x + 2 * radius] * channels + c;
                        for (int i = 0; i < side; ++i) {
                            const uint8_t gone = rows[i][leaving], added = rows[i][entering];
                            --histogram[gone];
                            ++histogram[added];
                            // Keeps below equal to the number of samples under the current median
                            // while they change. The two loops after it then move median down or
                            // up until below <= half < below + histogram[median] holds again.
                            below += (added < median) - (gone < median);
                        }
                        while (below > half) below -= histogram[--median];
                        while (below + histogram[median] <= half) below += histogram[median++];
                        out[x * channels + c] = static_cast<uint8_t>(median);
                    }
                }
            }
        },
        static_cast<int64_t>(source.Stride()) * side * 2);
    return result;
}

}  // namespace

Image MorphFilter(const Image& source, const MorphSettings& settings,
                  const SelectionMask* selection) {
    selection = effects::ActiveSelection(source, selection);
    // windowSize 4 gives radius 2, a 5x5 window, so an even size acts as the next odd one. A size
    // of 1 or less gives radius 0, and the source is returned.
    const int radius = std::clamp(settings.windowSize, 1, kMaxMorphWindow) / 2;
    if (radius == 0 || source.Empty()) return source;
    Image result;
    switch (settings.operation) {
        case MorphOperation::Erode:
            result = Extreme<true>(source, radius);
            break;
        case MorphOperation::Dilate:
            result = Extreme<false>(source, radius);
            break;
        case MorphOperation::Open:
            result = Extreme<false>(Extreme<true>(source, radius), radius);
            break;
        case MorphOperation::Close:
            result = Extreme<true>(Extreme<false>(source, radius), radius);
            break;
        case MorphOperation::Median:
            result = Median(source, radius);
            break;
    }
    // The filters read the whole image, so windows near the selection's border also see unselected
    // pixels; only the pixels outside the selection are then taken back from the source.
    if (selection) effects::KeepUnselected(result, source, *selection);
    return result;
}

}  // namespace tavrik
