// Windows and OS/2 bitmaps: 1, 4, 8, 16, 24 and 32 bits, uncompressed, RLE4/RLE8 and bit
// fields read; 1, 8, 24 and 32 bits written.
#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "imaging/CodecSupport.h"

namespace tavrik::codec {

namespace {

// Compression codes read from the info header. kBiBitfields is also written for 32-bit output with
// alpha.
constexpr uint32_t kBiRgb = 0, kBiRle8 = 1, kBiRle4 = 2, kBiBitfields = 3, kBiAlphaBitfields = 6;

// Position and width of a colour mask, to turn masked samples into 8 bits.
struct Mask {
    uint32_t mask = 0;
    int shift = 0;
    int bits = 0;
    // shift is the position of the lowest set bit and bits the length of the run above it. For
    // example 0x03E0 gives shift 5 and bits 5. A zero mask leaves both at 0, so Get returns 0.
    explicit Mask(uint32_t m = 0) : mask(m) {
        if (!m) return;
        while (!((m >> shift) & 1)) ++shift;
        while (shift + bits < 32 && ((m >> (shift + bits)) & 1)) ++bits;
    }
    uint8_t Get(uint32_t v) const {
        if (!bits) return 0;
        const uint32_t x = (v & mask) >> shift;
        // A field of 8 bits or more keeps its top 8 bits; a 10-bit field is shifted right by 2.
        if (bits >= 8) return static_cast<uint8_t>(x >> (bits - 8));
        const uint32_t max = (1u << bits) - 1;
        // Narrower fields are scaled to 0..255 with rounding. For a 5-bit field, 31 gives 255 and
        // 16 gives (4080+15)/31 = 132.
        return static_cast<uint8_t>((x * 255 + max / 2) / max);
    }
};

// Expands RLE8 or RLE4 data into one index a pixel (bottom-up rows as stored).
void DecodeRle(ByteReader& in, int bpp, int width, int height, std::vector<uint8_t>& out) {
    // Zeroed first, so pixels skipped by deltas or an early end keep index 0.
    out.assign(static_cast<size_t>(width) * height, 0);
    int x = 0, y = 0;
    auto put = [&](uint8_t v) {
        // Writes outside the picture are dropped but x still advances, so runs that overshoot a
        // row are clipped.
        if (x < width && y < height) out[static_cast<size_t>(y) * width + x] = v;
        ++x;
    };
    while (y < height) {
        const uint8_t count = in.U8();
        const uint8_t value = in.U8();
        // An encoded run repeats the value. In RLE4 the high nibble and low nibble alternate, so
        // count 3 with value 0x12 gives 1, 2, 1.
        if (count > 0) {
            for (int i = 0; i < count; ++i) {
                put(bpp == 8 ? value : static_cast<uint8_t>(i & 1 ? value & 15 : value >> 4));
            }
        } else if (value == 0) {
            x = 0;
            ++y;
        } else if (value == 1) {
            break;
        } else if (value == 2) {
            x += in.U8();
            y += in.U8();
        } else {
            const int n = value;
            const int bytes = bpp == 8 ? n : (n + 1) / 2;
            const uint8_t* p = in.Take(static_cast<size_t>(bytes));
            for (int i = 0; i < n; ++i) {
                put(bpp == 8 ? p[i] : static_cast<uint8_t>(i & 1 ? p[i / 2] & 15 : p[i / 2] >> 4));
            }
            // Absolute runs are padded to an even number of bytes.
            if (bytes & 1) in.Skip(1);
        }
    }
}

}  // namespace

Image DecodeBmp(std::string_view bytes, const std::string& name) {
    ByteReader in(bytes, name);
    // "BM" read as a little-endian 16-bit value.
    if (in.U16le() != 0x4D42) Corrupt(name, "not a bitmap");
    // Skips the file size and the reserved words.
    in.Skip(8);
    const uint32_t dataOffset = in.U32le();
    const size_t headerStart = in.Position();
    const uint32_t headerSize = in.U32le();
    // 12 is the OS/2 core header; any other size from 16 to 124 is taken as an info header.
    if (headerSize != 12 && (headerSize < 16 || headerSize > 124)) {
        Corrupt(name, "unknown bitmap header");
    }
    const bool core = headerSize == 12;
    int64_t width, height;
    uint16_t planes, bpp;
    uint32_t compression = kBiRgb, paletteUsed = 0;
    uint32_t ppmX = 0, ppmY = 0;
    if (core) {
        // Core headers hold unsigned 16-bit sizes, so they are never top-down.
        width = in.U16le();
        height = in.U16le();
        planes = in.U16le();
        bpp = in.U16le();
    } else {
        // Signed 32-bit sizes, where a negative height means the rows are stored top-down.
        width = static_cast<int32_t>(in.U32le());
        height = static_cast<int32_t>(in.U32le());
        planes = in.U16le();
        bpp = in.U16le();
        // OS/2 2.x headers may stop after any field; missing fields are zero.
        auto field = [&](size_t offset) -> uint32_t {
            // Offsets count from the start of the header. A field past headerSize reads as 0, and
            // each read seeks, so fields can be read in any order.
            if (offset + 4 > headerSize) return 0;
            in.Seek(headerStart + offset);
            return in.U32le();
        };
        compression = field(16);
        ppmX = field(24);
        ppmY = field(28);
        paletteUsed = field(32);
    }
    (void)planes;
    const bool topDown = height < 0;
    if (topDown) height = -height;
    CheckDimensions(width, height, name);
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) {
        Corrupt(name, "unsupported bit depth");
    }
    // OS/2 2.x uses compression 3 for Huffman 1D, which no one writes any more.
    if (headerSize == 64 && compression == 3) Corrupt(name, "unsupported compression");

