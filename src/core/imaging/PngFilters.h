#pragma once

#include <cstddef>
#include <cstdint>

// The PNG row filters (filter method 0): each byte of a row is stored as its difference from a
// prediction made of the byte one pixel to the left (a), the byte above (b) and the byte above
// and to the left (c); bytes outside the picture count as 0.
namespace tavrik::codec::png {

enum RowFilter : uint8_t { kFilterNone = 0, kFilterSub, kFilterUp, kFilterAverage, kFilterPaeth };

// The filters a writer may try for every row of a picture of this size. A picture one row high
// has no row above, one pixel wide none to the left, so the filters that look there gain
// nothing.
struct FilterChoice {
    bool sub = true, up = true, average = true, paeth = true;
    static FilterChoice For(uint32_t width, uint32_t height);
};

// Writes `row` (`size` bytes, `bpp` bytes a pixel) filtered with `filter` to `out`; `up` is
// the row above, all zeros for the first row.
void FilterRow(RowFilter filter, const uint8_t* row, const uint8_t* up, size_t size, size_t bpp,
               uint8_t* out);

// The filter libpng picks for a row when every filter is allowed: the one whose output, read
// as signed bytes, has the smallest sum of magnitudes; on a tie the earlier of None, Sub, Up,
// Average, Paeth. Choosing as libpng does keeps files as small as those it writes.
RowFilter ChooseFilter(const uint8_t* row, const uint8_t* up, size_t size, size_t bpp,
                       FilterChoice allowed);

// Undoes `filter` on the filtered bytes `in`, writing the row to `out` (which may be `in`);
// `up` is the row above as already restored, all zeros for the first row. False for an
// unknown filter number.
bool UnfilterRow(uint8_t filter, const uint8_t* in, const uint8_t* up, size_t size, size_t bpp,
                 uint8_t* out);

}  // namespace tavrik::codec::png
