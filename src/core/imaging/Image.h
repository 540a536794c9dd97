#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tavrik {

// The thirteen file formats the image operations read and write, in the order of the format
// list; Unknown for anything else.
enum class ImageFormat { Jpg, Gif, Png, Bmp, Tif, Tga, Pcx, Pxm, Ppm, Pgm, Pbm, Jp2, J2k, Unknown };

// Writer settings a format takes from the caller (bit flags of FormatInfo::settings).
enum FormatSetting : unsigned {
    kSetNone = 0,
    kSetProgressive = 1u << 0,   // JPEG progressive
    kSetSmoothing = 1u << 1,     // JPEG smoothing factor 0..100
    kSetQuality = 1u << 2,       // JPEG quality 1..100
    kSetTransparent = 1u << 3,   // GIF transparency flag and colour
    kSetInterlaced = 1u << 4,    // GIF or PNG interlace
    kSetRowFilter = 1u << 5,     // PNG row filter
    kSetDeflateLevel = 1u << 6,  // PNG deflate level 0..9
    kSetRle = 1u << 7,           // PCX (and TGA) run-length encoding
    kSetRate = 1u << 8,          // JPEG 2000 compression rate
    kSetProgression = 1u << 9,   // JPEG 2000 progression order
};

// One row of the format table.
struct FormatInfo {
    ImageFormat id;
    const char* code;       // "JPG", written to the FORMAT key
    const char* listText;   // "JPEG Bitmap (JPG)"
    const char* extension;  // ".jpg": "." + the code in lower case
    unsigned settings;      // FormatSetting flags the writer takes
};

// The thirteen formats, in list order (index == static_cast<int>(ImageFormat)).
std::span<const FormatInfo> ImageFormats();

// The table row of a format; nullptr for Unknown.
const FormatInfo* FindFormat(ImageFormat format);

// The format of a FORMAT code ("JPG"), compared exactly; Unknown when there is none.
ImageFormat FormatFromCode(std::string_view code);

// The writer a file extension selects, case-insensitive, with or without the dot (".jpeg",
// ".jpe", ".tiff", ".pnm" and ".jpc" included); Unknown when there is none.
ImageFormat FormatFromExtension(std::string_view extension);

// How the pixels of an Image are laid out in memory: 8-bit grey, or 8-bit R,G,B triples.
// One-bit images are Grey8 holding only 0 and 255, with bitsPerSample 1 in the parameters.
enum class PixelKind { Grey8, Rgb8 };

// The PNG row filter choices of the writer (FILTER key values 0, 1, 2); Adaptive lets the
// encoder try every filter per row.
enum class PngFilter { None = 0, Sub = 1, Paeth = 2, Adaptive = 3 };

// A JPEG marker segment kept from the load (APP1..APP15 and COM: EXIF, ICC, XMP, comments)
// and written back on every save of a JPEG.
struct JpegMarker {
    uint8_t marker = 0;  // 0xE1..0xEF or 0xFE
    std::string data;    // the payload after the two length bytes
};

// An ancillary PNG chunk kept from the load.
struct PngChunk {
    std::string type;         // four letters, "gAMA"
    std::string data;         // the chunk's data, without length, type and CRC
    bool afterImage = false;  // stored after the image data in the file
};

// A descriptive TIFF field kept from the load: its tag and its bytes (the text of an ASCII
// field without the final zero, the bytes of an XMP or IPTC block).
struct TiffField {
    uint32_t tag = 0;
    std::string data;
};

// The file parameters a load leaves and a save without other settings uses again.
struct ImageParams {
    ImageFormat format = ImageFormat::Unknown;  // format the image was loaded from
    int bitsPerSample = 8;    // 1, 8 or 16 (16 only with the 16-bit samples of the Image)
    int samplesPerPixel = 3;  // 1 grey, 3 colour, 4 colour with alpha
    bool indexed = false;     // stored with a palette (GIF, PNG, BMP, PCX...)
    int frameCount = 1;  // pictures in the file (GIF frames, TIFF pages); only the first is loaded
    double dpiX = 0;     // resolution in dots per inch; 0 unknown
    double dpiY = 0;

