#include "imaging/Image.h"

#include "imaging/CodecSupport.h"

#include <malloc.h>
#include <sys/mman.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <mutex>

namespace tavrik {

namespace {

constexpr unsigned kJpgSettings = kSetProgressive | kSetSmoothing | kSetQuality;
constexpr unsigned kGifSettings = kSetTransparent | kSetInterlaced;
constexpr unsigned kPngSettings = kSetInterlaced | kSetRowFilter | kSetDeflateLevel;

constexpr std::array<FormatInfo, 13> kFormats = {{
    {ImageFormat::Jpg, "JPG", "JPEG Bitmap (JPG)", ".jpg", kJpgSettings},
    {ImageFormat::Gif, "GIF", "Compuserve GIF (GIF)", ".gif", kGifSettings},
    {ImageFormat::Png, "PNG", "Portable Network Graphics (PNG)", ".png", kPngSettings},
    {ImageFormat::Bmp, "BMP", "Windows Bitmap (BMP)", ".bmp", kSetNone},
    {ImageFormat::Tif, "TIF", "TIFF Bitmap (TIF)", ".tif", kSetNone},
    {ImageFormat::Tga, "TGA", "Targa Bitmap (TGA)", ".tga", kSetRle},
    {ImageFormat::Pcx, "PCX", "PaintBrush (PCX)", ".pcx", kSetRle},
    {ImageFormat::Pxm, "PXM", "Portable PixMap (PXM)", ".pxm", kSetNone},
    {ImageFormat::Ppm, "PPM", "Portable PixMap (PPM)", ".ppm", kSetNone},
    {ImageFormat::Pgm, "PGM", "Portable GreyMap (PGM)", ".pgm", kSetNone},
    {ImageFormat::Pbm, "PBM", "Portable Bitmap (PBM)", ".pbm", kSetNone},
    {ImageFormat::Jp2, "JP2", "JPEG2000 (JP2)", ".jp2", kSetRate | kSetProgression},
    {ImageFormat::J2k, "J2K", "JPEG2000 Code Stream (J2K)", ".j2k", kSetNone},
}};

// Extensions beyond the table's own that select a writer.
struct ExtraExtension {
    const char* extension;
    ImageFormat format;
};
constexpr std::array<ExtraExtension, 8> kExtraExtensions = {{
    {"jpeg", ImageFormat::Jpg},
    {"jpe", ImageFormat::Jpg},
    {"jfif", ImageFormat::Jpg},
    {"tiff", ImageFormat::Tif},
    {"pnm", ImageFormat::Pxm},
    {"jpc", ImageFormat::J2k},
    {"j2c", ImageFormat::J2k},
    {"dib", ImageFormat::Bmp},
}};

bool EqualNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

// Picture buffers (and the codecs' own work areas) are tens of megabytes, and a fresh page
// costs a fault each, which is slow on virtual machines. So big blocks come from the heap and
// stay there after release, letting the next picture of a batch reuse them, and the heap
// starts with a stretch marked for huge pages, so that first use takes one fault per 2 MB.
void codec::TuneAllocatorOnce() {
    static std::once_flag once;
    std::call_once(once, [] {
        constexpr size_t kMegabyte = size_t{1} << 20;
        mallopt(M_MMAP_THRESHOLD, static_cast<int>(512 * kMegabyte));
        mallopt(M_TRIM_THRESHOLD, static_cast<int>(1024 * kMegabyte));
        // Reserve address space only: the block is never touched, so nothing becomes
        // resident until pictures use it.
        constexpr size_t kReserve = 384 * kMegabyte;
        if (void* block = std::malloc(kReserve)) {
            const auto start = reinterpret_cast<uintptr_t>(block);
            const uintptr_t first = (start + 2 * kMegabyte - 1) & ~(2 * kMegabyte - 1);
            const uintptr_t last = (start + kReserve) & ~(2 * kMegabyte - 1);
            if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
            std::free(block);
        }
    });
}

namespace {

void AllocateFilled(std::vector<uint8_t>& buffer, size_t size, uint8_t value) {
    constexpr size_t kHuge = size_t{2} << 20;
    if (size >= 4 * kHuge && buffer.capacity() < size) {
        codec::TuneAllocatorOnce();
        std::vector<uint8_t>().swap(buffer);
        buffer.reserve(size);
        const auto start = reinterpret_cast<uintptr_t>(buffer.data());
        const uintptr_t first = (start + kHuge - 1) & ~(kHuge - 1);
        const uintptr_t last = (start + size) & ~(kHuge - 1);
        if (last > first) {
            madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
        }
    }
    buffer.assign(size, value);
}

}  // namespace

std::span<const FormatInfo> ImageFormats() {
    return kFormats;
}

const FormatInfo* FindFormat(ImageFormat format) {
    auto index = static_cast<size_t>(format);
    return index < kFormats.size() ? &kFormats[index] : nullptr;
}

ImageFormat FormatFromCode(std::string_view code) {
    for (const FormatInfo& info : kFormats) {
        if (code == info.code) return info.id;
    }
    return ImageFormat::Unknown;
}

ImageFormat FormatFromExtension(std::string_view extension) {
    if (!extension.empty() && extension.front() == '.') extension.remove_prefix(1);
    for (const FormatInfo& info : kFormats) {
        if (EqualNoCase(extension, info.extension + 1)) return info.id;
    }
    for (const ExtraExtension& extra : kExtraExtensions) {
        if (EqualNoCase(extension, extra.extension)) return extra.format;
    }
    return ImageFormat::Unknown;
}

Image::Image(int width, int height, PixelKind kind, bool withAlpha)
    : width_(std::max(width, 0)), height_(std::max(height, 0)), kind_(kind) {
    AllocateFilled(pixels_, Stride() * height_, 0);
    if (withAlpha) AllocateFilled(alpha_, static_cast<size_t>(width_) * height_, 255);
    params_.samplesPerPixel = Channels() + (withAlpha ? 1 : 0);
}

void Image::AddAlpha(uint8_t value) {
    if (alpha_.empty()) AllocateFilled(alpha_, static_cast<size_t>(width_) * height_, value);
}

void Image::ConvertTo(PixelKind kind) {
    if (kind == kind_) return;
    const size_t count = static_cast<size_t>(width_) * height_;
    std::vector<uint8_t> converted;
    if (kind == PixelKind::Grey8) {
        converted.resize(count);
        const uint8_t* src = pixels_.data();
        // Rec. 601 luma in fixed point, as most image libraries make grey from colour.
        for (size_t i = 0; i < count; ++i, src += 3) {
            converted[i] = static_cast<uint8_t>(
                (src[0] * 19595u + src[1] * 38470u + src[2] * 7471u + 32768u) >> 16);
        }
        params_.samplesPerPixel = HasAlpha() ? 2 : 1;
    } else {
        converted.resize(count * 3);
        uint8_t* dst = converted.data();
        for (size_t i = 0; i < count; ++i, dst += 3) dst[0] = dst[1] = dst[2] = pixels_[i];
        params_.samplesPerPixel = HasAlpha() ? 4 : 3;
        params_.bitsPerSample = 8;
    }
    pixels_ = std::move(converted);
    kind_ = kind;
}

}  // namespace tavrik
