// Palette reduction for the palette writers (GIF, and PNG/BMP/PCX pictures that were loaded
// with a palette): an exact palette when the colours fit, else median cut over a 15-bit colour
// histogram with Floyd-Steinberg error diffusion.
#include <algorithm>
#include <array>
#include <unordered_map>
#include <vector>

#include "imaging/CodecSupport.h"

namespace tavrik::codec {

namespace {

inline uint32_t PixelAt(const uint8_t* p, bool grey) {
    // Packs a pixel as 0xRRGGBB. A grey byte is copied into all three channels, so 0x40 becomes
    // 0x404040.
    return grey ? (p[0] * 0x010101u) : (static_cast<uint32_t>(p[0]) << 16) | (p[1] << 8) | p[2];
}

inline int Bin(int r, int g, int b) {
    // Keeps the top 5 bits of each channel to form a 15-bit cell number. Example: (255, 0, 8)
    // gives 31<<10 | 0 | 1 = 31745.
    return ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3);
}

// The exact palette, or false when there are more than `limit` colours. With a transparent
// colour, pixels whose alpha is below 128 count as that colour.
bool ExactPalette(const Image& image, int limit, int64_t transparent, IndexedImage& out) {
    const bool grey = image.Kind() == PixelKind::Grey8;
    const int channels = image.Channels();
    const size_t count = static_cast<size_t>(image.Width()) * image.Height();
    std::unordered_map<uint32_t, uint8_t> lookup;
    out.indices.resize(count);
    const uint8_t* p = image.Data();
    // Alpha is only consulted when a transparent colour was given; otherwise every pixel keeps its
    // own colour.
    const uint8_t* alpha = transparent >= 0 && image.HasAlpha() ? image.Alpha().data() : nullptr;
    uint32_t last = 0xFFFFFFFF;
    uint8_t lastIndex = 0;
    for (size_t i = 0; i < count; ++i, p += channels) {
        const uint32_t c =
            alpha && alpha[i] < 128 ? static_cast<uint32_t>(transparent) : PixelAt(p, grey);
        // A run of equal colours reuses the previous index and skips the hash lookup.
        if (c == last) {
            out.indices[i] = lastIndex;
            continue;
        }
        auto it = lookup.find(c);
        if (it == lookup.end()) {
            // Returns as soon as a colour would become entry `limit` + 1. `out` may be left partly
            // filled; the caller discards it.
            if (static_cast<int>(out.palette.size()) >= limit) return false;
            it = lookup.emplace(c, static_cast<uint8_t>(out.palette.size())).first;
            out.palette.push_back(c);
        }
        last = c;
        lastIndex = it->second;
        out.indices[i] = lastIndex;
    }
    if (transparent >= 0) {
        auto it = lookup.find(static_cast<uint32_t>(transparent));
        if (it != lookup.end()) {
            out.transparentIndex = it->second;
        } else if (static_cast<int>(out.palette.size()) < limit) {
            // Not used by any pixel, but the file still names it as transparent.
            out.transparentIndex = static_cast<int>(out.palette.size());
            out.palette.push_back(static_cast<uint32_t>(transparent));
        } else {
            return false;
        }
    }
    return true;
}

struct Box {
    int lo[3];
    // Coordinates are 5-bit cell numbers, matching Bin. `pixels` is the count of non-transparent
    // pixels in the box.
    int hi[3];  // inclusive bin coordinates (0..31)
    uint64_t pixels;
};

}  // namespace

