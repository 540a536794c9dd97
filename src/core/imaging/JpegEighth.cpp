#include "imaging/JpegEighth.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

namespace tavrik {

namespace {

// Bits the fast tables look at; a longer code (rare) is found by the canonical rule.
constexpr int kLookBits = 12;
// What the skipping of damaged data may read past the stream's end before the check after the
// block notices: 64 codes of at most 31 bits each, for every block of the largest MCU, and a
// refill's word.
constexpr size_t kPadding = 64 * 4 * 10 + 16;
// Larger unstuffed scans are given back after the picture.
constexpr size_t kBufferKept = size_t{32} << 20;

uint16_t Be16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] << 8 | p[1]);
}

uint64_t Be64(const uint8_t* p) {
    uint64_t v;
    std::memcpy(&v, p, 8);
    return __builtin_bswap64(v);
}

// What one look at the bits lets the AC loop skip (see HuffTable::skip).
struct Skip {
    uint8_t firstBits = 0;
    uint8_t firstAdvance = 0;
    uint8_t bothBits = 0;
    uint8_t bothAdvance = 0;
};

// One Huffman table: the code and symbol of every bit pattern of kLookBits (length 0: a longer
// code), and the canonical ranges of the longer codes.
struct HuffTable {
    bool defined = false;
    std::array<uint8_t, 1 << kLookBits> length{};
    std::array<uint8_t, 1 << kLookBits> symbol{};
    // For an AC table, what to skip at each bit pattern: the first coefficient's bits (code and
    // value together) and how far it moves along the block (64: end of block), and the same for
    // it and the coefficient after it when both lie within the pattern. 0 bits: a longer code.
    std::array<Skip, 1 << kLookBits> skip{};
    std::array<int32_t, 17> maxCode{};  // the largest code of each length, -1 for none
    std::array<int32_t, 17> firstIndex{};
    std::array<int32_t, 17> firstCode{};
    std::array<uint8_t, 256> values{};
};

// How far a coefficient symbol moves along a block: past its run of zeros and itself, sixteen
// zeros for ZRL, to the end for EOB (and for a run without a value, as decoders treat it).
int Advance(uint8_t sym) {
    if ((sym & 15) != 0) return (sym >> 4) + 1;
    return sym == 0xF0 ? 16 : 64;
}

bool BuildTable(const uint8_t* counts, const uint8_t* symbols, int total, HuffTable& t) {
    t = HuffTable{};
    int code = 0;
    int index = 0;
    for (int len = 1; len <= 16; ++len) {
        t.firstIndex[len] = index;
        t.firstCode[len] = code;
        t.maxCode[len] = -1;
        for (int i = 0; i < counts[len - 1]; ++i, ++index, ++code) {
            if (index >= total || code >= (1 << len)) return false;
            const uint8_t sym = symbols[index];
            t.values[index] = sym;
            t.maxCode[len] = code;
            if (len <= kLookBits) {
                const int shift = kLookBits - len;
                for (int fill = 0; fill < (1 << shift); ++fill) {
                    const int slot = (code << shift) | fill;
                    t.length[slot] = static_cast<uint8_t>(len);
                    t.symbol[slot] = sym;
                }
            }
        }
        code <<= 1;
    }
    // The pairs: a coefficient, then whatever whole coefficient the rest of the pattern holds.
    for (int slot = 0; slot < (1 << kLookBits); ++slot) {
        Skip& s = t.skip[slot];
        if (t.length[slot] == 0) continue;
        s.firstBits = static_cast<uint8_t>(t.length[slot] + (t.symbol[slot] & 15));
        s.firstAdvance = static_cast<uint8_t>(Advance(t.symbol[slot]));
        s.bothBits = s.firstBits;
        s.bothAdvance = s.firstAdvance;
        if (s.firstBits >= kLookBits || s.firstAdvance == 64) continue;
        const int rest = (slot << s.firstBits) & ((1 << kLookBits) - 1);
        const int len = t.length[rest];
        if (len == 0) continue;
        const int bits = s.firstBits + len + (t.symbol[rest] & 15);
        if (bits > kLookBits) continue;
        s.bothBits = static_cast<uint8_t>(bits);
        s.bothAdvance = static_cast<uint8_t>(s.firstAdvance + Advance(t.symbol[rest]));
    }
    t.defined = true;
    return true;
}

