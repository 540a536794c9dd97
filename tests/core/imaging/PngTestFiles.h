/*
 * Builds and takes apart PNG files for the codec's tests. `Chunks` splits a file into chunks and
 * `Framed` joins chunks back into a file, giving each the CRC that `Crc` computes. `FilteredRows`
 * and `Deflated` unpack and pack the image data stream. `MakeRows` makes pictures, and
 * `LibpngAdaptive` writes them with libpng as the reference. A test usually goes `MakeRows`,
 * `LibpngAdaptive`, `Chunks`/`FilteredRows`, an edit, then `Deflated` and `Framed`; failures are
 * reported through non-fatal gtest checks, so each helper still returns what it has.
 */
#pragma once

// PNG files taken apart and put together for the codec's tests: chunks, the inflated image
// data, and libpng's own writing as the reference.
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <string>
#include <vector>

#include "imaging/Image.h"

namespace tavrik::test::png {

// `crc` is the value `Chunks` read from the file; `Framed` ignores it and computes its own.
struct Chunk {
    std::string type, data;
    uint32_t crc = 0;
};

// Reads four bytes, most significant first, with no bounds check: the caller keeps `at + 4` within
// `s`. Bytes 00 00 01 02 give 258.
inline uint32_t BigEndian(const std::string& s, size_t at) {
    auto u = [&](size_t i) { return static_cast<uint32_t>(static_cast<uint8_t>(s[at + i])); };
    return (u(0) << 24) | (u(1) << 16) | (u(2) << 8) | u(3);
}

inline std::vector<Chunk> Chunks(const std::string& png) {
    std::vector<Chunk> chunks;
    // Starts after the 8-byte signature; each chunk needs at least 12 bytes for length, type and
    // CRC.
    for (size_t pos = 8; pos + 12 <= png.size();) {
        const uint32_t length = BigEndian(png, pos);
        // Stops at the first chunk whose data would run past the end, so a cut-off tail is
        // dropped; the subtraction cannot wrap since `pos + 12 <= png.size()`.
        if (length > png.size() - pos - 12) break;
        chunks.push_back({png.substr(pos + 4, 4), png.substr(pos + 8, length),
                          BigEndian(png, pos + 8 + length)});
        pos += 12 + length;
    }
    return chunks;
}

inline uint32_t Crc(const Chunk& chunk) {
    // The CRC covers type and data, not the length.
    const std::string covered = chunk.type + chunk.data;
    return static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(covered.data()),
                                       static_cast<uInt>(covered.size())));
}

// The image data inflated: each row's filter byte followed by its filtered bytes.
inline std::string FilteredRows(const std::string& png) {
    std::string packed;
    for (const Chunk& chunk : Chunks(png)) {
        if (chunk.type == "IDAT") packed += chunk.data;
    }
    // Starts at 64 KiB and doubles whenever the output fills.
    std::string rows(64 << 10, '\0');
    z_stream z{};
    EXPECT_EQ(inflateInit(&z), Z_OK);
    z.next_in = reinterpret_cast<Bytef*>(packed.data());
    z.avail_in = static_cast<uInt>(packed.size());
    size_t produced = 0;
    int status = Z_OK;
    // `inflate` returns `Z_OK` while it makes progress, so the loop ends on `Z_STREAM_END` or on
    // any error, including input that runs out before the stream ends.
    while (status == Z_OK) {
        if (produced == rows.size()) rows.resize(rows.size() * 2);
        z.next_out = reinterpret_cast<Bytef*>(rows.data() + produced);
        z.avail_out = static_cast<uInt>(rows.size() - produced);
        status = inflate(&z, Z_NO_FLUSH);
        produced = rows.size() - z.avail_out;
    }
    inflateEnd(&z);
    EXPECT_EQ(status, Z_STREAM_END);
    rows.resize(produced);
    return rows;
}

