// PNG reading and writing: plain 8-bit pictures by the fast paths beside this file (libdeflate
// and our own row filters), everything else on libpng.
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <vector>

#include "base/RunBuffers.h"
#include "imaging/CodecSupport.h"
#include "imaging/PngChunks.h"
#include "imaging/PngFastDecode.h"
#include "imaging/PngFastEncode.h"

namespace tavrik::codec {

using png::BigEndian32;
using png::FastDecodePng;
using png::FastEncodeFits;
using png::FastEncodePng;
using png::KeptChunks;
using png::WithKeptChunks;

namespace {

// This state is shared with libpng's callbacks through the error and io pointers. Reads take bytes
// from `input` starting at `position`, writes append to `output`, and the error callback leaves
// its text in `message` (cut to 199 characters) for the caller to report after the longjmp.
struct PngState {
    std::string_view input;
    size_t position = 0;
    std::string* output = nullptr;
    char message[200] = {0};
};

// Copies libpng's text, or "error" when none is given, and jumps back to the setjmp in ReadPng or
// WritePng, which then returns false. It never returns to libpng.
void OnPngError(png_structp png, png_const_charp message) {
    auto* state = static_cast<PngState*>(png_get_error_ptr(png));
    std::snprintf(state->message, sizeof state->message, "%s", message ? message : "error");
    png_longjmp(png, 1);
}

// Warnings are dropped; only errors stop a read or a write.
void OnPngWarning(png_structp, png_const_charp) {}

// Serves libpng's reads from the file in memory. A request for more than remains raises a libpng
// error, so a cut-off file ends with "truncated file". Comparing against what remains cannot wrap,
// because position never exceeds the input size.
void ReadFromMemory(png_structp png, png_bytep data, png_size_t length) {
    auto* state = static_cast<PngState*>(png_get_io_ptr(png));
    if (length > state->input.size() - state->position) png_error(png, "truncated file");
    std::memcpy(data, state->input.data() + state->position, length);
    state->position += length;
}

// Each block libpng writes is appended to the caller's string; FlushMemory has nothing to flush.
void WriteToMemory(png_structp png, png_bytep data, png_size_t length) {
    auto* state = static_cast<PngState*>(png_get_io_ptr(png));
    state->output->append(reinterpret_cast<const char*>(data), length);
}

void FlushMemory(png_structp) {}

// Looks at the start of the compressed rows to learn how the file was written: the deflate
// level from the zlib header's level hint and the row filter from the first rows' filter bytes.
void ReadWriterHints(std::string_view bytes, size_t rowBytes, bool interlaced,
                     ImageParams& params) {
    std::string idat;
    // Gathers the data of the first run of IDAT chunks. It stops at the first other chunk after
    // that run, at a chunk whose length runs past the end, or once 64 KiB have been gathered,
    // which is enough for the zlib header and the first rows.
    for (size_t pos = 8; pos + 12 <= bytes.size() && idat.size() < 65536;) {
        const uint32_t length = BigEndian32(bytes.data() + pos);
        if (length > bytes.size() - pos - 12) break;
        if (std::memcmp(bytes.data() + pos + 4, "IDAT", 4) == 0) {
            idat.append(bytes.data() + pos + 8, length);
        } else if (!idat.empty()) {
            break;
        }
        pos += 12 + static_cast<size_t>(length);
    }
    // At least the two zlib header bytes are needed.
    if (idat.size() < 2) return;
    static constexpr int kLevels[4] = {1, 4, 6, 9};
    // The top two bits of the second zlib header byte hold the compressor's level hint. For
    // example, 0x9C gives 2 and so level 6, 0xDA gives 3 and level 9, and 0x01 gives 0 and level
    // 1.
    params.pngDeflateLevel = kLevels[(static_cast<uint8_t>(idat[1]) >> 6) & 3];
    // Interlaced data is stored pass by pass, so its first filter bytes do not describe the
    // picture's rows.
    if (interlaced) return;

    // Inflate a few rows and read their filter bytes.
    const size_t rows = 16;
    // There is room for 16 rows, each a filter byte plus rowBytes. One sync-flush inflate fills at
    // most that much, and on a stream error fewer bytes are simply produced.
    std::vector<uint8_t> out((rowBytes + 1) * rows);
    z_stream z{};
    if (inflateInit(&z) != Z_OK) return;
    z.next_in = reinterpret_cast<Bytef*>(idat.data());
    z.avail_in = static_cast<uInt>(idat.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    inflate(&z, Z_SYNC_FLUSH);
    const size_t produced = out.size() - z.avail_out;
    inflateEnd(&z);
    bool seen[5] = {false, false, false, false, false};
    int kinds = 0;
    // Only whole rows are read. A filter byte above 4 means the rows do not have the expected
    // length, and the filter hint is left as it was.
    for (size_t row = 0; (row + 1) * (rowBytes + 1) <= produced; ++row) {
        const uint8_t f = out[row * (rowBytes + 1)];
        if (f > 4) return;
        if (!seen[f]) ++kinds;
        seen[f] = true;
    }
    if (kinds == 0) return;
    // Up or Average, or a mix of kinds, maps to adaptive filtering; a single kind among None, Sub
    // and Paeth is kept as it is. For example, 16 rows that all use filter 1 give Sub.
    if (kinds > 1 || seen[2] || seen[3]) {
        params.pngFilter = PngFilter::Adaptive;
    } else {
        params.pngFilter = seen[0] ? PngFilter::None : seen[1] ? PngFilter::Sub : PngFilter::Paeth;
    }
}

// Splits interleaved samples into colour rows and, when `alpha` is given, an alpha plane
// (the last sample of each pixel).
template <typename T>
void SplitAlpha(const T* src, T* colour, T* alpha, png_uint_32 width, png_uint_32 height,
                int channels) {
    // Without alpha the samples already have the image's layout and are copied whole. With alpha,
    // each pixel's first channels - 1 samples go to the colour rows and the last one to the alpha
    // plane; an RGBA pixel gives 3 and 1.
    const size_t count = static_cast<size_t>(width) * height;
    if (!alpha) {
        std::memcpy(colour, src, count * channels * sizeof(T));
        return;
    }
    const int colours = channels - 1;
    for (size_t i = 0; i < count; ++i, src += channels) {
        for (int c = 0; c < colours; ++c) *colour++ = src[c];
        alpha[i] = src[colours];
    }
}

// Reads the whole picture; longjmp-safe (no C++ objects are created after setjmp other than
// through the caller's references).
bool ReadPng(png_structp png, png_infop info, PngState& state, Image& image,
             std::vector<uint8_t>& buffer, std::vector<png_bytep>& rows, const std::string& name) {
    // A libpng error raised anywhere below lands here and returns false, with the text left in
    // state.message.
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_read_fn(png, &state, ReadFromMemory);
    png_read_info(png, info);
    png_uint_32 width = 0, height = 0;
    int depth = 0, colourType = 0, interlace = 0;
    png_get_IHDR(png, info, &width, &height, &depth, &colourType, &interlace, nullptr, nullptr);
    CheckDimensions(width, height, name);

    const bool palette = colourType == PNG_COLOR_TYPE_PALETTE;
    const bool hasTrns = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    const bool grey = (colourType & PNG_COLOR_MASK_COLOR) == 0;
    const bool alpha = (colourType & PNG_COLOR_MASK_ALPHA) != 0 || hasTrns;
    const bool deep = depth == 16;
    // The transforms must be set before png_read_update_info so that the channel count and row
    // bytes below reflect them: palettes become RGB, 1- to 4-bit grey becomes 8-bit, and tRNS
    // becomes an alpha channel.
    if (deep) png_set_swap(png);  // 16-bit samples in the machine's byte order
    if (palette) png_set_palette_to_rgb(png);
    if (grey && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (hasTrns) png_set_tRNS_to_alpha(png);
    // Makes png_read_image run all the Adam7 passes and deliver whole rows.
    const int passes = png_set_interlace_handling(png);
    (void)passes;
    png_read_update_info(png, info);

    const int channels = png_get_channels(png, info);
    const size_t rowBytes = png_get_rowbytes(png, info);
    const size_t sampleBytes = deep ? 2 : 1;
    // The copying below assumes plain interleaved samples; for example, a 100-pixel RGBA 16-bit
    // row must be 800 bytes.
    if (rowBytes != static_cast<size_t>(width) * channels * sampleBytes) {
        png_error(png, "unexpected row layout");
    }

    image = Image(static_cast<int>(width), static_cast<int>(height),
                  grey ? PixelKind::Grey8 : PixelKind::Rgb8, alpha);
    ImageParams& params = image.Params();
    params.format = ImageFormat::Png;
    // 1-bit grey without alpha keeps depth 1 so that it can be written back packed; 2- and 4-bit
    // grey and palettes are recorded as 8 because they were expanded.
    params.bitsPerSample = deep ? 16 : depth == 1 && grey && !alpha ? 1 : 8;
    params.samplesPerPixel = channels;
    params.indexed = palette;
    params.pngInterlaced = interlace != PNG_INTERLACE_NONE;
    png_uint_32 resX = 0, resY = 0;
    int unit = 0;
    // pHYs counts pixels a metre, and only the metre unit converts to dpi: 11811 px/m * 0.0254 =
    // 299.9994. With another unit, or no pHYs, the dpi are left unset.
    if (png_get_pHYs(png, info, &resX, &resY, &unit) && unit == PNG_RESOLUTION_METER) {
        params.dpiX = resX * 0.0254;
        params.dpiY = resY * 0.0254;
    }
    png_charp profileName = nullptr;
    png_bytep profile = nullptr;
    png_uint_32 profileLength = 0;
    int profileCompression = 0;
    if (png_get_iCCP(png, info, &profileName, &profileCompression, &profile, &profileLength) &&
        profile) {
        params.iccProfile.assign(reinterpret_cast<const char*>(profile), profileLength);
    }

    // One row pointer for each row for png_read_image. The vector is the caller's, so it needs no
    // destruction here after the setjmp.
    rows.resize(height);
    // 8-bit pictures without alpha are read straight into the image's rows; all others go through
    // the scratch buffer and are split afterwards.
    if (!alpha && !deep) {
        for (png_uint_32 y = 0; y < height; ++y) rows[y] = image.Row(static_cast<int>(y));
        png_read_image(png, rows.data());
    } else {
        buffer.resize(rowBytes * height);
        for (png_uint_32 y = 0; y < height; ++y) rows[y] = buffer.data() + rowBytes * y;
        png_read_image(png, rows.data());
        // The 16-bit samples are already in machine order because of png_set_swap. They fill the
        // 16-bit planes, from which the 8-bit data is then derived.
        if (deep) {
            image.AddSamples16();
            SplitAlpha(reinterpret_cast<const uint16_t*>(buffer.data()), image.Samples16().data(),
                       alpha ? image.Alpha16().data() : nullptr, width, height, channels);
            image.Update8From16();
        } else {
            // In this branch alpha is always true, since 8-bit pictures without it took the first
            // branch, so the alpha plane is always passed.
            SplitAlpha(buffer.data(), image.Data(), image.Alpha().data(), width, height, channels);
        }
    }
    // Reads the chunks after the image data; their information is not kept.
    png_read_end(png, nullptr);
    return true;
}

// What WritePng writes: the IHDR colour type and depth and, for palette pictures only, the indices
// and the palette as png_color entries.
struct PngLayout {
    int colourType = PNG_COLOR_TYPE_RGB;
    int depth = 8;
    IndexedImage indexed;
    std::vector<png_color> colours;
};

// Reports errors the same way as ReadPng: a libpng error returns false with its text in
// state.message.
bool WritePng(png_structp png, png_infop info, PngState& state, const Image& image,
              const ImageParams& s, const PngLayout& layout, std::vector<uint8_t>& buffer,
              std::vector<png_bytep>& rows) {
    if (setjmp(png_jmpbuf(png))) return false;
    const int width = image.Width(), height = image.Height();
    png_set_write_fn(png, &state, WriteToMemory, FlushMemory);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height),
                 layout.depth, layout.colourType,
                 s.pngInterlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (layout.colourType == PNG_COLOR_TYPE_PALETTE) {
        png_set_PLTE(png, info, layout.colours.data(), static_cast<int>(layout.colours.size()));
    }
    // A level below 0 means unset and gives zlib's default, 6.
    png_set_compression_level(png, s.pngDeflateLevel >= 0 ? s.pngDeflateLevel : 6);
    // Sets libpng's compression buffer to 131072 bytes, which bounds the size of the IDAT chunks
    // it writes.
    png_set_compression_buffer_size(png, 1 << 17);
    int filter = PNG_FILTER_NONE;
    switch (s.pngFilter) {
        case PngFilter::Sub:
            filter = PNG_FILTER_SUB;
            break;
        case PngFilter::Paeth:
            filter = PNG_FILTER_PAETH;
            break;
        case PngFilter::Adaptive:
            filter = PNG_ALL_FILTERS;
            break;
        default:
            break;
    }
    // Palette and one-bit rows do not gain from filtering.
    if (layout.colourType == PNG_COLOR_TYPE_PALETTE || layout.depth < 8) filter = PNG_FILTER_NONE;
    png_set_filter(png, PNG_FILTER_TYPE_BASE, filter);
    // Rounds to the nearest pixel a metre: 300 dpi / 0.0254 = 11811.02, written as 11811.
    if (s.dpiX > 0 && s.dpiY > 0) {
        png_set_pHYs(png, info, static_cast<png_uint_32>(s.dpiX / 0.0254 + 0.5),
                     static_cast<png_uint_32>(s.dpiY / 0.0254 + 0.5), PNG_RESOLUTION_METER);
    }
    png_write_info(png, info);
    // Turned on after png_write_info, so png_write_image produces all seven passes from the full
    // rows.
    if (s.pngInterlaced) png_set_interlace_handling(png);

    rows.resize(static_cast<size_t>(height));
    // Palette indices are one byte a pixel, `width` bytes a row, and are used in place.
    if (layout.colourType == PNG_COLOR_TYPE_PALETTE) {
        for (int y = 0; y < height; ++y) {
            rows[y] = const_cast<uint8_t*>(layout.indexed.indices.data()) +
                      static_cast<size_t>(y) * width;
        }
    } else if (layout.depth == 1) {
        // Pack one bit a pixel, white is 1.
        const size_t packed = (static_cast<size_t>(width) + 7) / 8;
        // The buffer starts zeroed and only the set bits are written; samples of 128 and above
        // become 1. For example, x = 10 sets mask 0x20 in byte 1.
        buffer.assign(packed * height, 0);
        for (int y = 0; y < height; ++y) {
            const uint8_t* src = image.Row(y);
            uint8_t* dst = buffer.data() + packed * y;
            for (int x = 0; x < width; ++x) {
                if (src[x] >= 128) dst[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
            }
            rows[y] = dst;
        }
    } else if (layout.depth == 16) {
        // Big-endian 16-bit samples, alpha after the colour of each pixel.
        const int colour = image.Channels();
        const bool alpha = image.HasAlpha();
        const size_t rowBytes = static_cast<size_t>(width) * (colour + (alpha ? 1 : 0)) * 2;
        buffer.resize(rowBytes * height);
        // Writes the most significant byte first, so 0x1234 becomes 0x12, 0x34. Alpha comes from
        // the 16-bit plane when the image has one; otherwise the 8-bit alpha is widened with To16.
        auto put = [](uint8_t*& dst, uint16_t v) {
            *dst++ = static_cast<uint8_t>(v >> 8);
            *dst++ = static_cast<uint8_t>(v);
        };
        for (int y = 0; y < height; ++y) {
            const uint16_t* src = image.Row16(y);
            uint8_t* dst = buffer.data() + rowBytes * y;
            rows[y] = dst;
            for (int x = 0; x < width; ++x) {
                for (int c = 0; c < colour; ++c) put(dst, *src++);
                if (alpha) {
                    put(dst,
                        image.HasAlpha16() ? image.AlphaRow16(y)[x] : To16(image.AlphaRow(y)[x]));
                }
            }
        }
    } else if (!image.HasAlpha()) {
        // 8-bit rows without alpha are used in place; the const_cast is needed only because
        // libpng's row pointer type is not const.
        for (int y = 0; y < height; ++y) rows[y] = const_cast<uint8_t*>(image.Row(y));
    } else {
        // 8-bit rows with alpha are interleaved into the buffer, with each pixel's alpha after its
        // colour samples.
        const int colour = image.Channels();
        const size_t rowBytes = static_cast<size_t>(width) * (colour + 1);
        buffer.resize(rowBytes * height);
        for (int y = 0; y < height; ++y) {
            const uint8_t* src = image.Row(y);
            const uint8_t* a = image.AlphaRow(y);
            uint8_t* dst = buffer.data() + rowBytes * y;
            rows[y] = dst;
            for (int x = 0; x < width; ++x) {
                for (int c = 0; c < colour; ++c) *dst++ = *src++;
                *dst++ = a[x];
            }
        }
    }
    png_write_image(png, rows.data());
    // Finishes the file by writing the chunks after the image and then IEND.
    png_write_end(png, info);
    return true;
}

}  // namespace

namespace {

// Limits each side to kMaxImageSide inside libpng and keeps libpng's default CRC handling. A false
// from ReadPng is reported through Corrupt with libpng's text.
Image DecodeWithLibpng(std::string_view bytes, const std::string& name) {
    PngState state;
    state.input = bytes;
    png_structp png =
        png_create_read_struct(PNG_LIBPNG_VER_STRING, &state, OnPngError, OnPngWarning);
    if (!png) Corrupt(name, "out of memory");
    png_infop info = png_create_info_struct(png);
    png_set_user_limits(png, kMaxImageSide, kMaxImageSide);
    png_set_crc_action(png, PNG_CRC_DEFAULT, PNG_CRC_DEFAULT);
    Image image;
    std::vector<uint8_t> buffer;
    std::vector<png_bytep> rows;
    bool ok = false;
    // An exception thrown inside ReadPng, for example by CheckDimensions or by the image
    // allocation, still frees libpng's structures before it travels on.
    try {
        ok = ReadPng(png, info, state, image, buffer, rows, name);
    } catch (...) {
        png_destroy_read_struct(&png, &info, nullptr);
        throw;
    }
    png_destroy_read_struct(&png, &info, nullptr);
    if (!ok) Corrupt(name, state.message);
    return image;
}

}  // namespace

namespace {

// Deflate turns at most 258 bytes into one length code and one distance code of a bit each.
constexpr uint64_t kMostInflatedPerByte = 1032;

// Refuses, before anything is allocated, a file whose compressed picture data is too short to
// inflate to the rows its header declares: a 142-byte file declaring 16384 x 16384 would
// otherwise take the whole picture's memory before its data runs out.
void RequireEnoughImageData(std::string_view bytes, const std::string& name) {
    // Too short, or no IHDR first: the readers report what is wrong.
    if (bytes.size() < 33 || bytes.compare(12, 4, "IHDR") != 0) return;
    const uint64_t width = png::BigEndian32(bytes.data() + 16);
    const uint64_t height = png::BigEndian32(bytes.data() + 20);
    const unsigned depth = static_cast<uint8_t>(bytes[24]),
                   colourType = static_cast<uint8_t>(bytes[25]);
    // Samples a pixel by colour type: 0 grey, 2 RGB, 3 palette index, 4 grey and alpha, 6 RGBA.
    // Types 1 and 5 give 0 bits, and types above 6 count one sample.
    const unsigned samples[7] = {1, 0, 3, 1, 2, 0, 4};
    const uint64_t bitsPerPixel = uint64_t{depth} * (colourType <= 6 ? samples[colourType] : 1);
    // Interlaced pictures take a little more; the plain row layout is the least.
    const uint64_t raw = height * (1 + (width * bitsPerPixel + 7) / 8);
    uint64_t compressed = 0;
    // Sums the data of every IDAT chunk. A chunk cut off by the end of the file counts only the
    // bytes present, and the walk stops when fewer than 8 bytes remain for a chunk header.
    for (size_t pos = 8; pos + 8 <= bytes.size();) {
        const uint64_t length = png::BigEndian32(bytes.data() + pos);
        if (bytes.compare(pos + 4, 4, "IDAT") == 0) {
            compressed += std::min<uint64_t>(length, bytes.size() - pos - 8);
        }
        pos += 12 + length;
    }
    // For example, 16384 x 16384 RGBA 8-bit has 32 bits a pixel, so raw = 16384 * 65537 =
    // 1,073,758,208 bytes, and at least 1,040,464 compressed bytes are needed.
    if (compressed * kMostInflatedPerByte < raw) Corrupt(name, kTruncatedPicture);
}

}  // namespace

// The writer hints and kept chunks are read from the original bytes whichever reader decoded the
// picture.
Image DecodePng(std::string_view bytes, const std::string& name) {
    RequireEnoughImageData(bytes, name);
    Image image;
    // The fast reader needs the whole inflated picture in a second buffer: during a run that
    // buffer is reused from picture to picture, but for a single load its fresh pages cost
    // more than libdeflate saves.
    if (!RunBuffers::Active() || !FastDecodePng(bytes, image)) {
        image = DecodeWithLibpng(bytes, name);
    }
    // The length of one stored row for the hints: for example, 100 RGB 8-bit pixels give 300
    // bytes, and at 1 bit a sample the packed (width + 7) / 8 bytes is used.
    const size_t rowBytes = static_cast<size_t>(image.Width()) * image.Params().samplesPerPixel;
    ReadWriterHints(bytes,
                    image.Params().bitsPerSample == 1
                        ? (image.Width() + 7) / 8
                        : rowBytes * (image.Params().bitsPerSample / 8),
                    image.Params().pngInterlaced, image.Params());
    image.Params().pngChunks = KeptChunks(bytes);
    return image;
}

// Uses the fast encoder when the settings fit; an empty result from it falls through to libpng.
std::string EncodePng(const Image& image, const ImageParams& s, const std::string& name) {
    if (FastEncodeFits(image, s)) {
        std::string fast = FastEncodePng(image, s);
        if (!fast.empty()) return fast;
    }
    const bool deep = s.bitsPerSample == 16;
    PngLayout layout;
    const bool grey = image.Kind() == PixelKind::Grey8;
    if (deep) layout.depth = 16;
    // 1-bit output is only for grey without alpha; 16-bit settings give depth 16 for every other
    // layout.
    if (grey && s.bitsPerSample == 1 && !image.HasAlpha()) {
        layout.colourType = PNG_COLOR_TYPE_GRAY;
        layout.depth = 1;
    } else if (grey) {
        layout.colourType = image.HasAlpha() ? PNG_COLOR_TYPE_GRAY_ALPHA : PNG_COLOR_TYPE_GRAY;
    } else {
        layout.colourType = image.HasAlpha() ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB;
        if (s.indexed && !image.HasAlpha() && !deep) {
            // A palette picture stays one while its colours fit; more colours than a palette
            // holds are written as full colour rather than reduced.
            IndexedImage indexed = Quantise(image, 256, -1, /*exactOnly=*/true);
            // An empty palette means the colours could not be indexed exactly, so the picture
            // stays full colour.
            if (!indexed.palette.empty()) {
                layout.colourType = PNG_COLOR_TYPE_PALETTE;
                layout.indexed = std::move(indexed);
            }
        }
    }

    std::string out;
    PngState state;
    state.output = &out;
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, &state, OnPngError, OnPngWarning);
    if (!png) WriteFailed(name, "out of memory");
    png_infop info = png_create_info_struct(png);
    // Palette entries are read as 0xRRGGBB, so 0x336699 becomes red 0x33, green 0x66 and blue
    // 0x99.
    for (uint32_t c : layout.indexed.palette) {
        layout.colours.push_back({static_cast<png_byte>(c >> 16), static_cast<png_byte>(c >> 8),
                                  static_cast<png_byte>(c)});
    }
    std::vector<uint8_t> buffer;
    std::vector<png_bytep> rows;
    const bool ok = WritePng(png, info, state, image, s, layout, buffer, rows);
    // The structures are freed before any failure is reported, and the message is kept in state.
    png_destroy_write_struct(&png, &info);
    if (!ok) WriteFailed(name, state.message);
    // The ancillary chunks carried over from the loaded file are spliced into libpng's output.
    return WithKeptChunks(std::move(out), s);
}

}  // namespace tavrik::codec