    Mask masks[4];
    bool hasAlpha = false;
    if (compression == kBiBitfields || compression == kBiAlphaBitfields) {
        if (bpp != 16 && bpp != 32) Corrupt(name, "bit fields need 16 or 32 bits");
        // The masks are read at byte 40 of the header. For a 40-byte header they follow it; in
        // larger headers they lie inside it.
        in.Seek(headerStart + std::min<uint32_t>(headerSize, 40));
        // A fourth, alpha mask is read for alpha bit fields, or when the header is large enough to
        // hold one (56 bytes or more).
        const int count = compression == kBiAlphaBitfields || headerSize >= 56 ? 4 : 3;
        for (int i = 0; i < count; ++i) masks[i] = Mask(in.U32le());
        hasAlpha = masks[3].mask != 0;
    } else if (bpp == 16) {
        // Default layouts: 16 bits is 5-5-5, and 32 bits is 8-8-8 with the top byte ignored and no
        // alpha.
        masks[0] = Mask(0x7C00), masks[1] = Mask(0x03E0), masks[2] = Mask(0x001F);
    } else if (bpp == 32) {
        masks[0] = Mask(0xFF0000), masks[1] = Mask(0xFF00), masks[2] = Mask(0xFF);
    } else if (compression != kBiRgb && compression != kBiRle8 && compression != kBiRle4) {
        Corrupt(name, "unsupported compression");
    }
    if ((compression == kBiRle8 && bpp != 8) || (compression == kBiRle4 && bpp != 4)) {
        Corrupt(name, "run-length encoding does not match the bit depth");
    }