// The picture as libpng writes it with every filter allowed: the reference for the choices.
inline std::string LibpngAdaptive(const Image& image) {
    // The `Image` keeps alpha as a separate plane, so it is interleaved here after the colour
    // samples: an RGB pixel with alpha takes 4 bytes.
    const int channels = image.Channels() + (image.HasAlpha() ? 1 : 0);
    const size_t rowBytes = static_cast<size_t>(image.Width()) * channels;
    std::vector<uint8_t> pixels(rowBytes * image.Height());
    for (int y = 0; y < image.Height(); ++y) {
        for (int x = 0; x < image.Width(); ++x) {
            uint8_t* p = pixels.data() + rowBytes * y + static_cast<size_t>(x) * channels;
            for (int c = 0; c < image.Channels(); ++c)
                p[c] = image.Row(y)[x * image.Channels() + c];
            if (image.HasAlpha()) p[channels - 1] = image.AlphaRow(y)[x];
        }
    }
    std::vector<png_bytep> rows;
    for (int y = 0; y < image.Height(); ++y) rows.push_back(pixels.data() + rowBytes * y);
    const int colourType = (image.Channels() == 3 ? PNG_COLOR_MASK_COLOR : 0) |
                           (image.HasAlpha() ? PNG_COLOR_MASK_ALPHA : 0);

    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng jumps back here on any write error; the test fails and an empty file is returned.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        ADD_FAILURE() << "libpng could not write the reference";
        return {};
    }
    // The write callback appends each block to `out`, reached through the io pointer.
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, png_size_t length) {
            static_cast<std::string*>(png_get_io_ptr(p))
                ->append(reinterpret_cast<char*>(data), length);
        },
        nullptr);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.Width()),
                 static_cast<png_uint_32>(image.Height()), 8, colourType, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Lets libpng choose the filter of each row, the choices the reader's tests compare against.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_ALL_FILTERS);
    png_write_info(png, info);
    png_write_image(png, rows.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

enum class Content { Mixed, Noise };

// Rows of different character, so each filter wins somewhere: flat, a ramp (Sub), a copy of
// the row above (Up), a smooth surface (Average, Paeth) and noise (None).
inline Image MakeRows(int width, int height, PixelKind kind, bool alpha, Content content) {
    // The fixed seed gives the same picture for the same arguments on every call.
    Image image(width, height, kind, alpha);
    uint32_t seed = 99;
    auto noise = [&] {
        seed = seed * 1103515245u + 12345u;
        return static_cast<uint8_t>(seed >> 16);
    };
    for (int y = 0; y < height; ++y) {
        uint8_t* row = image.Row(y);
        const size_t stride = image.Stride();
        // Row kinds cycle with `y % 5`; `Content::Noise` makes every row noise.
        const int kindOfRow = content == Content::Noise ? 4 : y % 5;
        for (size_t i = 0; i < stride; ++i) {
            switch (kindOfRow) {
                case 0:
                    row[i] = 200;
                    break;
                case 1:
                    row[i] = static_cast<uint8_t>(i * 3);
                    break;
                case 2:
                    // Row 0 has no row above, so it gets the constant 17.
                    row[i] = y > 0 ? image.Row(y - 1)[i] : 17;
                    break;
                case 3:
                    // For `i = 10`, `y = 1`: 100 / 7 = 14, plus 5 gives 19.
                    row[i] = static_cast<uint8_t>((i * i) / 7 + y * 5);
                    break;
                default:
                    row[i] = noise();
            }
        }
        if (alpha) {
            for (int x = 0; x < width; ++x) {
                image.AlphaRow(y)[x] = kindOfRow == 4 ? noise() : static_cast<uint8_t>(x * 9 + y);
            }
        }
    }
    return image;
}

// A file of these chunks, each with its right CRC.
inline std::string Framed(const std::vector<Chunk>& chunks) {
    std::string out("\x89PNG\r\n\x1A\n", 8);
    for (const Chunk& chunk : chunks) {
        const uint32_t length = static_cast<uint32_t>(chunk.data.size());
        const uint32_t crc = Crc(chunk);
        // Each cast keeps the low 8 bits, writing the length most significant byte first.
        for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>(length >> shift);
        out += chunk.type + chunk.data;
        for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>(crc >> shift);
    }
    return out;
}

inline std::string Deflated(const std::string& raw) {
    // `compressBound` is the largest size `compress2` can produce, and `compress2` sets `size` to
    // the bytes it actually wrote.
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    std::string packed(size, '\0');
    EXPECT_EQ(
        compress2(reinterpret_cast<Bytef*>(packed.data()), &size,
                  reinterpret_cast<const Bytef*>(raw.data()), static_cast<uLong>(raw.size()), 6),
        Z_OK);
    packed.resize(size);
    return packed;
}

}  // namespace tavrik::test::png