// Reads the entropy-coded bits from the most significant end of a 64-bit word, refilled a
// whole word at a time (the stream is unstuffed and padded beforehand).
struct BitReader {
    const uint8_t* data = nullptr;
    const uint8_t* next = nullptr;
    uint64_t buffer = 0;
    int count = 0;

    void Start(const uint8_t* at) {
        next = at;
        buffer = 0;
        count = 0;
        Refill();
    }
    void Refill() {
        buffer |= Be64(next) >> count;
        next += (63 - count) >> 3;
        count |= 56;
    }
    void Drop(int bits) {
        buffer <<= bits;
        count -= bits;
    }
    size_t BitsUsed() const { return static_cast<size_t>(next - data) * 8 - count; }
};

// Finds the symbol of a code longer than the fast table's; false for a pattern no code has.
// Inlined, so the reader stays in registers in the loops that call it.
[[gnu::always_inline]] inline bool DecodeLong(const HuffTable& t, BitReader& bits, uint8_t& sym) {
    for (int len = kLookBits + 1; len <= 16; ++len) {
        const int32_t code = static_cast<int32_t>(bits.buffer >> (64 - len));
        if (code <= t.maxCode[len]) {
            sym = t.values[t.firstIndex[len] + code - t.firstCode[len]];
            bits.Drop(len);
            return true;
        }
    }
    return false;
}

struct Component {
    int id = 0;
    int h = 1, v = 1;
    int quant = 0;
    int dcTable = 0, acTable = 0;
    int blocksWide = 0, blocksHigh = 0;
    int prediction = 0;
    std::vector<int16_t> dc;  // one DC term per block, dequantised
};

struct Frame {
    int width = 0, height = 0;
    std::vector<Component> components;
    std::array<std::array<uint16_t, 64>, 4> quant{};
    std::array<bool, 4> quantDefined{};
    std::array<HuffTable, 4> dcTables, acTables;
    int restartInterval = 0;
    bool adobe = false;
    int adobeTransform = -1;
    bool jfif = false;
};

// Copies the entropy-coded data that starts at `at` without its stuffed zero bytes, one
// segment per restart interval; returns where the data ended, or nullptr when it runs off the
// end of the file.
const uint8_t* Unstuff(const uint8_t* at, const uint8_t* end, std::vector<uint8_t>& out,
                       std::vector<size_t>& segments) {
    out.clear();
    out.reserve(static_cast<size_t>(end - at) + kPadding);
    segments.assign(1, 0);
    while (at < end) {
        const uint8_t* mark = static_cast<const uint8_t*>(std::memchr(at, 0xFF, end - at));
        if (mark == nullptr) return nullptr;
        out.insert(out.end(), at, mark);
        const uint8_t* after = mark + 1;
        while (after < end && *after == 0xFF) ++after;  // fill bytes
        if (after >= end) return nullptr;
        if (*after == 0x00) {
            out.push_back(0xFF);
        } else if (*after >= 0xD0 && *after <= 0xD7) {
            segments.push_back(out.size());
        } else {
            return mark;  // a marker: the scan's data ends here
        }
        at = after + 1;
    }
    return nullptr;
}