    std::vector<uint32_t> palette;
    if (bpp <= 8) {
        const uint32_t maxEntries = 1u << bpp;
        // paletteUsed 0 means the full 2^bpp entries; a larger count is capped there.
        uint32_t entries = paletteUsed == 0 ? maxEntries : std::min(paletteUsed, maxEntries);
        const size_t entrySize = core ? 3 : 4;
        size_t paletteStart = headerStart + headerSize;
        if (compression == kBiBitfields) paletteStart += 12;
        // Some writers leave out part of the palette; keep what lies before the pixels.
        if (dataOffset > paletteStart) {
            entries = std::min<uint32_t>(
                entries, static_cast<uint32_t>((dataOffset - paletteStart) / entrySize));
        }
        if (entries == 0) Corrupt(name, "missing colour table");
        in.Seek(paletteStart);
        for (uint32_t i = 0; i < entries; ++i) {
            const uint8_t* p = in.Take(entrySize);
            // Entries are stored blue, green, red; they are assembled as 0xRRGGBB.
            palette.push_back((static_cast<uint32_t>(p[2]) << 16) | (p[1] << 8) | p[0]);
        }
    }
    const bool greyPalette =
        !palette.empty() && std::all_of(palette.begin(), palette.end(), [](uint32_t c) {
            return (c >> 16) == (c & 0xFF) && ((c >> 8) & 0xFF) == (c & 0xFF);
        });
    // Bilevel needs exactly a black and white pair, in either order.
    const bool bilevel = bpp == 1 && palette.size() == 2 &&
                         ((palette[0] == 0 && palette[1] == 0xFFFFFF) ||
                          (palette[0] == 0xFFFFFF && palette[1] == 0));
    // A grey image is made only for 8-bit grey palettes or bilevel data; a 4-bit grey palette
    // decodes to RGB.
    const bool grey = greyPalette && (bpp == 8 || bilevel);

    // Check that uncompressed pixel data is all there before allocating the picture.
    if (dataOffset >= bytes.size()) in.Truncated();
    // The last row needs its pixels only: a file that ends in its padding is complete.
    const size_t stride = ((static_cast<size_t>(width) * bpp + 31) / 32) * 4;
    const size_t lastRowBytes = (static_cast<size_t>(width) * bpp + 7) / 8;
    // Run-length data has no fixed size, so this check applies only to uncompressed and bit-field
    // data.
    if (compression != kBiRle8 && compression != kBiRle4 &&
        stride * (height - 1) + lastRowBytes > bytes.size() - dataOffset) {
        in.Truncated();
    }
    Image image(static_cast<int>(width), static_cast<int>(height),
                grey ? PixelKind::Grey8 : PixelKind::Rgb8, hasAlpha);
    const int w = static_cast<int>(width), h = static_cast<int>(height);
    if (dataOffset >= bytes.size()) in.Truncated();
    in.Seek(dataOffset);

    auto setIndex = [&](int x, int y, uint32_t index) {
        // An index beyond the palette gives black.
        const uint32_t c = index < palette.size() ? palette[index] : 0;
        if (grey) {
            // Grey palettes have equal channels, so the low byte stands for all three.
            image.Row(y)[x] = static_cast<uint8_t>(c & 0xFF);
        } else {
            uint8_t* d = image.Row(y) + static_cast<size_t>(x) * 3;
            d[0] = static_cast<uint8_t>(c >> 16), d[1] = static_cast<uint8_t>(c >> 8),
            d[2] = static_cast<uint8_t>(c);
        }
    };

