/*
 * Decodes the plain kind of PNG without libpng. ReadLayout walks and checks every chunk and
 * collects the IHDR header, the IDAT slices and any pHYs into a Layout. Inflate then decompresses
 * the joined image data in one call into a run buffer sized exactly for the filtered rows, and
 * Unfilter undoes the row filters into a new Image, splitting off alpha. Any false along the way
 * means libpng reads the file instead, and `image` is only replaced once every step has succeeded.
 */
#include "imaging/PngFastDecode.h"

#include <libdeflate.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "imaging/PngChunks.h"
#include "imaging/PngFilters.h"
#include "imaging/PngRunBuffer.h"

namespace tavrik::codec::png {

namespace {

// Every file the fast reader takes must start with the eight-byte PNG signature.
constexpr std::string_view kSignature("\x89PNG\r\n\x1A\n", 8);
// PNG's largest allowed chunk length, 2^31 - 1; a larger length field means a damaged file.
constexpr uint32_t kMaxChunkLength = 0x7FFFFFFF;

// The part of IHDR the fast reader keeps; `grey` and `alpha` follow from the colour type's bits.
struct Header {
    uint32_t width = 0, height = 0;
    int channels = 0;  // samples a pixel, alpha included
    bool grey = false, alpha = false;
};

// What the chunks say about the picture.
struct Layout {
    Header header;
    std::vector<std::string_view> imageData;  // the IDAT chunks' data, in order
    // The sum of the IDAT lengths: the size of the whole zlib stream, which Inflate must use up
    // exactly.
    size_t imageBytes = 0;
    bool hasResolution = false;
    uint32_t resolutionX = 0, resolutionY = 0;  // pixels a metre
};

// Accepts only a 13-byte IHDR with depth 8 and compression, filter and interlace method all 0, and
// colour types 0, 2, 4 or 6. For example, type 6 gives 4 channels with grey false and alpha true,
// while a palette (type 3) or a depth of 16 is left to libpng.
bool ReadHeader(std::string_view data, Header& header) {
    if (data.size() != 13) return false;
    header.width = BigEndian32(data.data());
    header.height = BigEndian32(data.data() + 4);
    const auto depth = static_cast<uint8_t>(data[8]), colourType = static_cast<uint8_t>(data[9]);
    if (depth != 8 || data[10] != 0 || data[11] != 0 || data[12] != 0) return false;
    switch (colourType) {
        case 0:
            header.channels = 1;
            break;
        case 2:
            header.channels = 3;
            break;
        case 4:
            header.channels = 2;
            break;
        case 6:
            header.channels = 4;
            break;
        default:
            return false;
    }
    header.grey = (colourType & 2) == 0;
    header.alpha = (colourType & 4) != 0;
    // Sizes beyond the limits go to libpng, which refuses them with the usual message.
    return header.width >= 1 && header.height >= 1 && header.width <= kMaxImageSide &&
           header.height <= kMaxImageSide &&
           int64_t{header.width} * header.height <= kMaxImagePixels;
}

// Chunk types must be four ASCII letters; anything else is left to libpng to report.
bool IsChunkType(std::string_view type) {
    return std::all_of(type.begin(), type.end(),
                       [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); });
}

// Walks the chunks up to IEND, checking each CRC; false for anything left to libpng.
bool ReadLayout(std::string_view bytes, Layout& layout) {
    if (bytes.substr(0, 8) != kSignature) return false;
    bool seenHeader = false, inImage = false, afterImage = false;
    for (size_t pos = 8;;) {
        if (bytes.size() - pos < 12) return false;  // no IEND
        const uint32_t length = BigEndian32(bytes.data() + pos);
        // Both checks come before any slicing, so `pos` never passes the end of `bytes` and the
        // size test at the top cannot wrap.
        if (length > kMaxChunkLength || length > bytes.size() - pos - 12) return false;
        const std::string_view type = bytes.substr(pos + 4, 4);
        const std::string_view data = bytes.substr(pos + 8, length);
        const uint32_t crc = BigEndian32(bytes.data() + pos + 8 + length);
        // The CRC covers the type and the data, which lie next to each other in the file, so 4 +
        // length bytes are read from the start of the type.
        if (!IsChunkType(type) || libdeflate_crc32(0, type.data(), 4 + length) != crc) return false;
        pos += 12 + static_cast<size_t>(length);

        // The first chunk must be a valid IHDR.
        if (!seenHeader) {
            if (type != "IHDR" || !ReadHeader(data, layout.header)) return false;
            seenHeader = true;
        } else if (type == "IDAT") {
            if (afterImage) return false;
            inImage = true;
            layout.imageData.push_back(data);
            layout.imageBytes += length;
        } else {
            afterImage = afterImage || inImage;
            inImage = false;
            // IEND is accepted only after image data and only when it is empty, which also
            // guarantees that imageData is not empty for Inflate. Bytes after IEND are not looked
            // at.
            if (type == "IEND") return afterImage && length == 0;
            if (type == "pHYs") {
                // pHYs must come before the image, only once and with 9 bytes. A unit other than
                // the metre leaves hasResolution false, so no dpi is set.
                if (afterImage || layout.hasResolution || length != 9) return false;
                layout.hasResolution = data[8] == 1;  // unit: the metre
                layout.resolutionX = BigEndian32(data.data());
                layout.resolutionY = BigEndian32(data.data() + 4);
            } else if ((type[0] & 0x20) == 0 || type == "tRNS" || type == "iCCP") {
                // A palette, an unknown critical chunk, transparency or a profile.
                return false;
            }
        }
    }
}

struct DecompressorDeleter {
    void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
};

// Inflates the image data into `out`, which must come out exactly `size` bytes with every
// compressed byte used.
bool Inflate(const Layout& layout, uint8_t* out, size_t size) {
    // A single IDAT is inflated in place; several are joined first, because the one-shot
    // decompress needs contiguous input.
    std::vector<uint8_t> joined;
    const void* in = layout.imageData.front().data();
    if (layout.imageData.size() > 1) {
        joined.reserve(layout.imageBytes);
        for (std::string_view part : layout.imageData)
            joined.insert(joined.end(), part.begin(), part.end());
        in = joined.data();
    }
    std::unique_ptr<libdeflate_decompressor, DecompressorDeleter> decompressor(
        libdeflate_alloc_decompressor());
    if (!decompressor) return false;
    size_t used = 0;
    // Without an actual-size pointer, libdeflate succeeds only when the output fills exactly
    // `size` bytes. The `used` check also refuses any bytes after the end of the zlib stream.
    return libdeflate_zlib_decompress_ex(decompressor.get(), in, layout.imageBytes, out, size,
                                         &used, nullptr) == LIBDEFLATE_SUCCESS &&
           used == layout.imageBytes;
}

// Unfilters the rows into the image, the alpha samples into its alpha plane.
bool Unfilter(const uint8_t* filtered, const Header& header, Image& image) {
    // Every sample is one byte, so the bytes a pixel equal the channel count.
    const size_t bpp = static_cast<size_t>(header.channels);
    const size_t rowBytes = header.width * bpp;
    // The row above the first row counts as all zeros for Up, Average and Paeth.
    const std::vector<uint8_t> zeros(rowBytes, 0);
    std::vector<uint8_t> joined[2];
    if (header.alpha) joined[0].resize(rowBytes), joined[1].resize(rowBytes);
    const uint8_t* up = zeros.data();
    for (uint32_t y = 0; y < header.height; ++y, filtered += rowBytes + 1) {
        const int row = static_cast<int>(y);
        // With alpha, rows are unfiltered into two alternating buffers, so the previous
        // interleaved row stays readable as `up` while the next is written. Without alpha, each
        // row goes straight into the image and then serves as `up` itself.
        uint8_t* out = header.alpha ? joined[y & 1].data() : image.Row(row);
        if (!UnfilterRow(filtered[0], filtered + 1, up, rowBytes, bpp, out)) return false;
        up = out;
        if (!header.alpha) continue;
        uint8_t* colour = image.Row(row);
        uint8_t* alpha = image.AlphaRow(row);
        const size_t colours = bpp - 1;
        for (uint32_t x = 0; x < header.width; ++x, out += bpp, colour += colours) {
            for (size_t c = 0; c < colours; ++c) colour[c] = out[c];
            alpha[x] = out[colours];
        }
    }
    return true;
}

}  // namespace