// Decodes the first scan's DC terms into every component's plane.
bool DecodeScan(Frame& f, const std::vector<int>& order, const std::vector<uint8_t>& data,
                const std::vector<size_t>& segments) {
    int hMax = 1, vMax = 1;
    for (const Component& c : f.components) {
        hMax = std::max(hMax, c.h);
        vMax = std::max(vMax, c.v);
    }
    const bool single = order.size() == 1;
    int mcusWide, mcusHigh;
    if (single) {
        // One component alone: its blocks in raster order, one block an MCU.
        Component& c = f.components[order[0]];
        const int compWidth = (f.width * c.h + hMax - 1) / hMax;
        const int compHeight = (f.height * c.v + vMax - 1) / vMax;
        mcusWide = (compWidth + 7) / 8;
        mcusHigh = (compHeight + 7) / 8;
        c.blocksWide = mcusWide;
        c.blocksHigh = mcusHigh;
    } else {
        mcusWide = (f.width + 8 * hMax - 1) / (8 * hMax);
        mcusHigh = (f.height + 8 * vMax - 1) / (8 * vMax);
        for (Component& c : f.components) {
            c.blocksWide = mcusWide * c.h;
            c.blocksHigh = mcusHigh * c.v;
        }
    }
    int blocksInMcu = 0;
    for (int index : order) {
        Component& c = f.components[index];
        c.dc.assign(static_cast<size_t>(c.blocksWide) * c.blocksHigh, 0);
        c.prediction = 0;
        blocksInMcu += single ? 1 : c.h * c.v;
        if (!f.dcTables[c.dcTable].defined || !f.acTables[c.acTable].defined) return false;
        if (!f.quantDefined[c.quant]) return false;
    }
    if (blocksInMcu > 10) return false;

    const long mcuCount = static_cast<long>(mcusWide) * mcusHigh;
    const int interval = f.restartInterval;
    if (interval > 0 && static_cast<long>(segments.size()) < (mcuCount + interval - 1) / interval) {
        return false;
    }
    BitReader bits;
    bits.data = data.data();
    bits.Start(data.data());
    size_t segment = 0;
    size_t segmentEnd = (segments.size() > 1 ? segments[1] : data.size() - kPadding) * 8;

    for (long mcu = 0; mcu < mcuCount; ++mcu) {
        if (interval > 0 && mcu > 0 && mcu % interval == 0) {
            if (bits.BitsUsed() > segmentEnd) return false;
            ++segment;
            segmentEnd =
                (segment + 1 < segments.size() ? segments[segment + 1] : data.size() - kPadding) *
                8;
            bits.Start(data.data() + segments[segment]);
            for (Component& c : f.components) c.prediction = 0;
        }
        const int mcuX = static_cast<int>(mcu % mcusWide);
        const int mcuY = static_cast<int>(mcu / mcusWide);
        for (int index : order) {
            Component& c = f.components[index];
            const HuffTable& dcTable = f.dcTables[c.dcTable];
            const HuffTable& acTable = f.acTables[c.acTable];
            const int h = single ? 1 : c.h;
            const int v = single ? 1 : c.v;
            for (int by = 0; by < v; ++by) {
                for (int bx = 0; bx < h; ++bx) {
                    // The DC difference: its size category, then that many bits.
                    bits.Refill();
                    const unsigned look = static_cast<unsigned>(bits.buffer >> (64 - kLookBits));
                    uint8_t size;
                    if (dcTable.length[look] != 0) {
                        size = dcTable.symbol[look];
                        bits.Drop(dcTable.length[look]);
                    } else if (!DecodeLong(dcTable, bits, size)) {
                        return false;
                    }
                    if (size > 11) return false;
                    int diff = 0;
                    if (size != 0) {
                        const int raw = static_cast<int>(bits.buffer >> (64 - size));
                        bits.Drop(size);
                        diff = raw < (1 << (size - 1)) ? raw - (1 << size) + 1 : raw;
                    }
                    c.prediction += diff;
                    const int x = mcuX * h + bx;
                    const int y = mcuY * v + by;
                    c.dc[static_cast<size_t>(y) * c.blocksWide + x] = static_cast<int16_t>(
                        std::clamp(c.prediction * f.quant[c.quant][0], -32768, 32767));
                    // The 63 AC terms: only their lengths matter.
                    int k = 1;
                    while (k < 64) {
                        bits.Refill();
                        const unsigned slot =
                            static_cast<unsigned>(bits.buffer >> (64 - kLookBits));
                        const Skip skip = acTable.skip[slot];
                        if (skip.firstBits != 0) {
                            // Both coefficients when the first leaves the block unfinished.
                            const bool both = k + skip.firstAdvance < 64;
                            bits.Drop(both ? skip.bothBits : skip.firstBits);
                            k += both ? skip.bothAdvance : skip.firstAdvance;
                        } else {
                            uint8_t sym;
                            if (!DecodeLong(acTable, bits, sym)) return false;
                            bits.Drop(sym & 15);
                            k += Advance(sym);
                        }
                    }
                }
            }
        }
        if (bits.BitsUsed() > segmentEnd) return false;
    }
    return true;
}