    if (compression == kBiRle8 || compression == kBiRle4) {
        if (topDown) Corrupt(name, "run-length bitmaps cannot be stored top-down");
        std::vector<uint8_t> indices;
        DecodeRle(in, bpp, w, h, indices);
        // The decoded indices are bottom-up: row 0 is the bottom line of the picture.
        for (int row = 0; row < h; ++row) {
            const int y = h - 1 - row;
            for (int x = 0; x < w; ++x) setIndex(x, y, indices[static_cast<size_t>(row) * w + x]);
        }
    } else {
        for (int row = 0; row < h; ++row) {
            // The last row reads only its pixel bytes, matching the size check above.
            const uint8_t* src = in.Take(row + 1 < h ? stride : lastRowBytes);
            const int y = topDown ? row : h - 1 - row;
            uint8_t* dst = image.Row(y);
            switch (bpp) {
                case 1:
                case 4:
                case 8:
                    for (int x = 0; x < w; ++x) {
                        const size_t bit = static_cast<size_t>(x) * bpp;
                        const uint32_t v =
                            (src[bit / 8] >> (8 - bpp - bit % 8)) & ((1u << bpp) - 1);
                        setIndex(x, y, v);
                    }
                    break;
                case 24:
                    for (int x = 0; x < w; ++x, src += 3, dst += 3) {
                        // Stored order is blue, green, red; the image holds red, green, blue.
                        dst[0] = src[2], dst[1] = src[1], dst[2] = src[0];
                    }
                    break;
                default: {
                    uint8_t* alpha = hasAlpha ? image.AlphaRow(y) : nullptr;
                    for (int x = 0; x < w; ++x, dst += 3) {
                        // Little-endian samples are assembled into one value that the masks then
                        // split.
                        const uint32_t v =
                            bpp == 16
                                ? (src[2 * x] | (src[2 * x + 1] << 8))
                                : (src[4 * x] | (src[4 * x + 1] << 8) | (src[4 * x + 2] << 16) |
                                   (static_cast<uint32_t>(src[4 * x + 3]) << 24));
                        dst[0] = masks[0].Get(v), dst[1] = masks[1].Get(v),
                        dst[2] = masks[2].Get(v);
                        if (alpha) alpha[x] = masks[3].Get(v);
                    }
                }
            }
        }
    }
    ImageParams& params = image.Params();
    params.format = ImageFormat::Bmp;
    // Records the OS/2 form, which EncodeBmp reads from bmpOs2.
    params.bmpOs2 = core || headerSize == 64;
    params.bitsPerSample = bilevel ? 1 : 8;
    params.samplesPerPixel = image.Channels() + (hasAlpha ? 1 : 0);
    // Indexed only when the palette is not grey.
    params.indexed = bpp <= 8 && !grey;
    if (ppmX > 0 && ppmY > 0) {
        // Pixels per metre to dots per inch: 2835 * 0.0254 is about 72.
        params.dpiX = ppmX * 0.0254;
        params.dpiY = ppmY * 0.0254;
    }
    return image;
}