IndexedImage Quantise(const Image& image, int maxColours, int64_t transparentColour,
                      bool exactOnly) {
    // Requests below 2 or above 256 are pulled into that range; the indices are single bytes.
    maxColours = std::clamp(maxColours, 2, 256);
    {
        IndexedImage exact;
        if (ExactPalette(image, maxColours, transparentColour, exact)) return exact;
    }
    // An empty result lets the caller tell that no exact palette fits.
    if (exactOnly) return {};

    // With transparency, slot 0 is the transparent colour and the rest are quantised.
    IndexedImage result;
    // Slot 0 is reserved up front, so the median cut gets one slot fewer to fill.
    if (transparentColour >= 0) {
        result.palette.push_back(static_cast<uint32_t>(transparentColour));
        result.transparentIndex = 0;
    }

    const bool grey = image.Kind() == PixelKind::Grey8;
    const int channels = image.Channels();
    const int width = image.Width(), height = image.Height();
    const size_t count = static_cast<size_t>(width) * height;
    const uint8_t* alpha = image.HasAlpha() ? image.Alpha().data() : nullptr;
    // With no transparent colour, no pixel counts as transparent. With one, a pixel counts if its
    // alpha is low or if its colour equals that colour.
    auto isTransparent = [&](size_t i, uint32_t c) {
        return transparentColour >= 0 &&
               ((alpha && alpha[i] < 128) || c == static_cast<uint32_t>(transparentColour));
    };

    // Histogram with colour sums so each box takes the mean of the real colours in it.
    std::vector<uint32_t> hist(32768, 0);
    std::vector<std::array<uint64_t, 3>> sums(32768, {0, 0, 0});
    const uint8_t* p = image.Data();
    for (size_t i = 0; i < count; ++i, p += channels) {
        const uint32_t c = PixelAt(p, grey);
        if (isTransparent(i, c)) continue;
        const int r = c >> 16, g = (c >> 8) & 0xFF, b = c & 0xFF;
        const int bin = Bin(r, g, b);
        ++hist[bin];
        sums[bin][0] += r;
        sums[bin][1] += g;
        sums[bin][2] += b;
    }

    // Tightens the box to the cells that hold pixels. An empty box keeps its coordinates and ends
    // up with pixels = 0.
    auto shrink = [&](Box& box) {
        int lo[3] = {31, 31, 31}, hi[3] = {0, 0, 0};
        uint64_t total = 0;
        for (int r = box.lo[0]; r <= box.hi[0]; ++r)
            for (int g = box.lo[1]; g <= box.hi[1]; ++g)
                for (int b = box.lo[2]; b <= box.hi[2]; ++b) {
                    const uint32_t n = hist[(r << 10) | (g << 5) | b];
                    if (!n) continue;
                    total += n;
                    lo[0] = std::min(lo[0], r), hi[0] = std::max(hi[0], r);
                    lo[1] = std::min(lo[1], g), hi[1] = std::max(hi[1], g);
                    lo[2] = std::min(lo[2], b), hi[2] = std::max(hi[2], b);
                }
        box.pixels = total;
        if (total) std::copy(lo, lo + 3, box.lo), std::copy(hi, hi + 3, box.hi);
    };

    const int slots = maxColours - static_cast<int>(result.palette.size());
    std::vector<Box> boxes{{{0, 0, 0}, {31, 31, 31}, 0}};
    shrink(boxes[0]);
    // A picture whose pixels are all transparent leaves no box.
    if (boxes[0].pixels == 0) boxes.clear();
    while (static_cast<int>(boxes.size()) < slots) {
        // Split the box with the most pixels times its widest side, along that side.
        int best = -1;
        uint64_t bestScore = 0;
        for (size_t i = 0; i < boxes.size(); ++i) {
            const Box& b = boxes[i];
            const int side = std::max({b.hi[0] - b.lo[0], b.hi[1] - b.lo[1], b.hi[2] - b.lo[2]});
            // A box one cell wide on every axis cannot be split any further.
            if (side == 0) continue;
            const uint64_t score = b.pixels * static_cast<uint64_t>(side);
            if (score > bestScore) bestScore = score, best = static_cast<int>(i);
        }
        // Stops early when fewer boxes than slots exist but none can be split.
        if (best < 0) break;
        Box box = boxes[best];
        int axis = 0;
        for (int a = 1; a < 3; ++a) {
            if (box.hi[a] - box.lo[a] > box.hi[axis] - box.lo[axis]) axis = a;
        }
        // Median along the axis by pixel count.
        std::vector<uint64_t> slice(32, 0);
        for (int r = box.lo[0]; r <= box.hi[0]; ++r)
            for (int g = box.lo[1]; g <= box.hi[1]; ++g)
                for (int b = box.lo[2]; b <= box.hi[2]; ++b) {
                    const int coord[3] = {r, g, b};
                    slice[coord[axis]] += hist[(r << 10) | (g << 5) | b];
                }
        uint64_t running = 0;
        int cut = box.lo[axis];
        // The cut stops at hi - 1 at the latest, so the second half always keeps at least the top
        // slice. Example: slices 1, 1, 8, 2 (12 pixels) reach 10 at v=2, which is at least half,
        // so the cut is 2 and the second box is slice 3 alone.
        for (int v = box.lo[axis]; v < box.hi[axis]; ++v) {
            running += slice[v];
            cut = v;
            if (running * 2 >= box.pixels) break;
        }
        Box first = box, second = box;
        first.hi[axis] = cut;
        second.lo[axis] = cut + 1;
        shrink(first);
        shrink(second);
        // The first half replaces the split box in place; the second half is only kept when it
        // holds pixels.
        boxes[best] = first;
        if (second.pixels) boxes.push_back(second);
    }
    // Entries at `base` and above are the quantised colours; nearest-colour search is limited to
    // them so that opaque pixels never map to the transparent slot.
    const int base = static_cast<int>(result.palette.size());
    for (Box& box : boxes) {
        uint64_t s[3] = {0, 0, 0}, n = 0;
        for (int r = box.lo[0]; r <= box.hi[0]; ++r)
            for (int g = box.lo[1]; g <= box.hi[1]; ++g)
                for (int b = box.lo[2]; b <= box.hi[2]; ++b) {
                    const int bin = (r << 10) | (g << 5) | b;
                    n += hist[bin];
                    for (int c = 0; c < 3; ++c) s[c] += sums[bin][c];
                }
        if (!n) continue;
        // Each channel is the rounded mean of the true colours in the box, not the box centre.
        result.palette.push_back(static_cast<uint32_t>(
            ((s[0] + n / 2) / n) << 16 | ((s[1] + n / 2) / n) << 8 | ((s[2] + n / 2) / n)));
    }
    // Guarantees at least one opaque entry (black), so lookup always has a candidate.
    if (static_cast<int>(result.palette.size()) == base) result.palette.push_back(0);

    // Nearest palette entry for each 15-bit cell, found on first use.
    std::vector<int16_t> nearest(32768, -1);
    auto lookup = [&](int r, int g, int b) {
        const int bin = Bin(r, g, b);
        if (nearest[bin] < 0) {
            // Distances are measured from the centre of the cell: r=13 lies in cell 1, whose
            // centre is 8 + 4 = 12.
            const int cr = ((r >> 3) << 3) + 4, cg = ((g >> 3) << 3) + 4, cb = ((b >> 3) << 3) + 4;
            int best = base;
            long bestDistance = -1;
            for (size_t i = static_cast<size_t>(base); i < result.palette.size(); ++i) {
                const uint32_t c = result.palette[i];
                const long dr = cr - static_cast<int>(c >> 16);
                const long dg = cg - static_cast<int>((c >> 8) & 0xFF);
                const long db = cb - static_cast<int>(c & 0xFF);
                // Channel errors are weighted 3 for red, 4 for green and 2 for blue. The distance
                // is only compared, never scaled back.
                const long d = dr * dr * 3 + dg * dg * 4 + db * db * 2;
                if (bestDistance < 0 || d < bestDistance)
                    bestDistance = d, best = static_cast<int>(i);
            }
            nearest[bin] = static_cast<int16_t>(best);
        }
        return nearest[bin];
    };

    // Floyd-Steinberg: carry each pixel's error to its unvisited neighbours.
    result.indices.resize(count);
    // Two error rows of width + 2 pixels, 3 ints each. Pixel x is stored at slot x + 1, so writes
    // to x - 1 and x + 1 stay inside the row.
    std::vector<int> errors(static_cast<size_t>(width + 2) * 3 * 2, 0);
    int* current = errors.data();
    int* next = errors.data() + static_cast<size_t>(width + 2) * 3;
    for (int y = 0; y < height; ++y) {
        std::fill(next, next + static_cast<size_t>(width + 2) * 3, 0);
        const uint8_t* row = image.Row(y);
        for (int x = 0; x < width; ++x) {
            const size_t i = static_cast<size_t>(y) * width + x;
            const uint32_t c = PixelAt(row + static_cast<size_t>(x) * channels, grey);
            if (isTransparent(i, c)) {
                // isTransparent is true only when a transparent colour exists, and in that case
                // slot 0 holds it.
                result.indices[i] = 0;
                continue;
            }
            int v[3] = {static_cast<int>(c >> 16), static_cast<int>((c >> 8) & 0xFF),
                        static_cast<int>(c & 0xFF)};
            int* e = current + (x + 1) * 3;
            // Errors are stored at 16 times their size (weights 7, 3, 5 and 1), so they are
            // divided by 16 here.
            for (int k = 0; k < 3; ++k) v[k] = std::clamp(v[k] + e[k] / 16, 0, 255);
            const int index = lookup(v[0], v[1], v[2]);
            result.indices[i] = static_cast<uint8_t>(index);
            const uint32_t chosen = result.palette[static_cast<size_t>(index)];
            const int q[3] = {static_cast<int>(chosen >> 16),
                              static_cast<int>((chosen >> 8) & 0xFF),
                              static_cast<int>(chosen & 0xFF)};
            for (int k = 0; k < 3; ++k) {
                const int err = v[k] - q[k];
                // Seven sixteenths of the error go right on this row; the rest go down-left, down
                // and down-right on the next row.
                current[(x + 2) * 3 + k] += err * 7;
                next[x * 3 + k] += err * 3;
                next[(x + 1) * 3 + k] += err * 5;
                next[(x + 2) * 3 + k] += err;
            }
        }
        // After the swap, the old current row becomes `next`; it is cleared at the top of the next
        // row's pass.
        std::swap(current, next);
    }
    return result;
}

}  // namespace tavrik::codec