    // JPEG
    int jpegQuality = 0;  // estimated from the quantisation tables; 0 unknown (writer uses 90)
    bool jpegProgressive = false;
    int jpegSmoothing = 0;     // 0..100
    int jpegSubsampling = -1;  // TurboJPEG TJSAMP_* of the load; -1 unknown
    std::vector<JpegMarker> jpegMarkers;

    // PNG
    bool pngInterlaced = false;
    PngFilter pngFilter = PngFilter::None;  // None: fast and usually small enough for photos
    int pngDeflateLevel = -1;               // 0..9; -1 unknown (writer uses 6)

    // GIF
    bool gifTransparent = false;
    uint32_t gifTransparentColor = 0xFFFFFF;  // 0xRRGGBB
    bool gifInterlaced = false;

    // The ICC colour profile of the file (PNG iCCP, TIFF tag 34675, JPEG APP2), empty when it
    // has none; written by every writer whose format can hold one.
    std::string iccProfile;

    // PNG chunks that describe the picture without depending on how its pixels are stored
    // (gAMA, cHRM, sRGB, sBIT, text, EXIF and unknown safe-to-copy chunks), written back as read.
    std::vector<PngChunk> pngChunks;

    // TIFF compression tag value (1 none, 5 LZW, 7 JPEG, 8 deflate, 32773 PackBits, 4 G4 ...)
    int tiffCompression = 1;
    // Descriptive TIFF fields (text tags, XMP, IPTC), written back on a TIFF rewrite.
    std::vector<TiffField> tiffFields;

    // BMP written with the OS/2 (core) header instead of the Windows one
    bool bmpOs2 = false;

    // TGA and PCX run-length encoding
    bool tgaRle = false;
    bool pcxRle = true;

    // JPEG 2000: compression rate (1 = no compression, smaller is stronger) and progression
    double jp2Rate = 1.0;
    int jp2Progression = 0;  // 0 LRCP (rate scalable), 1 RLCP (resolution scalable)
};

// A decoded picture: rows of unpacked 8-bit samples, an optional 8-bit alpha plane, and the
// parameters of the file it was loaded from. Pictures from files of more than 8 bits a sample
// also carry their samples at 16 bits (see Row16). Copyable; moves are cheap.
class Image {
public:
    Image() = default;
    // A picture of the given size and kind, pixels zeroed (alpha, when asked for, opaque).
    Image(int width, int height, PixelKind kind, bool withAlpha = false);
    // Gives its planes back to the run's buffers (RunBuffers), for the next picture.
    ~Image();
    Image(const Image&) = default;
    Image(Image&&) noexcept = default;
    Image& operator=(const Image&) = default;
    Image& operator=(Image&&) noexcept = default;

    int Width() const { return width_; }
    int Height() const { return height_; }
    PixelKind Kind() const { return kind_; }
    // Samples per pixel in memory: 1 for Grey8, 3 for Rgb8.
    int Channels() const { return kind_ == PixelKind::Rgb8 ? 3 : 1; }
    // Bytes from one row to the next (Width() * Channels(), no padding).
    size_t Stride() const { return static_cast<size_t>(width_) * Channels(); }
    bool Empty() const { return width_ == 0 || height_ == 0; }

    // Row access; y must lie in [0, Height()).
    uint8_t* Row(int y) { return pixels_.data() + static_cast<size_t>(y) * Stride(); }
    const uint8_t* Row(int y) const { return pixels_.data() + static_cast<size_t>(y) * Stride(); }
    // All rows, top to bottom.
    uint8_t* Data() { return pixels_.data(); }
    const uint8_t* Data() const { return pixels_.data(); }
    std::vector<uint8_t>& Pixels() { return pixels_; }
    const std::vector<uint8_t>& Pixels() const { return pixels_; }