std::string EncodeBmp(const Image& image, const ImageParams& s, const std::string& name) {
    const int w = image.Width(), h = image.Height();
    const bool grey = image.Kind() == PixelKind::Grey8;
    const bool os2 = s.bmpOs2;
    // The OS/2 header stores 16-bit sizes.
    if (os2 && (w > 65535 || h > 65535)) WriteFailed(name, "too large for an OS/2 bitmap");
    // An OS/2 bitmap cannot carry alpha, so it is dropped there.
    const bool alpha = image.HasAlpha() && !os2;
    int bpp = 24;
    std::vector<uint32_t> palette;
    IndexedImage indexed;
    // Depth choice: 1-bit grey becomes 1 bpp and other grey 8 bpp with a ramp; alpha gives 32 bpp;
    // indexed output quantises to 256 colours. If quantising yields no palette, the output stays
    // at 24 bits.
    if (grey && s.bitsPerSample == 1) {
        bpp = 1;
        palette = {0x000000, 0xFFFFFF};
    } else if (grey) {
        bpp = 8;
        // i*0x010101 gives the grey entry (i, i, i).
        for (uint32_t i = 0; i < 256; ++i) palette.push_back(i * 0x010101u);
    } else if (alpha) {
        bpp = 32;
    } else if (s.indexed) {
        indexed = Quantise(image, 256, -1, true);
        if (!indexed.palette.empty()) {
            bpp = 8;
            palette = indexed.palette;
        }
    }

    // 12 for OS/2, 108 for a header with masks and a colour space when alpha is written, otherwise
    // 40.
    const uint32_t headerSize = os2 ? 12 : alpha ? 108 : 40;
    const size_t entrySize = os2 ? 3 : 4;
    const size_t stride = ((static_cast<size_t>(w) * bpp + 31) / 32) * 4;
    // A 14-byte file header, then the info header, then the palette.
    const size_t dataOffset = 14 + headerSize + palette.size() * entrySize;
    const size_t fileSize = dataOffset + stride * h;
    // The file size field is 32 bits.
    if (fileSize > 0xFFFFFFFFu) WriteFailed(name, "too large for a bitmap");

    std::string out;
    out.reserve(fileSize);
    out += "BM";
    PutU32le(out, static_cast<uint32_t>(fileSize));
    PutU32le(out, 0);
    PutU32le(out, static_cast<uint32_t>(dataOffset));
    PutU32le(out, headerSize);
    if (os2) {
        PutU16le(out, static_cast<unsigned>(w));
        PutU16le(out, static_cast<unsigned>(h));
        PutU16le(out, 1);
        PutU16le(out, static_cast<unsigned>(bpp));
    } else {
        PutU32le(out, static_cast<uint32_t>(w));
        PutU32le(out, static_cast<uint32_t>(h));
        PutU16le(out, 1);
        PutU16le(out, static_cast<unsigned>(bpp));
        PutU32le(out, alpha ? kBiBitfields : kBiRgb);
        PutU32le(out, static_cast<uint32_t>(stride * h));
        // When no resolution is set, 2835 (about 72 dpi) is written; 300 dpi gives 300/0.0254+0.5,
        // stored as 11811.
        PutU32le(out, s.dpiX > 0 ? static_cast<uint32_t>(s.dpiX / 0.0254 + 0.5) : 2835);
        PutU32le(out, s.dpiY > 0 ? static_cast<uint32_t>(s.dpiY / 0.0254 + 0.5) : 2835);
        PutU32le(out, static_cast<uint32_t>(palette.size()));
        PutU32le(out, 0);
        if (alpha) {
            PutU32le(out, 0x00FF0000);
            PutU32le(out, 0x0000FF00);
            PutU32le(out, 0x000000FF);
            PutU32le(out, 0xFF000000);
            PutU32le(out, 0x73524742);  // "sRGB"
            out.append(48, '\0');       // end points and gamma, unused with sRGB
        }
    }
    for (uint32_t c : palette) {
        PutU8(out, c & 0xFF);
        PutU8(out, (c >> 8) & 0xFF);
        PutU8(out, c >> 16);
        // OS/2 entries are 3 bytes; others add a zero reserved byte.
        if (!os2) PutU8(out, 0);
    }
    std::string row(stride, '\0');
    // Written bottom-up, to match the positive height in the header.
    for (int y = h - 1; y >= 0; --y) {
        // Cleared for each row, so padding is zero and 1-bit pixels start as black.
        std::fill(row.begin(), row.end(), '\0');
        const uint8_t* src = image.Row(y);
        auto* dst = reinterpret_cast<uint8_t*>(row.data());
        switch (bpp) {
            case 1:
                for (int x = 0; x < w; ++x) {
                    // Samples of 128 or more set their bit, high bit first, selecting palette
                    // entry 1, which is white.
                    if (src[x] >= 128) dst[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
                }
                break;
            case 8:
                if (grey) {
                    std::memcpy(dst, src, static_cast<size_t>(w));
                } else {
                    // Quantised indices are laid out w per row.
                    std::memcpy(dst, indexed.indices.data() + static_cast<size_t>(y) * w,
                                static_cast<size_t>(w));
                }
                break;
            case 24:
                for (int x = 0; x < w; ++x, src += 3, dst += 3) {
                    dst[0] = src[2], dst[1] = src[1], dst[2] = src[0];
                }
                break;
            // 32 bits: blue, green, red, alpha, matching the masks written above.
            default: {
                const uint8_t* a = image.AlphaRow(y);
                for (int x = 0; x < w; ++x, src += 3, dst += 4) {
                    dst[0] = src[2], dst[1] = src[1], dst[2] = src[0], dst[3] = a[x];
                }
            }
        }
        out += row;
    }
    return out;
}

}  // namespace tavrik::codec