// Reads the markers up to the first scan and decodes it; false for anything not handled.
bool DecodeFrame(const uint8_t* p, const uint8_t* end, Frame& f) {
    if (end - p < 4 || p[0] != 0xFF || p[1] != 0xD8) return false;
    p += 2;
    bool haveFrame = false;
    while (p < end) {
        if (*p != 0xFF) return false;
        while (p < end && *p == 0xFF) ++p;
        if (p >= end) return false;
        const uint8_t marker = *p++;
        if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;
        if (marker == 0xD9) return false;  // no scan
        if (end - p < 2) return false;
        const int length = Be16(p);
        if (length < 2 || end - p < length) return false;
        const uint8_t* body = p + 2;
        const uint8_t* bodyEnd = p + length;
        p = bodyEnd;
        switch (marker) {
            case 0xC0:
            case 0xC1: {
                if (haveFrame || bodyEnd - body < 6 || body[0] != 8) return false;
                f.height = Be16(body + 1);
                f.width = Be16(body + 3);
                const int count = body[5];
                if (f.width == 0 || f.height == 0 || (count != 1 && count != 3)) return false;
                if (bodyEnd - body < 6 + 3 * count) return false;
                for (int i = 0; i < count; ++i) {
                    const uint8_t* c = body + 6 + 3 * i;
                    Component comp;
                    comp.id = c[0];
                    comp.h = c[1] >> 4;
                    comp.v = c[1] & 15;
                    comp.quant = c[2];
                    if (comp.h < 1 || comp.h > 4 || comp.v < 1 || comp.v > 4 || comp.quant > 3) {
                        return false;
                    }
                    f.components.push_back(comp);
                }
                haveFrame = true;
                break;
            }
            case 0xC4: {
                const uint8_t* q = body;
                while (q < bodyEnd) {
                    if (bodyEnd - q < 17) return false;
                    const int tableClass = q[0] >> 4;
                    const int id = q[0] & 15;
                    if (tableClass > 1 || id > 3) return false;
                    int total = 0;
                    for (int i = 0; i < 16; ++i) total += q[1 + i];
                    if (total > 256 || bodyEnd - q < 17 + total) return false;
                    HuffTable& t = tableClass == 0 ? f.dcTables[id] : f.acTables[id];
                    if (!BuildTable(q + 1, q + 17, total, t)) return false;
                    q += 17 + total;
                }
                break;
            }
            case 0xDB: {
                const uint8_t* q = body;
                while (q < bodyEnd) {
                    const int precision = q[0] >> 4;
                    const int id = q[0] & 15;
                    const int size = precision == 0 ? 64 : 128;
                    if (precision > 1 || id > 3 || bodyEnd - q < 1 + size) return false;
                    for (int i = 0; i < 64; ++i) {
                        f.quant[id][i] = precision == 0 ? q[1 + i] : Be16(q + 1 + 2 * i);
                    }
                    f.quantDefined[id] = true;
                    q += 1 + size;
                }
                break;
            }
            case 0xDD:
                if (bodyEnd - body < 2) return false;
                f.restartInterval = Be16(body);
                break;
            case 0xE0:
                if (bodyEnd - body >= 5 && std::memcmp(body, "JFIF", 5) == 0) f.jfif = true;
                break;
            case 0xEE:
                if (bodyEnd - body >= 12 && std::memcmp(body, "Adobe", 5) == 0) {
                    f.adobe = true;
                    f.adobeTransform = body[11];
                }
                break;
            case 0xDA: {
                if (!haveFrame || bodyEnd - body < 1) return false;
                const int count = body[0];
                // Every component in this one scan, and the whole band of coefficients.
                if (count != static_cast<int>(f.components.size())) return false;
                if (bodyEnd - body < 1 + 2 * count + 3) return false;
                std::vector<int> order;
                for (int i = 0; i < count; ++i) {
                    const int id = body[1 + 2 * i];
                    const int tables = body[2 + 2 * i];
                    auto it = std::find_if(f.components.begin(), f.components.end(),
                                           [&](const Component& c) { return c.id == id; });
                    if (it == f.components.end()) return false;
                    it->dcTable = tables >> 4;
                    it->acTable = tables & 15;
                    if (it->dcTable > 3 || it->acTable > 3) return false;
                    order.push_back(static_cast<int>(it - f.components.begin()));
                }
                const uint8_t* spectral = body + 1 + 2 * count;
                if (spectral[0] != 0 || spectral[1] != 63 || spectral[2] != 0) return false;
                // Kept by the thread for its next picture (thumbnails come in batches), up to
                // a size worth keeping.
                thread_local std::vector<uint8_t> data;
                thread_local std::vector<size_t> segments;
                bool decoded = Unstuff(bodyEnd, end, data, segments) != nullptr;
                if (decoded) {
                    data.resize(data.size() + kPadding, 0);
                    decoded = DecodeScan(f, order, data, segments);
                }
                if (data.capacity() > kBufferKept) std::vector<uint8_t>().swap(data);
                return decoded;
            }
            default:
                // Other frame kinds (progressive, lossless, arithmetic, hierarchical): not ours.
                if ((marker >= 0xC2 && marker <= 0xCF) && marker != 0xC4 && marker != 0xC8 &&
                    marker != 0xCC) {
                    return false;
                }
                if (marker == 0xCC || marker == 0xDC || marker == 0xDE) return false;
                break;
        }
    }
    return false;
}

