// Portable any-map: P1 to P6 read (up to 16 bits a sample), binary P4, P5, P6 written.
#include <algorithm>
#include <cctype>
#include <cstring>

#include "imaging/CodecSupport.h"

namespace tavrik::codec {

namespace {

// Reads the whitespace- and comment-separated numbers of the header and ASCII rasters.
class PnmTokens {
public:
    // Holds a reference to the reader, so the reader has to outlive the tokenizer. Every token it
    // consumes advances that same reader.
    explicit PnmTokens(ByteReader& in) : in_(in) {}

    void SkipSpace() {
        while (in_.Remaining() > 0) {
            // A '#' comment runs up to the line end. The line-end byte is left in place and is
            // skipped as whitespace on the next pass.
            const uint8_t c = Peek();
            if (c == '#') {
                while (in_.Remaining() > 0 && Peek() != '\n' && Peek() != '\r') in_.Skip(1);
            } else if (std::isspace(c)) {
                in_.Skip(1);
            } else {
                break;
            }
        }
    }
    // A decimal number up to `max`; anything else is corrupt.
    uint32_t Number(uint32_t max) {
        // Runs of whitespace and comments before the number are skipped, but no separator after it
        // is required.
        SkipSpace();
        if (in_.Remaining() == 0) in_.Truncated();
        if (!std::isdigit(Peek())) Corrupt(in_.Name(), "bad number in the header");
        uint64_t v = 0;
        while (in_.Remaining() > 0 && std::isdigit(Peek())) {
            // v is 64-bit and is checked after each digit, so it cannot overflow before the check.
            // With max 65535, the input "70000" fails on its fifth digit.
            v = v * 10 + (in_.U8() - '0');
            if (v > max) Corrupt(in_.Name(), "number out of range");
        }
        return static_cast<uint32_t>(v);
    }
    // One 0/1 digit of a P1 raster (digits need no separator).
    uint8_t Bit() {
        // Each call takes exactly one byte after the spacing, so "101" yields three bits.
        SkipSpace();
        const uint8_t c = in_.U8();
        if (c != '0' && c != '1') Corrupt(in_.Name(), "bad bit in the raster");
        return static_cast<uint8_t>(c - '0');
    }

private:
    uint8_t Peek() { return in_.Peek(); }
    ByteReader& in_;
};

}  // namespace

Image DecodePnm(std::string_view bytes, const std::string& name) {
    ByteReader in(bytes, name);
    if (in.U8() != 'P') Corrupt(name, "not a portable any-map");
    // The second byte has to be '1' to '6'; anything else, including a non-digit, is rejected.
    const int kind = in.U8() - '0';
    if (kind < 1 || kind > 6) Corrupt(name, "not a portable any-map");
    PnmTokens tokens(in);
    const uint32_t width = tokens.Number(kMaxImageSide);
    const uint32_t height = tokens.Number(kMaxImageSide);
    CheckDimensions(width, height, name);
    const bool bits = kind == 1 || kind == 4;
    // P1 and P4 carry no maximum value in the header; it is fixed at 1.
    const uint32_t maxval = bits ? 1 : tokens.Number(65535);
    if (maxval == 0) Corrupt(name, "bad maximum value");
    const bool grey = kind == 1 || kind == 2 || kind == 4 || kind == 5;
    const bool ascii = kind <= 3;
    if (!ascii) {
        // Exactly one whitespace byte separates the header from binary data.
        const uint8_t c = in.U8();
        if (!std::isspace(c)) Corrupt(name, "bad header end");
    }
    const int channels = grey ? 1 : 3;
    const size_t samples = static_cast<size_t>(width) * height * channels;
    const int sampleBytes = maxval > 255 ? 2 : 1;
    if (!ascii) {
        // P4 rows are padded to whole bytes, so a width of 10 takes 2 bytes a row. The size is
        // checked before the image is allocated.
        const size_t need =
            kind == 4 ? (width + 7) / 8 * static_cast<size_t>(height) : samples * sampleBytes;
        if (need > in.Remaining()) in.Truncated();
    } else if (samples > in.Remaining()) {
        // An ASCII sample takes at least one byte.
        in.Truncated();
    }
    Image image(static_cast<int>(width), static_cast<int>(height),
                grey ? PixelKind::Grey8 : PixelKind::Rgb8);
    uint8_t* dst = image.Data();
    // Values above maxval are clipped, and the rest are rounded to the 0..255 range. Example: with
    // maxval 15, v=7 gives (1785 + 7) / 15 = 119.
    auto scale = [maxval](uint32_t v) {
        if (v > maxval) v = maxval;
        return static_cast<uint8_t>(maxval == 255 ? v : (v * 255 + maxval / 2) / maxval);
    };
    if (kind == 4) {
        const size_t rowBytes = (width + 7) / 8;
        for (uint32_t y = 0; y < height; ++y) {
            const uint8_t* row = in.Take(rowBytes);
            for (uint32_t x = 0; x < width; ++x) {
                // 1 is black.
                *dst++ = (row[x >> 3] >> (7 - (x & 7))) & 1 ? 0 : 255;
            }
        }
    } else if (kind == 1) {
        for (size_t i = 0; i < samples; ++i) *dst++ = tokens.Bit() ? 0 : 255;
    } else if (ascii) {
        // ASCII rasters with a maxval above 255 are scaled straight to 8 bits; no 16-bit samples
        // are kept for them.
        for (size_t i = 0; i < samples; ++i) *dst++ = scale(tokens.Number(65535));
    } else if (sampleBytes == 1 && maxval == 255) {
        std::memcpy(dst, in.Take(samples), samples);
    } else if (sampleBytes == 1) {
        const uint8_t* p = in.Take(samples);
        for (size_t i = 0; i < samples; ++i) *dst++ = scale(p[i]);
    } else {
        // More than 8 bits: kept at 16 bits, the 8-bit rows derived.
        image.AddSamples16();
        const uint8_t* p = in.Take(samples * 2);
        uint16_t* deep = image.Samples16().data();
        for (size_t i = 0; i < samples; ++i) {
            // Samples are big-endian, clipped to maxval, and then stretched to the full 16-bit
            // range. Example: with maxval 1023, a sample of 1023 becomes 65535.
            const uint32_t v = std::min<uint32_t>((p[2 * i] << 8) | p[2 * i + 1], maxval);
            deep[i] = static_cast<uint16_t>((v * 65535u + maxval / 2) / maxval);
        }
        image.Update8From16();
    }
    ImageParams& params = image.Params();
    params.format = ImageFormat::Pxm;
    // This is 16 only when the 16-bit samples were added above, that is, for a binary file with a
    // maxval above 255.
    params.bitsPerSample = bits ? 1 : image.HasSamples16() ? 16 : 8;
    params.samplesPerPixel = channels;
    return image;
}

std::string EncodePnm(const Image& source, ImageFormat format, const ImageParams& s,
                      const std::string& name) {
    (void)name;
    // The forced writers fix depth and channels; the plain one keeps those of the load.
    int kind;
    switch (format) {
        case ImageFormat::Ppm:
            kind = 6;
            break;
        case ImageFormat::Pgm:
            kind = 5;
            break;
        case ImageFormat::Pbm:
            kind = 4;
            break;
        default:
            // With no forced format, colour pictures go to P6, a picture loaded as 1-bit goes to
            // P4, and everything else goes to P5.
            kind = source.Kind() == PixelKind::Rgb8 ? 6 : s.bitsPerSample == 1 ? 4 : 5;
    }
    const Image* image = &source;
    Image converted;
    const PixelKind wanted = kind == 6 ? PixelKind::Rgb8 : PixelKind::Grey8;
    // Conversion works on a copy with alpha removed, so the source image is left unchanged.
    if (source.Kind() != wanted) {
        converted = source;
        converted.RemoveAlpha();
        converted.ConvertTo(wanted);
        image = &converted;
    }
    const int w = image->Width(), h = image->Height();
    // 16-bit output needs both a request for 16 bits and 16-bit samples that still match the 8-bit
    // pixels.
    const bool deep = kind != 4 && s.bitsPerSample == 16 && image->Samples16Current();
    std::string out = "P" + std::to_string(kind) + "\n" + std::to_string(w) + " " +
                      std::to_string(h) + "\n" +
                      (kind == 4 ? ""
                       : deep    ? "65535\n"
                                 : "255\n");
    if (deep) {
        // Two bytes a sample, most significant first.
        for (uint16_t v : image->Samples16()) {
            out.push_back(static_cast<char>(v >> 8));
            out.push_back(static_cast<char>(v));
        }
        return out;
    }
    if (kind == 4) {
        const size_t rowBytes = (static_cast<size_t>(w) + 7) / 8;
        std::string row(rowBytes, '\0');
        for (int y = 0; y < h; ++y) {
            // Bits are only ever ORed in, so the row buffer is cleared before each row. The
            // padding bits past the width stay 0.
            std::fill(row.begin(), row.end(), '\0');
            const uint8_t* src = image->Row(y);
            for (int x = 0; x < w; ++x) {
                // Pixels darker than 128 become set bits, which means black in P4.
                if (src[x] < 128) row[x >> 3] = static_cast<char>(row[x >> 3] | (0x80 >> (x & 7)));
            }
            out += row;
        }
    } else {
        out.append(reinterpret_cast<const char*>(image->Data()), image->Pixels().size());
    }
    return out;
}

}  // namespace tavrik::codec
