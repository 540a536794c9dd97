/*
 * Keeps the table of the thirteen formats with lookups by enum, code and extension, and implements
 * the storage side of Image. Pixel and alpha planes are taken from the run's buffers when an image
 * is built and given back when it is destroyed. The 8-bit rows are the primary picture, and the
 * 16-bit samples are an optional companion. AddSamples16 and Update8From16 copy between the two,
 * and Samples16Current checks whether they still agree. ConvertTo uses that check to decide
 * whether to convert the 16-bit samples along with the rows or to drop them.
 */
#include "imaging/Image.h"

#include "base/RunBuffers.h"
#include "imaging/CodecSupport.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <cstdlib>

namespace tavrik {

namespace {

// Each format's flags list the writer settings its row in kFormats advertises.
constexpr unsigned kJpgSettings = kSetProgressive | kSetSmoothing | kSetQuality;
constexpr unsigned kGifSettings = kSetTransparent | kSetInterlaced;
constexpr unsigned kPngSettings = kSetInterlaced | kSetRowFilter | kSetDeflateLevel;

// The row order must match the ImageFormat enum, because FindFormat indexes this array by the
// enum's value.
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

// Compares letters case-blind for ASCII. The unsigned char casts keep tolower defined for bytes
// above 127.
bool EqualNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

namespace {

// Picture planes come from the run's buffers: the next picture of a batch reuses them, and
// they are freed when the run ends.
void AllocateFilled(std::vector<uint8_t>& buffer, size_t size, uint8_t value) {
    // A run buffer is taken only when the vector is too small, so a reused plane keeps its
    // capacity. assign then sets every byte, whichever way the storage came.
    if (buffer.capacity() < size) TakeRunBuffer(buffer, size);
    buffer.assign(size, value);
}

}  // namespace

std::span<const FormatInfo> ImageFormats() {
    return kFormats;
}

const FormatInfo* FindFormat(ImageFormat format) {
    auto index = static_cast<size_t>(format);
    // Unknown's value is 13, one past the last row, so it yields nullptr.
    return index < kFormats.size() ? &kFormats[index] : nullptr;
}

ImageFormat FormatFromCode(std::string_view code) {
    for (const FormatInfo& info : kFormats) {
        // The match is case-sensitive, so "jpg" gives Unknown here even though FormatFromExtension
        // accepts it.
        if (code == info.code) return info.id;
    }
    return ImageFormat::Unknown;
}

ImageFormat FormatFromExtension(std::string_view extension) {
    if (!extension.empty() && extension.front() == '.') extension.remove_prefix(1);
    for (const FormatInfo& info : kFormats) {
        // The + 1 skips the table's leading dot. For example, ".TIFF" becomes "TIFF", misses every
        // table row and is then found among the extras as Tif.
        if (EqualNoCase(extension, info.extension + 1)) return info.id;
    }
    for (const ExtraExtension& extra : kExtraExtensions) {
        if (EqualNoCase(extension, extra.extension)) return extra.format;
    }
    return ImageFormat::Unknown;
}

Image::~Image() {
    // Only the 8-bit planes go back to the run's buffers. The 16-bit vectors are freed normally.
    ReturnRunBuffer(pixels_);
    ReturnRunBuffer(alpha_);
}

Image::Image(int width, int height, PixelKind kind, bool withAlpha)
    : width_(std::max(width, 0)), height_(std::max(height, 0)), kind_(kind) {
    AllocateFilled(pixels_, Stride() * height_, 0);
    if (withAlpha) AllocateFilled(alpha_, static_cast<size_t>(width_) * height_, 255);
    // The count includes alpha, so Rgb8 with alpha gives 4 and Grey8 with alpha gives 2.
    params_.samplesPerPixel = Channels() + (withAlpha ? 1 : 0);
}

void Image::AddAlpha(uint8_t value) {
    // An existing 8-bit alpha plane keeps its values. A 16-bit plane is made only when 16-bit
    // samples exist, filled with To16(value), so 128 becomes 32896.
    if (alpha_.empty()) AllocateFilled(alpha_, static_cast<size_t>(width_) * height_, value);
    if (HasSamples16() && alpha16_.empty()) alpha16_.assign(alpha_.size(), To16(value));
}

void Image::AddSamples16() {
    // Each 8-bit sample is widened exactly, so Samples16Current is true right after this call.
    samples16_.resize(pixels_.size());
    for (size_t i = 0; i < pixels_.size(); ++i) samples16_[i] = To16(pixels_[i]);
    alpha16_.resize(alpha_.size());
    for (size_t i = 0; i < alpha_.size(); ++i) alpha16_[i] = To16(alpha_[i]);
}

void Image::DropSamples16() {
    // Swapping with empty vectors releases the memory, where clear alone would keep the capacity.
    std::vector<uint16_t>().swap(samples16_);
    std::vector<uint16_t>().swap(alpha16_);
}

void Image::Update8From16() {
    // Does nothing when the 16-bit store no longer matches the 8-bit layout. Alpha is updated only
    // when the two alpha sizes agree.
    if (samples16_.size() != pixels_.size()) return;
    for (size_t i = 0; i < pixels_.size(); ++i) pixels_[i] = To8(samples16_[i]);
    if (alpha16_.size() == alpha_.size()) {
        for (size_t i = 0; i < alpha_.size(); ++i) alpha_[i] = To8(alpha16_[i]);
    }
}

bool Image::Samples16Current() const {
    // For example, a sample of 65535 matches a pixel of 255. If the pixel has since been edited to
    // 254, this returns false and writers fall back to the 8-bit rows.
    if (samples16_.empty() || samples16_.size() != pixels_.size()) return false;
    for (size_t i = 0; i < pixels_.size(); ++i) {
        if (pixels_[i] != To8(samples16_[i])) return false;
    }
    if (alpha16_.empty()) return true;
    if (alpha16_.size() != alpha_.size()) return false;
    for (size_t i = 0; i < alpha_.size(); ++i) {
        if (alpha_[i] != To8(alpha16_[i])) return false;
    }
    return true;
}

void Image::ConvertTo(PixelKind kind) {
    if (kind == kind_) return;
    const size_t count = static_cast<size_t>(width_) * height_;
    // Only when the 16-bit samples still match is the conversion done at full depth; otherwise
    // they are discarded.
    if (Samples16Current()) {
        // Convert the 16-bit samples and derive the 8-bit rows from them, so both stay in step.
        std::vector<uint16_t> deep(kind == PixelKind::Grey8 ? count : count * 3);
        for (size_t i = 0; i < count; ++i) {
            if (kind == PixelKind::Grey8) {
                const uint16_t* p = &samples16_[i * 3];
                // These are the same weights as the 8-bit branch and they sum to 65536, so white
                // stays white: (65535 × 65536 + 32768) >> 16 = 65535.
                deep[i] = static_cast<uint16_t>((p[0] * uint64_t{19595} + p[1] * uint64_t{38470} +
                                                 p[2] * uint64_t{7471} + 32768u) >>
                                                16);
            } else {
                deep[i * 3] = deep[i * 3 + 1] = deep[i * 3 + 2] = samples16_[i];
            }
        }
        samples16_ = std::move(deep);
        pixels_.resize(samples16_.size());
        kind_ = kind;
        // The 8-bit rows are resized and then wholly recomputed from the new 16-bit samples. The
        // alpha planes are unchanged by the conversion.
        params_.samplesPerPixel = Channels() + (HasAlpha() ? 1 : 0);
        Update8From16();
        return;
    }
    // Converting only the 8-bit rows would leave the 16-bit samples in the old layout, so they are
    // dropped first.
    DropSamples16();
    std::vector<uint8_t> converted;
    if (kind == PixelKind::Grey8) {
        converted.resize(count);
        const uint8_t* src = pixels_.data();
        // Rec. 601 luma in fixed point, as most image libraries make grey from colour.
        for (size_t i = 0; i < count; ++i, src += 3) {
            // For pure red (255, 0, 0): (255 × 19595 + 32768) >> 16 = 5029493 >> 16 = 76.
            converted[i] = static_cast<uint8_t>(
                (src[0] * 19595u + src[1] * 38470u + src[2] * 7471u + 32768u) >> 16);
        }
        params_.samplesPerPixel = HasAlpha() ? 2 : 1;
    } else {
        converted.resize(count * 3);
        uint8_t* dst = converted.data();
        for (size_t i = 0; i < count; ++i, dst += 3) dst[0] = dst[1] = dst[2] = pixels_[i];
        params_.samplesPerPixel = HasAlpha() ? 4 : 3;
        // Colour made from a one-bit grey image is no longer bilevel, so bitsPerSample is reset to
        // 8.
        params_.bitsPerSample = 8;
    }
    pixels_ = std::move(converted);
    kind_ = kind;
}

}  // namespace tavrik