    // The alpha plane (one byte a pixel, 255 opaque), empty when the image has none.
    bool HasAlpha() const { return !alpha_.empty(); }
    uint8_t* AlphaRow(int y) { return alpha_.data() + static_cast<size_t>(y) * width_; }
    const uint8_t* AlphaRow(int y) const { return alpha_.data() + static_cast<size_t>(y) * width_; }
    std::vector<uint8_t>& Alpha() { return alpha_; }
    const std::vector<uint8_t>& Alpha() const { return alpha_; }
    // Adds an alpha plane filled with `value` (kept when there is one already).
    void AddAlpha(uint8_t value = 255);
    void RemoveAlpha() {
        alpha_.clear();
        alpha_.shrink_to_fit();
        alpha16_.clear();
        alpha16_.shrink_to_fit();
    }

    // Converts the pixels to the given kind (grey from colour by luma; colour from grey by copy).
    void ConvertTo(PixelKind kind);

    // 16-bit samples (0..65535) kept beside the 8-bit rows, in the same layout, for pictures
    // loaded from files of more than 8 bits a sample. The 8-bit rows stay the picture every
    // operation works on; the codecs and the exact transforms keep both in step, so that a
    // rewrite of a 16-bit file stays 16 bits. An operation that changes only the 8-bit rows
    // leaves the 16-bit samples behind: Samples16Current() then says so and writers use the
    // 8-bit rows.
    bool HasSamples16() const { return !samples16_.empty(); }
    uint16_t* Row16(int y) { return samples16_.data() + static_cast<size_t>(y) * Stride(); }
    const uint16_t* Row16(int y) const {
        return samples16_.data() + static_cast<size_t>(y) * Stride();
    }
    std::vector<uint16_t>& Samples16() { return samples16_; }
    const std::vector<uint16_t>& Samples16() const { return samples16_; }
    // The 16-bit alpha plane; present only with the 16-bit samples and an alpha plane.
    bool HasAlpha16() const { return !alpha16_.empty(); }
    uint16_t* AlphaRow16(int y) { return alpha16_.data() + static_cast<size_t>(y) * width_; }
    const uint16_t* AlphaRow16(int y) const {
        return alpha16_.data() + static_cast<size_t>(y) * width_;
    }
    std::vector<uint16_t>& Alpha16() { return alpha16_; }
    const std::vector<uint16_t>& Alpha16() const { return alpha16_; }
    // Makes the 16-bit store (and its alpha plane when there is alpha) from the 8-bit rows.
    void AddSamples16();
    void DropSamples16();
    // Sets the 8-bit rows (and alpha) from the 16-bit samples.
    void Update8From16();
    // True when there are 16-bit samples and the 8-bit rows are still exactly their reduction.
    bool Samples16Current() const;

    // True when the file parameters say one bit a sample (a Grey8 image of 0 and 255 only).
    bool IsBilevel() const { return params_.bitsPerSample == 1; }

    ImageParams& Params() { return params_; }
    const ImageParams& Params() const { return params_; }

private:
    int width_ = 0;
    int height_ = 0;
    PixelKind kind_ = PixelKind::Rgb8;
    std::vector<uint8_t> pixels_;
    std::vector<uint8_t> alpha_;
    std::vector<uint16_t> samples16_;
    std::vector<uint16_t> alpha16_;
    ImageParams params_;
};

// A 16-bit sample to 8 bits, rounded to the nearest (65535 / 255 = 257 steps apart).
inline uint8_t To8(uint16_t v) {
    return static_cast<uint8_t>((v * 255u + 32767u) / 65535u);
}
// An 8-bit sample to 16 bits, exactly (255 becomes 65535).
inline uint16_t To16(uint8_t v) {
    return static_cast<uint16_t>(v * 257u);
}

// Largest width or height any loader accepts; larger headers are refused as corrupt.
inline constexpr int kMaxImageSide = 65535;
// Largest pixel count any loader accepts (about 1 GB of RGB).
inline constexpr int64_t kMaxImagePixels = int64_t{1} << 28;

}  // namespace tavrik
