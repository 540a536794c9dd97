// ZSoft PaintBrush: 1-bit, 16-colour, 256-colour, grey and 24-bit pictures, RLE or uncompressed.
#include <algorithm>
#include <cstring>
#include <vector>

#include "imaging/CodecSupport.h"

namespace tavrik::codec {

namespace {

// Appends one plane line run-length encoded (runs up to 63; bytes of 0xC0 and above always
// go out as a run so they are not taken for a count).
void EncodeRleLine(const uint8_t* line, size_t length, std::string& out) {
    // Each pass takes the longest run of equal bytes starting at i, capped at 63 because the count
    // shares its byte with the two top flag bits.
    size_t i = 0;
    while (i < length) {
        size_t run = 1;
        while (i + run < length && run < 63 && line[i + run] == line[i]) ++run;
        // A single byte below 0xC0 goes out bare. Three bytes of 0x40 become 0xC3 0x40, and a lone
        // 0xC5 becomes 0xC1 0xC5.
        if (run > 1 || line[i] >= 0xC0) PutU8(out, 0xC0 | static_cast<unsigned>(run));
        PutU8(out, line[i]);
        i += run;
    }
}

}  // namespace

Image DecodePcx(std::string_view bytes, const std::string& name) {
    ByteReader in(bytes, name);
    // The header is a fixed 128 bytes, and the pixel data follows it directly.
    const uint8_t* header = in.Take(128);
    if (header[0] != 0x0A) Corrupt(name, "not a PCX file");
    const uint8_t encoding = header[2];
    const int bpp = header[3];
    // Header words are little-endian.
    auto u16 = [&](int offset) { return header[offset] | (header[offset + 1] << 8); };
    const int xmin = u16(4), ymin = u16(6), xmax = u16(8), ymax = u16(10);
    const int dpiX = u16(12), dpiY = u16(14);
    const int planes = header[65];
    const size_t bytesPerLine = u16(66);
    // The window is inclusive at both ends: xmin 0 and xmax 639 give a width of 640.
    if (xmax < xmin || ymax < ymin) Corrupt(name, "bad picture window");
    const int w = xmax - xmin + 1, h = ymax - ymin + 1;
    CheckDimensions(w, h, name);
    if (encoding > 1) Corrupt(name, "unknown encoding");
    // Accepted layouts are one plane of 1, 2, 4 or 8 bits, two to four 1-bit planes, or three or
    // four 8-bit planes.
    const bool supported = (planes == 1 && (bpp == 1 || bpp == 2 || bpp == 4 || bpp == 8)) ||
                           (bpp == 1 && (planes == 2 || planes == 3 || planes == 4)) ||
                           (bpp == 8 && (planes == 3 || planes == 4));
    if (!supported) Corrupt(name, "unsupported bit depth");
    // Each plane line must hold the row's bits: 100 pixels at 1 bit need at least 13 bytes.
    if (bytesPerLine * 8 < static_cast<size_t>(w) * bpp) Corrupt(name, "bad line length");

    // Decode the whole scan line stream; runs may cross line ends in files from some writers.
    const size_t lineTotal = bytesPerLine * planes;
    // One row is its planes laid one after another, lineTotal bytes in all; total is the whole
    // decoded stream.
    const size_t total = lineTotal * h;
    std::vector<uint8_t> data;
    if (encoding == 0) {
        const uint8_t* p = in.Take(total);
        data.assign(p, p + total);
    } else {
        // Two bytes expand to at most 63: refuse a size the data cannot fill before allocating.
        if (total / 32 > in.Remaining()) in.Truncated();
        data.resize(total);
        size_t filled = 0;
        while (filled < total) {
            uint8_t c = in.U8();
            size_t run = 1;
            if ((c & 0xC0) == 0xC0) {
                // A byte with both flag bits set is a count. The run is cut at the end of the
                // stream, and a count of zero writes nothing.
                run = std::min<size_t>(c & 0x3F, total - filled);
                c = in.U8();
            }
            std::memset(&data[filled], c, run);
            filled += run;
        }
    }

    std::vector<uint32_t> palette;
    bool grey = false, bilevel = false;
    if (bpp == 8 && planes == 1) {
        // The 256-colour palette sits in the last 769 bytes behind a 0x0C byte.
        if (bytes.size() >= 128 + 769 && static_cast<uint8_t>(bytes[bytes.size() - 769]) == 0x0C) {
            const auto* p = reinterpret_cast<const uint8_t*>(bytes.data()) + bytes.size() - 768;
            for (int i = 0; i < 256; ++i) {
                palette.push_back((static_cast<uint32_t>(p[i * 3]) << 16) | (p[i * 3 + 1] << 8) |
                                  p[i * 3 + 2]);
            }
            // A palette whose every entry has equal red, green and blue decodes as grey, taking
            // the low byte as the level.
            grey = std::all_of(palette.begin(), palette.end(), [](uint32_t c) {
                return (c >> 16) == (c & 0xFF) && ((c >> 8) & 0xFF) == (c & 0xFF);
            });
        } else if (header[1] >= 5) {
            // Version 5 files keep their palette at the end; without it the file was cut short.
            Corrupt(name, "truncated file");
        } else {
            grey = true;
            // Older files without a trailing palette read as a linear grey ramp, with index i
            // giving level i.
            for (uint32_t i = 0; i < 256; ++i) palette.push_back(i * 0x010101u);
        }
    } else if (bpp == 1 && planes == 1) {
        bilevel = grey = true;
        palette = {0x000000, 0xFFFFFF};
    } else if (planes * bpp <= 4) {
        // Up to 16 colours come from the header palette at offset 16, three bytes an entry.
        for (int i = 0; i < 16; ++i) {
            palette.push_back((static_cast<uint32_t>(header[16 + i * 3]) << 16) |
                              (header[17 + i * 3] << 8) | header[18 + i * 3]);
        }
    }

    // Only four 8-bit planes carry alpha, held in the fourth plane.
    const bool alpha = bpp == 8 && planes == 4;
    Image image(w, h, grey ? PixelKind::Grey8 : PixelKind::Rgb8, alpha);
    for (int y = 0; y < h; ++y) {
        const uint8_t* line = data.data() + lineTotal * y;
        uint8_t* dst = image.Row(y);
        // Planes 0, 1 and 2 of a row are red, green and blue, each bytesPerLine apart.
        if (bpp == 8 && planes >= 3) {
            for (int x = 0; x < w; ++x) {
                dst[x * 3] = line[x];
                dst[x * 3 + 1] = line[bytesPerLine + x];
                dst[x * 3 + 2] = line[2 * bytesPerLine + x];
            }
            if (alpha)
                std::memcpy(image.AlphaRow(y), line + 3 * bytesPerLine, static_cast<size_t>(w));
            continue;
        }
        for (int x = 0; x < w; ++x) {
            uint32_t index = 0;
            if (planes == 1) {
                const size_t bit = static_cast<size_t>(x) * bpp;
                // Packed pixels, highest bits first. At 2 bits, x = 5 starts at bit 10: byte 1 is
                // shifted right by 4 and masked with 3.
                index = (line[bit / 8] >> (8 - bpp - bit % 8)) & ((1u << bpp) - 1);
            } else {
                for (int p = 0; p < planes; ++p) {
                    // Each plane gives one bit at the same position, and plane p supplies bit p of
                    // the index, so four planes give 0..15.
                    index |= ((line[p * bytesPerLine + x / 8] >> (7 - x % 8)) & 1u) << p;
                }
            }
            // An index past the end of the palette reads as black.
            const uint32_t c = index < palette.size() ? palette[index] : 0;
            if (grey) {
                dst[x] = static_cast<uint8_t>(c & 0xFF);
            } else {
                dst[x * 3] = static_cast<uint8_t>(c >> 16);
                dst[x * 3 + 1] = static_cast<uint8_t>(c >> 8);
                dst[x * 3 + 2] = static_cast<uint8_t>(c);
            }
        }
    }
    ImageParams& params = image.Params();
    params.format = ImageFormat::Pcx;
    params.pcxRle = encoding == 1;
    // Only 1-bit black-and-white files report one bit per sample; all others report 8.
    params.bitsPerSample = bilevel ? 1 : 8;
    // A colour file of at most 8 bits a pixel counts as indexed: 4 planes of 1 bit or 1 plane of 8
    // bits, but not 3 planes of 8.
    params.indexed = !grey && planes * bpp <= 8;
    params.samplesPerPixel = image.Channels() + (alpha ? 1 : 0);
    // Resolution is recorded only when both axes are positive.
    if (dpiX > 0 && dpiY > 0) params.dpiX = dpiX, params.dpiY = dpiY;
    return image;
}

std::string EncodePcx(const Image& image, const ImageParams& s, const std::string& name) {
    const int w = image.Width(), h = image.Height();
    const bool grey = image.Kind() == PixelKind::Grey8;
    const bool bilevel = grey && s.bitsPerSample == 1;
    IndexedImage indexed;
    // A colour image marked indexed is quantised to at most 256 colours. If that gives no palette,
    // it is written as three 8-bit planes.
    if (!grey && s.indexed) indexed = Quantise(image, 256, -1, true);
    const bool paletted = grey || !indexed.palette.empty();
    const int bpp = bilevel ? 1 : 8;
    const int planes = paletted ? 1 : 3;
    size_t bytesPerLine = (static_cast<size_t>(w) * bpp + 7) / 8;
    // For example, 101 pixels at 1 bit take 13 bytes, padded to 14.
    bytesPerLine += bytesPerLine & 1;  // lines hold an even number of bytes
    // Window ends, line length and resolution are all 16-bit header words.
    if (w > 65535 || h > 65535 || bytesPerLine > 65535) WriteFailed(name, "too large for PCX");

    std::string out;
    PutU8(out, 0x0A);
    // Version 5, the version whose 256-colour palette the decoder looks for at the end of the
    // file.
    PutU8(out, 5);
    PutU8(out, s.pcxRle ? 1 : 0);
    PutU8(out, static_cast<unsigned>(bpp));
    PutU16le(out, 0);
    PutU16le(out, 0);
    PutU16le(out, static_cast<unsigned>(w - 1));
    PutU16le(out, static_cast<unsigned>(h - 1));
    // Resolution is rounded to the nearest whole dpi and capped at 65535, with 72 when none is
    // set.
    PutU16le(out, s.dpiX > 0 ? static_cast<unsigned>(std::min(s.dpiX + 0.5, 65535.0)) : 72);
    PutU16le(out, s.dpiY > 0 ? static_cast<unsigned>(std::min(s.dpiY + 0.5, 65535.0)) : 72);
    // The 16-entry header palette is all black, except entry 1, which is white for 1-bit files.
    std::string headerPalette(48, '\0');
    if (bilevel) std::memset(headerPalette.data() + 3, 0xFF, 3);  // 0 black, 1 white
    out += headerPalette;
    // A reserved zero byte, then the plane count.
    PutU8(out, 0);
    PutU8(out, static_cast<unsigned>(planes));
    PutU16le(out, static_cast<unsigned>(bytesPerLine));
    // Palette type: 2 for grey pictures, 1 otherwise.
    PutU16le(out, grey ? 2 : 1);
    // The fields so far come to 70 bytes, so 58 zeros complete the 128-byte header.
    out.append(58, '\0');

    std::vector<uint8_t> line(bytesPerLine * planes);
    for (int y = 0; y < h; ++y) {
        // Cleared for each row so padding bytes and unset 1-bit pixels are zero.
        std::fill(line.begin(), line.end(), 0);
        const uint8_t* src = image.Row(y);
        if (bilevel) {
            for (int x = 0; x < w; ++x) {
                // Samples of 128 and above become set bits, highest bit first.
                if (src[x] >= 128) line[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
            }
        } else if (grey) {
            std::memcpy(line.data(), src, static_cast<size_t>(w));
        } else if (paletted) {
            std::memcpy(line.data(), indexed.indices.data() + static_cast<size_t>(y) * w,
                        static_cast<size_t>(w));
        } else {
            for (int x = 0; x < w; ++x) {
                line[x] = src[x * 3];
                line[bytesPerLine + x] = src[x * 3 + 1];
                line[2 * bytesPerLine + x] = src[x * 3 + 2];
            }
        }
        for (int p = 0; p < planes; ++p) {
            const uint8_t* plane = line.data() + bytesPerLine * p;
            if (s.pcxRle) {
                // Each plane line is encoded alone, so written runs never cross a line or plane
                // boundary.
                EncodeRleLine(plane, bytesPerLine, out);
            } else {
                out.append(reinterpret_cast<const char*>(plane), bytesPerLine);
            }
        }
    }
    // Grey and indexed 8-bit files end with the 0x0C marker and 768 palette bytes, where the
    // decoder reads them; 1-bit files use the header palette.
    if (paletted && !bilevel) {
        PutU8(out, 0x0C);
        for (uint32_t i = 0; i < 256; ++i) {
            // Grey writes the identity ramp, and indexed entries past the quantised palette are
            // black.
            const uint32_t c =
                grey ? i * 0x010101u : (i < indexed.palette.size() ? indexed.palette[i] : 0);
            PutU8(out, c >> 16);
            PutU8(out, (c >> 8) & 0xFF);
            PutU8(out, c & 0xFF);
        }
    }
    return out;
}

}  // namespace tavrik::codec