bool FastDecodePng(std::string_view bytes, Image& image) {
    Layout layout;
    if (!ReadLayout(bytes, layout)) return false;
    const Header& header = layout.header;
    // The inflated size is a filter byte plus the samples for each row; for example, 640 x 480 RGB
    // gives (640 * 3 + 1) * 480 = 922,080 bytes.
    const size_t filteredSize =
        (static_cast<size_t>(header.width) * header.channels + 1) * header.height;
    PngRunBuffer filtered(filteredSize);
    if (!Inflate(layout, filtered.Data(), filteredSize)) return false;

    // The picture is built separately and moved into `image` only at the end, so a failed unfilter
    // leaves the caller's image untouched.
    Image decoded(static_cast<int>(header.width), static_cast<int>(header.height),
                  header.grey ? PixelKind::Grey8 : PixelKind::Rgb8, header.alpha);
    if (!Unfilter(filtered.Data(), header, decoded)) return false;
    ImageParams& params = decoded.Params();
    params.format = ImageFormat::Png;
    params.bitsPerSample = 8;
    params.samplesPerPixel = header.channels;
    params.indexed = false;
    params.pngInterlaced = false;
    if (layout.hasResolution) {
        params.dpiX = layout.resolutionX * 0.0254;
        params.dpiY = layout.resolutionY * 0.0254;
    }
    image = std::move(decoded);
    return true;
}

}  // namespace tavrik::codec::png