uint8_t Sample(int dequantised) {
    // The 1x1 inverse transform: an eighth of the DC term, rounded, around the middle grey.
    return static_cast<uint8_t>(std::clamp(((dequantised + 4) >> 3) + 128, 0, 255));
}

}  // namespace

std::optional<Image> DecodeJpegEighth(std::string_view bytes) {
    const auto* begin = reinterpret_cast<const uint8_t*>(bytes.data());
    Frame f;
    if (!DecodeFrame(begin, begin + bytes.size(), f)) return std::nullopt;
    const int count = static_cast<int>(f.components.size());
    if (count == 3) {
        // Three components coded as RGB, not YCbCr: left to the full decoder.
        if (f.adobe && f.adobeTransform == 0) return std::nullopt;
        if (!f.jfif && !f.adobe && f.components[0].id == 'R' && f.components[1].id == 'G' &&
            f.components[2].id == 'B') {
            return std::nullopt;
        }
    }
    int hMax = 1, vMax = 1;
    for (const Component& c : f.components) {
        // A component the scan did not carry (a frame whose scan names fewer components, or
        // others) has no DC terms to read.
        if (c.blocksWide < 1 || c.blocksHigh < 1 ||
            c.dc.size() < static_cast<size_t>(c.blocksWide) * c.blocksHigh) {
            return std::nullopt;
        }
        hMax = std::max(hMax, c.h);
        vMax = std::max(vMax, c.v);
    }
    const int width = (f.width + 7) / 8;
    const int height = (f.height + 7) / 8;
    // Each component's samples on the output grid: its block under every output column, and
    // its row of blocks under the output row.
    std::vector<std::vector<uint8_t>> rows(count);
    std::vector<std::vector<int>> columnBlock(count);
    for (int i = 0; i < count; ++i) {
        const Component& c = f.components[i];
        columnBlock[i].resize(width);
        for (int x = 0; x < width; ++x) {
            columnBlock[i][x] = std::min(x * c.h / hMax, c.blocksWide - 1);
        }
        rows[i].resize(width);
    }
    auto sampleRow = [&](int i, int y) {
        const Component& c = f.components[i];
        const int16_t* blocks =
            c.dc.data() +
            static_cast<size_t>(std::min(y * c.v / vMax, c.blocksHigh - 1)) * c.blocksWide;
        for (int x = 0; x < width; ++x) rows[i][x] = Sample(blocks[columnBlock[i][x]]);
    };
    Image image(width, height, count == 1 ? PixelKind::Grey8 : PixelKind::Rgb8);
    if (count == 1) {
        for (int y = 0; y < height; ++y) {
            sampleRow(0, y);
            std::memcpy(image.Row(y), rows[0].data(), width);
        }
    } else {
        // YCbCr to RGB in 16.16 fixed point.
        constexpr int kRed = 91881, kGreenCb = 22554, kGreenCr = 46802, kBlue = 116130;
        constexpr int kHalf = 1 << 15;
        auto clamp = [](int v) { return static_cast<uint8_t>(std::clamp(v, 0, 255)); };
        for (int y = 0; y < height; ++y) {
            for (int i = 0; i < 3; ++i) sampleRow(i, y);
            uint8_t* out = image.Row(y);
            for (int x = 0; x < width; ++x) {
                const int luma = rows[0][x];
                const int cb = rows[1][x] - 128;
                const int cr = rows[2][x] - 128;
                out[3 * x] = clamp(luma + ((kRed * cr + kHalf) >> 16));
                out[3 * x + 1] = clamp(luma + ((-kGreenCb * cb - kGreenCr * cr + kHalf) >> 16));
                out[3 * x + 2] = clamp(luma + ((kBlue * cb + kHalf) >> 16));
            }
        }
    }
    image.Params().format = ImageFormat::Jpg;
    return image;
}

}  // namespace tavrik
