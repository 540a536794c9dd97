/*
 * Routes images between bytes and the per-format codecs. Loading reads a file's bytes, recognises
 * the format by its leading signature rather than its extension, claims room in the picture budget
 * and hands the bytes to one decoder. Saving merges the image's own parameters with the caller's
 * overrides, checks the pixel buffers against the image size and dispatches to one encoder. The
 * file also holds the error helpers and dimension check the decoders share, and builds the short
 * text that describes a format's settings. SaveImage encodes the whole file in memory before it
 * writes to the target.
 */
#include "imaging/Codecs.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "base/Errors.h"
#include "imaging/CodecSupport.h"
#include "imaging/PictureLimits.h"
#include "platform/SafeFile.h"

namespace tavrik {

namespace codec {

// Both helpers are declared [[noreturn]] and rely on Fail throwing, so a decoder or encoder can
// call them at any depth to abandon the whole load or save.
void Corrupt(const std::string& name, std::string_view reason) {
    Fail("Cannot read image %s: %s", {name, reason});
}

void WriteFailed(const std::string& name, std::string_view reason) {
    Fail("Cannot write image %s: %s", {name, reason});
}

void CheckDimensions(int64_t width, int64_t height, const std::string& name) {
    // Zero or negative sides are refused first, so the size checks below only ever see positive
    // values.
    if (width <= 0 || height <= 0) Corrupt(name, "the image has no pixels");
    // The header was checked before decoding began; this catches what that reading missed
    // (the working set counted at its smallest, one byte a pixel).
    RequirePictureFits({width, height, 1}, name);
    // Short-circuiting means width * height is only computed once both sides are within
    // kMaxImageSide, and it is computed in int64_t.
    if (width > kMaxImageSide || height > kMaxImageSide || width * height > kMaxImagePixels) {
        Corrupt(name, "the image is too large");
    }
}

// Starts from the parameters the load left on the image and overlays each SaveParams field that is
// set. Numeric settings are clamped to their writer's range: for example, quality 0 becomes 1,
// quality 150 becomes 100 and deflateLevel 12 becomes 9.
ImageParams ResolveSettings(const Image& image, const SaveParams& params) {
    ImageParams s = image.Params();
    if (params.progressive) s.jpegProgressive = *params.progressive;
    if (params.smoothing) s.jpegSmoothing = std::clamp(*params.smoothing, 0, 100);
    if (params.quality) s.jpegQuality = std::clamp(*params.quality, 1, 100);
    if (params.transparent) s.gifTransparent = *params.transparent;
    // Only the low 24 bits are kept, so a value with a high byte set still reduces to 0xRRGGBB.
    if (params.transparentColor) s.gifTransparentColor = *params.transparentColor & 0xFFFFFF;
    // One flag drives both writers here, as rle does for TGA and PCX below.
    if (params.interlaced) s.gifInterlaced = s.pngInterlaced = *params.interlaced;
    if (params.pngFilter) s.pngFilter = *params.pngFilter;
    if (params.deflateLevel) s.pngDeflateLevel = std::clamp(*params.deflateLevel, 0, 9);
    if (params.rle) s.tgaRle = s.pcxRle = *params.rle;
    if (params.rate) s.jp2Rate = *params.rate;
    // Any progression other than 1 falls back to 0; for example, 2 gives 0 (LRCP).
    if (params.progression) s.jp2Progression = *params.progression == 1 ? 1 : 0;
    if (params.tiffCompression) s.tiffCompression = *params.tiffCompression;
    if (params.os2Bitmap) s.bmpOs2 = *params.os2Bitmap;
    // What the pixels hold wins over the parameters of the load: a picture turned to colour
    // by an edit is written in colour, and only grey pixels can go out as one bit.
    s.samplesPerPixel = image.Channels() + (image.HasAlpha() ? 1 : 0);
    // 16 bits only while the 16-bit samples still are the picture.
    if (s.bitsPerSample == 16 && image.Samples16Current()) return s;
    // A 16-bit image whose 16-bit samples are no longer current, or any Rgb8 image, is written at
    // 8 bits. Only a grey image that is already set to 1 bit keeps 1. For example, an Rgb8 image
    // loaded from a 1-bit file goes out at 8.
    if (image.Kind() == PixelKind::Rgb8 || s.bitsPerSample != 1) s.bitsPerSample = 8;
    return s;
}

// Only Grey8 images qualify. A grey image with no samples counts as two-level, because the loop
// finds nothing to refuse.
bool IsTwoLevel(const Image& image) {
    if (image.Kind() != PixelKind::Grey8) return false;
    for (uint8_t v : image.Pixels()) {
        if (v != 0 && v != 255) return false;
    }
    return true;
}

}  // namespace codec

namespace {

using namespace codec;

bool StartsWith(std::string_view bytes, std::string_view magic) {
    return bytes.size() >= magic.size() && bytes.substr(0, magic.size()) == magic;
}

// Targa files carry no signature: accept a header whose fields all hold legal values.
bool LooksLikeTga(std::string_view b) {
    // 18 bytes is the fixed Targa header. The bytes read below are its colour-map type, image
    // type, little-endian width and height, and depth.
    if (b.size() < 18) return false;
    auto u = [&](size_t i) { return static_cast<uint8_t>(b[i]); };
    const unsigned mapType = u(1), type = u(2), depth = u(16);
    const unsigned width = u(12) | (u(13) << 8), height = u(14) | (u(15) << 8);
    if (mapType > 1 || width == 0 || height == 0) return false;
    // Types 1 and 9 (colour-mapped, plain and RLE) also need a colour map; 2 and 10 are true
    // colour; 3 and 11 are grey. Any other type, such as 0, is refused, which keeps most unrelated
    // bytes from passing.
    switch (type) {
        case 1:
        case 9:
            return mapType == 1 && (depth == 8 || depth == 16);
        case 2:
        case 10:
            return depth == 15 || depth == 16 || depth == 24 || depth == 32;
        case 3:
        case 11:
            return depth == 8 || depth == 16;
        default:
            return false;
    }
}

// Formats with a real signature are tested first. PCX (four plausible header bytes) and TGA (field
// values only) come last, so they decide only for bytes that no signature has claimed.
ImageFormat SniffBytes(std::string_view b) {
    if (StartsWith(b, "\xFF\xD8\xFF")) return ImageFormat::Jpg;
    if (StartsWith(b, "\x89PNG\r\n\x1A\n")) return ImageFormat::Png;
    if (StartsWith(b, "GIF87a") || StartsWith(b, "GIF89a")) return ImageFormat::Gif;
    if (StartsWith(b, "BM")) return ImageFormat::Bmp;
    // Classic TIFF (42) and BigTIFF (43), either byte order.
    if (StartsWith(b, std::string_view("II*\0", 4)) ||
        StartsWith(b, std::string_view("MM\0*", 4)) ||
        StartsWith(b, std::string_view("II+\0", 4)) ||
        StartsWith(b, std::string_view("MM\0+", 4))) {
        return ImageFormat::Tif;
    }
    if (StartsWith(b, std::string_view("\0\0\0\x0CjP  \r\n\x87\n", 12))) return ImageFormat::Jp2;
    if (StartsWith(b, "\xFF\x4F\xFF\x51")) return ImageFormat::J2k;
    // Matches "P1" to "P6" followed by whitespace or a comment, e.g. "P6\n"; any other digit is
    // not recognised.
    if (b.size() >= 3 && b[0] == 'P' && b[1] >= '1' && b[1] <= '6' &&
        (b[2] == ' ' || b[2] == '\t' || b[2] == '\r' || b[2] == '\n' || b[2] == '#')) {
        return ImageFormat::Pxm;
    }
    // 128 bytes is the PCX header size. The checks are the 0x0A marker, version 0 to 5, encoding 0
    // or 1, and 1, 2, 4 or 8 bits per plane.
    if (b.size() >= 128 && b[0] == 0x0A && static_cast<uint8_t>(b[1]) <= 5 &&
        static_cast<uint8_t>(b[2]) <= 1 && (b[3] == 1 || b[3] == 2 || b[3] == 4 || b[3] == 8)) {
        return ImageFormat::Pcx;
    }
    if (LooksLikeTga(b)) return ImageFormat::Tga;
    return ImageFormat::Unknown;
}

std::string ExtensionOf(const std::string& path) {
    // The dot must come after the last slash, so "dir.v2/file" has no extension. The result keeps
    // the dot and takes only the last part, e.g. "a.tar.gz" gives ".gz".
    size_t slash = path.find_last_of('/');
    size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    return path.substr(dot);
}

}  // namespace

// Starts from the table's list text and adds at most one kind detail (1 bit beats palette, palette
// beats grey). It then adds "alpha" for two or four samples, followed by the format's own
// settings. For example, a progressive JPEG at quality 90 gives its list text plus ", quality 90,
// progressive".
std::string DescribeImageFormat(const ImageParams& p) {
    const FormatInfo* info = FindFormat(p.format);
    if (!info) return {};
    std::string text =
        p.format == ImageFormat::Bmp && p.bmpOs2 ? "OS/2 Bitmap (BMP)" : info->listText;
    auto add = [&text](const std::string& detail) { text += ", " + detail; };
    if (p.bitsPerSample == 1) {
        add("1 bit");
    } else if (p.indexed) {
        add("palette");
    } else if (p.samplesPerPixel <= 2) {
        add("grey");
    }
    if (p.samplesPerPixel == 2 || p.samplesPerPixel == 4) add("alpha");
    switch (p.format) {
        case ImageFormat::Jpg:
            if (p.jpegQuality > 0) add("quality " + std::to_string(p.jpegQuality));
            if (p.jpegProgressive) add("progressive");
            break;
        case ImageFormat::Png:
            if (p.pngInterlaced) add("interlaced");
            break;
        case ImageFormat::Gif:
            if (p.gifTransparent) add("transparent");
            if (p.gifInterlaced) add("interlaced");
            break;
        case ImageFormat::Tif:
            switch (p.tiffCompression) {
                case 1:
                    add("uncompressed");
                    break;
                case 2:
                    add("CCITT RLE");
                    break;
                case 3:
                    add("CCITT Group 3");
                    break;
                case 4:
                    add("CCITT Group 4");
                    break;
                case 5:
                    add("LZW");
                    break;
                case 6:
                case 7:
                    add("JPEG");
                    break;
                case 8:
                case 32946:
                    add("Deflate");
                    break;
                case 32773:
                    add("PackBits");
                    break;
                default:
                    add("compression " + std::to_string(p.tiffCompression));
            }
            break;
        case ImageFormat::Tga:
            if (p.tgaRle) add("RLE");
            break;
        case ImageFormat::Pcx:
            add(p.pcxRle ? "RLE" : "uncompressed");
            break;
        case ImageFormat::Jp2:
        case ImageFormat::J2k:
            // A rate of 1 or more is described as lossless. Lower rates print with three
            // significant digits, e.g. 0.125 gives "rate 0.125".
            if (p.jp2Rate >= 1) {
                add("lossless");
            } else {
                char rate[32];
                std::snprintf(rate, sizeof rate, "rate %.3g", p.jp2Rate);
                add(rate);
            }
            break;
        default:
            break;
    }
    return text;
}

ImageFormat SniffImageFormat(const std::string& path) {
    // Reads at most 128 bytes, enough for the longest check (the PCX header). A file that cannot
    // be opened, or that is empty or unreadable, gives Unknown rather than an error.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return ImageFormat::Unknown;
    char head[128];
    ssize_t n = ::pread(fd, head, sizeof head, 0);
    ::close(fd);
    return n > 0 ? SniffBytes(std::string_view(head, static_cast<size_t>(n)))
                 : ImageFormat::Unknown;
}

Image DecodeImage(const std::string& bytes, const std::string& name, const LoadOptions& options) {
    // Tested before anything else, so no decoder and no budget claim ever sees zero bytes.
    if (bytes.empty()) Corrupt(name, "the file is empty");
    // Refused, or room taken from the run's budget, before any buffer is allocated.
    ClaimPictureRoom(bytes, name);
    Image image;
    switch (SniffBytes(bytes)) {
        case ImageFormat::Jpg:
            image = DecodeJpeg(bytes, name, options);
            break;
        case ImageFormat::Png:
            image = DecodePng(bytes, name);
            break;
        case ImageFormat::Gif:
            image = DecodeGif(bytes, name);
            break;
        case ImageFormat::Bmp:
            image = DecodeBmp(bytes, name);
            break;
        case ImageFormat::Tif:
            image = DecodeTiff(bytes, name);
            break;
        case ImageFormat::Jp2:
        case ImageFormat::J2k:
            image = DecodeJpeg2000(bytes, name);
            break;
        case ImageFormat::Pxm:
            image = DecodePnm(bytes, name);
            break;
        case ImageFormat::Pcx:
            image = DecodePcx(bytes, name);
            break;
        case ImageFormat::Tga:
            image = DecodeTga(bytes, name);
            break;
        default:
            Corrupt(name, "not an image of a known format");
    }
    // A decoder that returns without pixels is still reported as a failed read.
    if (image.Empty()) Corrupt(name, "the image has no pixels");
    return image;
}

Image LoadImage(const std::string& path, const LoadOptions& options) {
    return DecodeImage(ReadFileBytes(path), path, options);
}

std::string EncodeImage(const Image& image, ImageFormat format, const SaveParams& params) {
    // With no file name to hand, errors name the format by its table code, or "image" when the
    // format is not in the table.
    return EncodeImageNamed(image, format, params,
                            FindFormat(format) ? FindFormat(format)->code : "image");
}

std::string codec::EncodeImageNamed(const Image& image, ImageFormat format,
                                    const SaveParams& params, const std::string& name) {
    if (image.Empty()) WriteFailed(name, "the image has no pixels");
    // The size is computed in size_t. Both buffers must match it before any writer runs: for
    // example, a 4x3 image with three channels needs 36 samples, and with alpha also 12 alpha
    // bytes.
    const size_t pixels = static_cast<size_t>(image.Width()) * image.Height();
    if (image.Pixels().size() != pixels * image.Channels() ||
        (image.HasAlpha() && image.Alpha().size() != pixels)) {
        WriteFailed(name, "the pixel buffer does not match the image size");
    }
    const ImageParams s = ResolveSettings(image, params);
    switch (format) {
        case ImageFormat::Jpg:
            return EncodeJpeg(image, s, name);
        case ImageFormat::Png:
            return EncodePng(image, s, name);
        case ImageFormat::Gif:
            return EncodeGif(image, s, name);
        case ImageFormat::Bmp:
            return EncodeBmp(image, s, name);
        case ImageFormat::Tif:
            return EncodeTiff(image, s, name);
        case ImageFormat::Tga:
            return EncodeTga(image, s, name);
        case ImageFormat::Pcx:
            return EncodePcx(image, s, name);
        case ImageFormat::Pxm:
        case ImageFormat::Ppm:
        case ImageFormat::Pgm:
        case ImageFormat::Pbm:
            return EncodePnm(image, format, s, name);
        case ImageFormat::Jp2:
            return EncodeJpeg2000(image, false, s, name);
        case ImageFormat::J2k:
            return EncodeJpeg2000(image, true, s, name);
        default:
            // WriteFailed never returns, so control cannot fall off the end of this non-void
            // function.
            WriteFailed(name, "unknown image file extension");
    }
}

void RequireSinglePicture(const Image& image, const std::string& path) {
    // A frameCount of 0 or 1 passes; only a count above one is refused.
    if (image.Params().frameCount > 1) {
        Fail(
            "Cannot rewrite image %s: it holds %d pictures and only single pictures can be "
            "rewritten",
            {path, std::to_string(image.Params().frameCount)});
    }
}

std::string EncodeImageFile(const Image& image, const std::string& path, const SaveParams& params) {
    ImageFormat format = params.format;
    // An explicit params.format beats the extension. For example, "out.jpg" saved with format Png
    // gets PNG bytes; the extension is consulted only when the format is Unknown.
    if (format == ImageFormat::Unknown) format = FormatFromExtension(ExtensionOf(path));
    if (format == ImageFormat::Unknown) WriteFailed(path, "unknown image file extension");
    return EncodeImageNamed(image, format, params, path);
}

void SaveImage(const Image& image, const std::string& path, const SaveParams& params) {
    // Encode fully before touching the target, so a failing encoder leaves it as it was.
    WriteFileSafely(path, EncodeImageFile(image, path, params));
}

}  // namespace tavrik
