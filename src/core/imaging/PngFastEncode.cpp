#include "imaging/PngFastEncode.h"

#include <libdeflate.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "imaging/PngChunks.h"
#include "imaging/PngFilters.h"
#include "imaging/PngRunBuffer.h"

namespace tavrik::codec::png {

namespace {

constexpr uint8_t kColourGrey = 0, kColourRgb = 2, kColourGreyAlpha = 4, kColourRgbAlpha = 6;
constexpr size_t kImageChunk = size_t{1} << 20;

struct CompressorDeleter {
    void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
};

// The image's rows as PNG stores them: samples of a pixel side by side, alpha last. Pictures
// without alpha are handed out as they are; with alpha, each row is put together in one of two
// buffers, so the row above stays readable.
class RowSource {
public:
    explicit RowSource(const Image& image)
        : image_(image),
          rowBytes_(static_cast<size_t>(image.Width()) *
                    (image.Channels() + (image.HasAlpha() ? 1 : 0))) {
        if (image.HasAlpha()) {
            joined_[0].resize(rowBytes_);
            joined_[1].resize(rowBytes_);
        }
    }
    size_t RowBytes() const { return rowBytes_; }
    size_t PixelBytes() const { return rowBytes_ / static_cast<size_t>(image_.Width()); }

    const uint8_t* Row(int y) {
        if (!image_.HasAlpha()) return image_.Row(y);
        uint8_t* out = joined_[y & 1].data();
        const uint8_t* colour = image_.Row(y);
        const uint8_t* alpha = image_.AlphaRow(y);
        const int width = image_.Width();
        if (image_.Channels() == 1) {
            for (int x = 0; x < width; ++x, out += 2) {
                out[0] = colour[x];
                out[1] = alpha[x];
            }
        } else {
            for (int x = 0; x < width; ++x, out += 4, colour += 3) {
                out[0] = colour[0];
                out[1] = colour[1];
                out[2] = colour[2];
                out[3] = alpha[x];
            }
        }
        return joined_[y & 1].data();
    }

private:
    const Image& image_;
    size_t rowBytes_;
    std::vector<uint8_t> joined_[2];
};

// Fills `out` with the filter byte and the filtered bytes of every row.
void FilterRows(const Image& image, PngFilter setting, uint8_t* out) {
    RowSource rows(image);
    const size_t rowBytes = rows.RowBytes(), bpp = rows.PixelBytes();
    const FilterChoice allowed = FilterChoice::For(static_cast<uint32_t>(image.Width()),
                                                   static_cast<uint32_t>(image.Height()));
    const RowFilter fixed = setting == PngFilter::Sub     ? kFilterSub
                            : setting == PngFilter::Paeth ? kFilterPaeth
                                                          : kFilterNone;
    const std::vector<uint8_t> zeros(rowBytes, 0);
    const uint8_t* up = zeros.data();
    for (int y = 0; y < image.Height(); ++y, out += rowBytes + 1) {
        const uint8_t* row = rows.Row(y);
        const RowFilter filter =
            setting == PngFilter::Adaptive ? ChooseFilter(row, up, rowBytes, bpp, allowed) : fixed;
        out[0] = filter;
        FilterRow(filter, row, up, rowBytes, bpp, out + 1);
        up = row;
    }
}

std::string HeaderData(const Image& image) {
    std::string ihdr;
    PutBigEndian32(ihdr, static_cast<uint32_t>(image.Width()));
    PutBigEndian32(ihdr, static_cast<uint32_t>(image.Height()));
    const bool grey = image.Channels() == 1;
    ihdr += static_cast<char>(8);
    ihdr += static_cast<char>(image.HasAlpha() ? (grey ? kColourGreyAlpha : kColourRgbAlpha)
                                               : (grey ? kColourGrey : kColourRgb));
    ihdr.append(3, '\0');  // deflate, filter method 0, not interlaced
    return ihdr;
}

}  // namespace

bool FastEncodeFits(const Image& image, const ImageParams& s) {
    return s.bitsPerSample != 16 && !s.pngInterlaced && s.pngDeflateLevel != 0 && !s.indexed &&
           !(image.Kind() == PixelKind::Grey8 && s.bitsPerSample == 1 && !image.HasAlpha());
}

std::string FastEncodePng(const Image& image, const ImageParams& s) {
    const size_t rowBytes =
        static_cast<size_t>(image.Width()) * (image.Channels() + (image.HasAlpha() ? 1 : 0));
    const size_t filteredSize = (rowBytes + 1) * static_cast<size_t>(image.Height());
    PngRunBuffer filtered(filteredSize);
    FilterRows(image, s.pngFilter, filtered.Data());

    std::unique_ptr<libdeflate_compressor, CompressorDeleter> compressor(
        libdeflate_alloc_compressor(s.pngDeflateLevel >= 1 ? s.pngDeflateLevel : 6));
    if (!compressor) return {};
    const size_t bound = libdeflate_zlib_compress_bound(compressor.get(), filteredSize);

    const ExtraChunks extra = ExtraChunksFor(s);
    std::string out("\x89PNG\r\n\x1A\n", 8);
    PutChunk(out, "IHDR", HeaderData(image));
    out += extra.colour;
    if (s.dpiX > 0 && s.dpiY > 0) {
        std::string phys;
        PutBigEndian32(phys, static_cast<uint32_t>(s.dpiX / 0.0254 + 0.5));
        PutBigEndian32(phys, static_cast<uint32_t>(s.dpiY / 0.0254 + 0.5));
        phys += static_cast<char>(1);  // per metre
        PutChunk(out, "pHYs", phys);
    }
    out += extra.beforeImage;

    // The data is deflated into a buffer of the run and copied once into a string of the
    // file's exact size: a string sized for the worst case (the whole picture and more) is too
    // large for the heap to keep during the run, so its pages would be faulted in afresh for
    // every photo, which costs more than the copy. The copy cuts it into IDAT chunks of at most
    // 1 MB, as most writers do.
    PngRunBuffer packed(bound);
    const size_t size = libdeflate_zlib_compress(compressor.get(), filtered.Data(), filteredSize,
                                                 packed.Data(), bound);
    if (size == 0) return {};
    const size_t chunks = (size + kImageChunk - 1) / kImageChunk;
    out.reserve(out.size() + 12 * chunks + size + extra.afterImage.size() + 12);
    for (size_t at = 0; at < size; at += kImageChunk) {
        const size_t length = std::min(kImageChunk, size - at);
        PutBigEndian32(out, static_cast<uint32_t>(length));
        const size_t typeAt = out.size();
        out.append("IDAT", 4);
        out.append(reinterpret_cast<const char*>(packed.Data()) + at, length);
        PutBigEndian32(out, libdeflate_crc32(0, out.data() + typeAt, 4 + length));
    }
    out += extra.afterImage;
    PutChunk(out, "IEND", {});
    return out;
}

}  // namespace tavrik::codec::png
