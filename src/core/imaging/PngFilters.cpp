/*
 * Implements the PNG row filters declared in the header: FilterRow applies one filter to a row for
 * writing, ChooseFilter scores every allowed filter without writing any output and returns the
 * cheapest, and UnfilterRow reverses a filter while reading. All three share PaethPredictor and
 * the same rule for the first `bpp` bytes of a row, which have no left neighbour and so take 0 for
 * a and c. Each call works on one row and needs the unfiltered row above as `up`, so rows are
 * handled top to bottom, with the first row paired with a zero row.
 */
#include "imaging/PngFilters.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace tavrik::codec::png {

namespace {

// Picks whichever of a, b and c lies closest to a + b - c; pa, pb and pc are those three distances
// rewritten without forming the sum first. Ties go to a, then to b. Example: a=10, b=20, c=15
// gives pa=5, pb=5, pc=0, so c (15) is returned.
inline uint8_t PaethPredictor(int a, int b, int c) {
    const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
    return static_cast<uint8_t>(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}

// A filtered byte's weight in the choice: its distance from zero taken as a signed byte
// (v or 256 - v, whichever is smaller).
inline uint8_t Magnitude(uint8_t v) {
    // -v is computed as an int and then narrowed to a byte, so it comes out as 256 - v. Example:
    // v=200 gives min(200, 56) = 56, v=128 gives 128, and v=0 gives 0.
    return std::min(v, static_cast<uint8_t>(-v));
}

// Sum of the magnitudes of a row filtered with the predictor `predict(i)`; the first `bpp`
// bytes have no left neighbour and use `predictFirst(i)`.
template <typename First, typename Rest>
size_t Cost(const uint8_t* row, size_t size, size_t bpp, First predictFirst, Rest predict) {
    // A row holds at most 65535 * 4 bytes of at most 128 each: the sum fits 32 bits, which
    // keeps more lanes in each vector.
    uint32_t sum = 0;
    // Clamped so that a row shorter than one pixel only runs the first loop and never reads row[i
    // - bpp] below the start of the row.
    const size_t lead = bpp < size ? bpp : size;
    for (size_t i = 0; i < lead; ++i)
        sum += Magnitude(static_cast<uint8_t>(row[i] - predictFirst(i)));
    for (size_t i = lead; i < size; ++i)
        sum += Magnitude(static_cast<uint8_t>(row[i] - predict(i)));
    return sum;
}

}  // namespace

// A picture of 1x1 keeps only None; a single row keeps None and Sub; a single column keeps None
// and Up.
FilterChoice FilterChoice::For(uint32_t width, uint32_t height) {
    FilterChoice choice;
    if (height == 1) choice.up = choice.average = choice.paeth = false;
    if (width == 1) choice.sub = choice.average = choice.paeth = false;
    return choice;
}

// `out` has to be separate from `row`, because Sub, Average and Paeth read row[i - bpp] after
// out[i - bpp] has been written.
void FilterRow(RowFilter filter, const uint8_t* row, const uint8_t* up, size_t size, size_t bpp,
               uint8_t* out) {
    const size_t lead = bpp < size ? bpp : size;
    switch (filter) {
        case kFilterNone:
            for (size_t i = 0; i < size; ++i) out[i] = row[i];
            break;
        case kFilterSub:
            for (size_t i = 0; i < lead; ++i) out[i] = row[i];
            for (size_t i = lead; i < size; ++i)
                out[i] = static_cast<uint8_t>(row[i] - row[i - bpp]);
            break;
        case kFilterUp:
            for (size_t i = 0; i < size; ++i) out[i] = static_cast<uint8_t>(row[i] - up[i]);
            break;
        case kFilterAverage:
            for (size_t i = 0; i < lead; ++i) out[i] = static_cast<uint8_t>(row[i] - (up[i] >> 1));
            for (size_t i = lead; i < size; ++i) {
                // The sum is taken in int, so it can reach 510 without wrapping: 200 + 100 = 300,
                // halved to 150.
                out[i] = static_cast<uint8_t>(row[i] - ((row[i - bpp] + up[i]) >> 1));
            }
            break;
        case kFilterPaeth:
            // With no left neighbour the predictor is the byte above.
            for (size_t i = 0; i < lead; ++i) out[i] = static_cast<uint8_t>(row[i] - up[i]);
            for (size_t i = lead; i < size; ++i) {
                out[i] =
                    static_cast<uint8_t>(row[i] - PaethPredictor(row[i - bpp], up[i], up[i - bpp]));
            }
            break;
    }
}

RowFilter ChooseFilter(const uint8_t* row, const uint8_t* up, size_t size, size_t bpp,
                       FilterChoice allowed) {
    // Every predictor here is a lambda that reads `row` and `up` by reference, so Cost applies
    // each filter's arithmetic with nothing copied. The left-looking lambdas are only called for i
    // >= bpp.
    auto zero = [](size_t) { return 0; };
    auto left = [&](size_t i) { return row[i - bpp]; };
    auto above = [&](size_t i) { return up[i]; };
    RowFilter best = kFilterNone;
    // The cost of None is the starting bar. Sub predicts 0 for the leading bytes, so on those
    // bytes it matches None.
    size_t least = Cost(row, size, bpp, zero, zero);
    // Strictly smaller wins, so ties keep the earlier filter.
    auto consider = [&](RowFilter filter, size_t cost) {
        if (cost < least) {
            least = cost;
            best = filter;
        }
    };
    if (allowed.sub) consider(kFilterSub, Cost(row, size, bpp, zero, left));
    // Up never looks left, so the same predictor serves the leading bytes and the rest of the row.
    if (allowed.up) consider(kFilterUp, Cost(row, size, bpp, above, above));
    if (allowed.average) {
        consider(kFilterAverage, Cost(
                                     row, size, bpp, [&](size_t i) { return up[i] >> 1; },
                                     [&](size_t i) { return (row[i - bpp] + up[i]) >> 1; }));
    }
    if (allowed.paeth) {
        consider(kFilterPaeth, Cost(row, size, bpp, above, [&](size_t i) {
                     return PaethPredictor(row[i - bpp], up[i], up[i - bpp]);
                 }));
    }
    return best;
}

// Restoring in place works because out[i] depends only on in[i], on `up`, and on out[i - bpp],
// which has already been restored.
bool UnfilterRow(uint8_t filter, const uint8_t* in, const uint8_t* up, size_t size, size_t bpp,
                 uint8_t* out) {
    const size_t lead = bpp < size ? bpp : size;
    switch (filter) {
        case kFilterNone:
            if (out != in) std::memcpy(out, in, size);
            return true;
        case kFilterSub:
            for (size_t i = 0; i < lead; ++i) out[i] = in[i];
            for (size_t i = lead; i < size; ++i)
                out[i] = static_cast<uint8_t>(in[i] + out[i - bpp]);
            return true;
        case kFilterUp:
            for (size_t i = 0; i < size; ++i) out[i] = static_cast<uint8_t>(in[i] + up[i]);
            return true;
        case kFilterAverage:
            for (size_t i = 0; i < lead; ++i) out[i] = static_cast<uint8_t>(in[i] + (up[i] >> 1));
            for (size_t i = lead; i < size; ++i) {
                // The left neighbour comes from `out`, the restored byte, not from `in`. Reading
                // `in` there would apply the prediction to filtered values.
                out[i] = static_cast<uint8_t>(in[i] + ((out[i - bpp] + up[i]) >> 1));
            }
            return true;
        case kFilterPaeth:
            for (size_t i = 0; i < lead; ++i) out[i] = static_cast<uint8_t>(in[i] + up[i]);
            for (size_t i = lead; i < size; ++i) {
                out[i] =
                    static_cast<uint8_t>(in[i] + PaethPredictor(out[i - bpp], up[i], up[i - bpp]));
            }
            return true;
        // Any filter byte above 4 lands here.
        default:
            return false;
    }
}

}  // namespace tavrik::codec::png
