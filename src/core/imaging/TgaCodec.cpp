// Truevision Targa: colour-mapped, true-colour and grey pictures, plain or run-length encoded.
#include <algorithm>
#include <cstring>
#include <vector>

#include "imaging/CodecSupport.h"

namespace tavrik::codec {

namespace {

// One pixel of 15/16/24/32 bits as stored (B, G, R, A order) to R, G, B, A. The top bit of a
// 16-bit pixel is its attribute (alpha) bit: 1 opaque.
inline void ColourOf(const uint8_t* p, int depth, uint8_t* rgba) {
    // Pixels of 15 or 16 bits are little-endian with five bits each of red, green and blue. Each
    // 5-bit value is widened by repeating its top bits: 31 gives 248 | 7 = 255, and 16 gives 128 |
    // 4 = 132.
    if (depth <= 16) {
        const unsigned v = p[0] | (p[1] << 8);
        const unsigned r = (v >> 10) & 31, g = (v >> 5) & 31, b = v & 31;
        rgba[0] = static_cast<uint8_t>((r << 3) | (r >> 2));
        rgba[1] = static_cast<uint8_t>((g << 3) | (g >> 2));
        rgba[2] = static_cast<uint8_t>((b << 3) | (b >> 2));
        // Only a 16-bit pixel's top bit is read as alpha, so a 15-bit pixel is always opaque.
        rgba[3] = depth == 16 && !(v & 0x8000) ? 0 : 255;
    } else {
        // Stored order is blue, green, red, so the bytes are swapped into R, G, B.
        rgba[0] = p[2], rgba[1] = p[1], rgba[2] = p[0];
        rgba[3] = depth == 32 ? p[3] : 255;
    }
}

// Appends one row run-length encoded: runs of 2..128 equal pixels, else literal packets.
void EncodeRleRow(const uint8_t* row, int width, int pixelBytes, std::string& out) {
    auto same = [&](int a, int b) {
        return std::memcmp(row + a * pixelBytes, row + b * pixelBytes, pixelBytes) == 0;
    };
    // Packets are built only within this row, so none crosses a row boundary.
    int x = 0;
    while (x < width) {
        int run = 1;
        while (x + run < width && run < 128 && same(x, x + run)) ++run;
        if (run >= 2) {
            // A run of 5 equal pixels gives the header 0x84, followed by one copy of the pixel.
            PutU8(out, 0x80 | (run - 1));
            out.append(reinterpret_cast<const char*>(row + x * pixelBytes), pixelBytes);
            x += run;
            continue;
        }
        int literal = 1;
        // The literal stops just before a pixel that begins a pair of equal pixels, leaving that
        // pair to a repeat packet. For A B C C the row is written as the literal A B (header
        // 0x01), then C repeated twice (header 0x81).
        while (x + literal < width && literal < 128 &&
               !(x + literal + 1 < width && same(x + literal, x + literal + 1))) {
            ++literal;
        }
        PutU8(out, literal - 1);
        out.append(reinterpret_cast<const char*>(row + x * pixelBytes),
                   static_cast<size_t>(literal) * pixelBytes);
        x += literal;
    }
}

}  // namespace

Image DecodeTga(std::string_view bytes, const std::string& name) {
    ByteReader in(bytes, name);
    const uint8_t idLength = in.U8();
    const uint8_t mapType = in.U8();
    const uint8_t type = in.U8();
    const uint16_t mapFirst = in.U16le();
    const uint16_t mapLength = in.U16le();
    const uint8_t mapDepth = in.U8();
    in.Skip(4);  // origin
    const uint16_t width = in.U16le();
    const uint16_t height = in.U16le();
    const uint8_t depth = in.U8();
    const uint8_t descriptor = in.U8();
    CheckDimensions(width, height, name);
    // Types 9..11 are the run-length forms of 1..3. The base is then 1 for colour-mapped, 2 for
    // true-colour and 3 for grey. Types 0 and 4..8 give a base outside 1..3 and are refused below.
    const bool rle = type >= 9;
    const int base = rle ? type - 8 : type;
    if (mapType > 1 || base < 1 || base > 3) Corrupt(name, "unsupported Targa type");
    if (base == 1 && (mapType != 1 || (depth != 8 && depth != 16))) {
        Corrupt(name, "bad colour map");
    }
    if (base == 2 && depth != 15 && depth != 16 && depth != 24 && depth != 32) {
        Corrupt(name, "unsupported bit depth");
    }
    if (base == 3 && depth != 8 && depth != 16) Corrupt(name, "unsupported bit depth");
    // The image ID field is skipped; its length is taken from the header.
    in.Skip(idLength);

    std::vector<uint8_t> map;  // RGBA entries
    if (mapType == 1) {
        if (mapDepth != 15 && mapDepth != 16 && mapDepth != 24 && mapDepth != 32) {
            Corrupt(name, "bad colour map");
        }
        // Map entry size in whole bytes: 15 and 16 bits take 2 bytes, 24 bits take 3 and 32 bits
        // take 4.
        const int entryBytes = (mapDepth + 7) / 8;
        map.resize(static_cast<size_t>(mapLength) * 4);
        // Each entry is converted to RGBA once here, so pixel decoding later only copies four
        // bytes.
        for (size_t i = 0; i < mapLength; ++i) ColourOf(in.Take(entryBytes), mapDepth, &map[i * 4]);
    }

    const int pixelBytes = (depth + 7) / 8;
    const size_t count = static_cast<size_t>(width) * height;
    const size_t total = count * pixelBytes;
    std::vector<uint8_t> data;
    const uint8_t* pixels;
    if (!rle) {
        pixels = in.Take(total);
    } else {
        // A packet of at least two bytes covers at most 128 pixels: a file too short for the
        // size it claims is refused before the buffer is made.
        if (count / 64 > in.Remaining()) in.Truncated();
        // The whole picture is expanded into `data` in file order before any rows are flipped.
        data.resize(total);
        size_t filled = 0;
        while (filled < total) {
            const uint8_t packet = in.U8();
            // Packets may span rows. A packet whose count runs past the picture's end is cut to
            // the pixels that are left.
            const size_t n = std::min<size_t>((packet & 0x7F) + 1, (total - filled) / pixelBytes);
            if (packet & 0x80) {
                const uint8_t* value = in.Take(pixelBytes);
                for (size_t i = 0; i < n; ++i, filled += pixelBytes) {
                    std::memcpy(&data[filled], value, pixelBytes);
                }
            } else {
                std::memcpy(&data[filled], in.Take(n * pixelBytes), n * pixelBytes);
                filled += n * pixelBytes;
            }
        }
        pixels = data.data();
    }

    const bool grey = base == 3;
    // The alpha bits the header declares: 8 with 32-bit and grey+alpha pixels, 1 with 16-bit
    // ones. A 32-bit pixel's fourth byte is alpha even when the count was left at 0.
    const int alphaBits = descriptor & 15;
    // For colour-mapped pictures, the map entries carry the colour and alpha, not the index width.
    const int colourDepth = base == 1 ? mapDepth : depth;
    const bool alpha = (colourDepth == 32 && base != 3) || (grey && depth == 16) ||
                       (colourDepth == 16 && alphaBits == 1);
    Image image(width, height, grey ? PixelKind::Grey8 : PixelKind::Rgb8, alpha);
    const bool topDown = (descriptor & 0x20) != 0;
    const bool rightToLeft = (descriptor & 0x10) != 0;
    for (int row = 0; row < height; ++row) {
        // Without the top-down bit, the first stored row is the bottom line of the picture.
        const int y = topDown ? row : height - 1 - row;
        uint8_t* dst = image.Row(y);
        uint8_t* a = alpha ? image.AlphaRow(y) : nullptr;
        for (int col = 0; col < width; ++col) {
            const int x = rightToLeft ? width - 1 - col : col;
            // The source is read in stored order, while `x` and `y` put each pixel at its shown
            // place.
            const uint8_t* p = pixels + (static_cast<size_t>(row) * width + col) * pixelBytes;
            if (grey) {
                dst[x] = p[0];
                if (a) a[x] = p[1];
                continue;
            }
            uint8_t rgba[4];
            if (base == 1) {
                // A 16-bit index is little-endian. It must fall within mapFirst .. mapFirst +
                // mapLength - 1.
                const unsigned index = depth == 8 ? p[0] : (p[0] | (p[1] << 8));
                if (index < mapFirst || index - mapFirst >= mapLength) {
                    Corrupt(name, "colour index outside the colour map");
                }
                std::memcpy(rgba, &map[(index - mapFirst) * 4], 4);
            } else {
                ColourOf(p, depth, rgba);
            }
            std::memcpy(dst + x * 3, rgba, 3);
            if (a) a[x] = rgba[3];
        }
    }
    ImageParams& params = image.Params();
    params.format = ImageFormat::Tga;
    params.tgaRle = rle;
    params.indexed = base == 1;
    // Colour channels plus one when there is an alpha plane: 4 for RGB with alpha, 1 for plain
    // grey.
    params.samplesPerPixel = image.Channels() + (alpha ? 1 : 0);
    return image;
}

std::string EncodeTga(const Image& image, const ImageParams& s, const std::string& name) {
    (void)name;
    const int w = image.Width(), h = image.Height();
    const bool grey = image.Kind() == PixelKind::Grey8;
    const bool alpha = image.HasAlpha();
    // Alpha is written as a byte after each pixel's colour, so the depth is 16 for grey with alpha
    // and 32 for RGB with alpha.
    const int pixelBytes = grey ? (alpha ? 2 : 1) : (alpha ? 4 : 3);
    std::string out;
    PutU8(out, 0);                                    // no image id
    PutU8(out, 0);                                    // no colour map
    // Type 2 is true-colour and 3 is grey; adding 8 selects the run-length form.
    PutU8(out, (grey ? 3 : 2) + (s.tgaRle ? 8 : 0));  // type
    out.append(5, '\0');                              // colour map fields
    // X and Y origin, both zero.
    PutU16le(out, 0);
    PutU16le(out, 0);
    PutU16le(out, static_cast<unsigned>(w));
    PutU16le(out, static_cast<unsigned>(h));
    PutU8(out, static_cast<unsigned>(pixelBytes * 8));
    // The low four bits give the alpha bit count. Bit 5 is left clear, so readers take the first
    // row as the bottom one, which matches the loop below.
    PutU8(out, alpha ? (grey ? 8 : 8) : 0);  // alpha bits; rows stored bottom to top
    std::vector<uint8_t> row(static_cast<size_t>(w) * pixelBytes);
    for (int y = h - 1; y >= 0; --y) {
        const uint8_t* src = image.Row(y);
        const uint8_t* a = alpha ? image.AlphaRow(y) : nullptr;
        uint8_t* dst = row.data();
        for (int x = 0; x < w; ++x) {
            if (grey) {
                *dst++ = src[x];
            } else {
                *dst++ = src[x * 3 + 2];
                *dst++ = src[x * 3 + 1];
                *dst++ = src[x * 3];
            }
            if (a) *dst++ = a[x];
        }
        if (s.tgaRle) {
            EncodeRleRow(row.data(), w, pixelBytes, out);
        } else {
            out.append(reinterpret_cast<const char*>(row.data()), row.size());
        }
    }
    return out;
}

}  // namespace tavrik::codec
