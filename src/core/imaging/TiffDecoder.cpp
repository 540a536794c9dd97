// TIFF reading on libtiff, through a memory stream. Samples are read as stored (strips or
// tiles, one plane or several) and turned into grey or RGB here, so that every depth and
// sample format keeps its precision; only the rarer colour models go through libtiff's
// 8-bit RGBA reader.
#include <tiffio.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "imaging/CodecSupport.h"
#include "imaging/LabColour.h"
#include "imaging/TiffIo.h"
#include "imaging/Transforms.h"

namespace tavrik::codec {

namespace {

// How the file stores its samples.
struct TiffLayout {
    uint32_t width = 0, height = 0;
    uint16_t bps = 1, spp = 1, photometric = PHOTOMETRIC_MINISBLACK, compression = 1;
    uint16_t planar = PLANARCONFIG_CONTIG, sampleFormat = SAMPLEFORMAT_UINT;
    uint16_t orientation = ORIENTATION_TOPLEFT, inkSet = INKSET_CMYK;
    uint16_t extraCount = 0;
    const uint16_t* extra = nullptr;
    bool tiled = false;
};

[[noreturn]] void ReadFailed(const TiffStream& stream, const std::string& name) {
    Corrupt(name, stream.message.empty() ? "corrupt file" : stream.message);
}

TiffLayout ReadLayout(TIFF* tif) {
    TiffLayout l;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &l.width);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &l.height);
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &l.bps);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &l.spp);
    TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &l.compression);
    TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &l.planar);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLEFORMAT, &l.sampleFormat);
    TIFFGetFieldDefaulted(tif, TIFFTAG_ORIENTATION, &l.orientation);
    TIFFGetFieldDefaulted(tif, TIFFTAG_INKSET, &l.inkSet);
    uint16_t* extra = nullptr;
    TIFFGetFieldDefaulted(tif, TIFFTAG_EXTRASAMPLES, &l.extraCount, &extra);
    l.extra = extra;
    if (!TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &l.photometric)) {
        l.photometric = l.spp >= 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK;
    }
    l.tiled = TIFFIsTiled(tif) != 0;
    return l;
}

// The colour samples a pixel of the photometric interpretation has; 0 when the sample
// reader does not handle it.
int ColourSamples(const TiffLayout& l) {
    switch (l.photometric) {
        case PHOTOMETRIC_MINISBLACK:
        case PHOTOMETRIC_MINISWHITE:
        case PHOTOMETRIC_PALETTE:
            return 1;
        case PHOTOMETRIC_RGB:
        case PHOTOMETRIC_CIELAB:
        case PHOTOMETRIC_ICCLAB:
            return 3;
        case PHOTOMETRIC_SEPARATED:
            return l.inkSet == INKSET_CMYK ? 4 : 0;
        default:
            return 0;
    }
}

bool SampleReaderHandles(const TiffLayout& l) {
    const int colour = ColourSamples(l);
    // More than a handful of extra samples is no picture of ours.
    if (colour == 0 || l.spp < colour || l.spp > colour + 4) return false;
    if (l.compression == COMPRESSION_OJPEG) return false;
    switch (l.sampleFormat) {
        case SAMPLEFORMAT_UINT:
        case SAMPLEFORMAT_INT:
            if (l.bps < 1 || l.bps > 32) return false;
            break;
        case SAMPLEFORMAT_IEEEFP:
            if (l.bps != 16 && l.bps != 32 && l.bps != 64) return false;
            break;
        default:
            return false;
    }
    if (l.photometric == PHOTOMETRIC_PALETTE && l.bps > 16) return false;
    return true;
}

// Reads every row of every plane as stored (bit-packed, machine byte order), row after row
// and plane after plane.
std::vector<uint8_t> ReadRawRows(TIFF* tif, const TiffLayout& l, size_t rowBytes, int planes,
                                 int bitsPerPixel, const TiffStream& stream,
                                 const std::string& name) {
    const size_t planeBytes = rowBytes * l.height;
    if (planeBytes * planes > static_cast<uint64_t>(kMaxImagePixels) * 8) {
        Corrupt(name, "the image is too large");
    }
    std::vector<uint8_t> raw(planeBytes * planes);
    if (!l.tiled) {
        if (static_cast<uint64_t>(TIFFScanlineSize64(tif)) != rowBytes) {
            Corrupt(name, "bad row size");
        }
        for (int p = 0; p < planes; ++p) {
            for (uint32_t y = 0; y < l.height; ++y) {
                uint8_t* row = raw.data() + p * planeBytes + y * rowBytes;
                if (TIFFReadScanline(tif, row, y, static_cast<uint16_t>(p)) < 0) {
                    ReadFailed(stream, name);
                }
            }
        }
        return raw;
    }
    uint32_t tileWidth = 0, tileHeight = 0;
    TIFFGetField(tif, TIFFTAG_TILEWIDTH, &tileWidth);
    TIFFGetField(tif, TIFFTAG_TILELENGTH, &tileHeight);
    const size_t tileRowBytes = static_cast<size_t>(TIFFTileRowSize64(tif));
    const uint64_t tileSize = TIFFTileSize64(tif);
    if (tileWidth == 0 || tileHeight == 0 || tileSize == 0 || tileSize > (uint64_t{1} << 31) ||
        tileRowBytes * tileHeight > tileSize) {
        Corrupt(name, "bad tile size");
    }
    // Tiles start at multiples of 16 pixels, so their rows start on whole bytes.
    std::vector<uint8_t> tile(static_cast<size_t>(tileSize));
    for (int p = 0; p < planes; ++p) {
        for (uint32_t ty = 0; ty < l.height; ty += tileHeight) {
            for (uint32_t tx = 0; tx < l.width; tx += tileWidth) {
                if (TIFFReadTile(tif, tile.data(), tx, ty, 0, static_cast<uint16_t>(p)) < 0) {
                    ReadFailed(stream, name);
                }
                const size_t start = static_cast<size_t>(tx) * bitsPerPixel / 8;
                const size_t bytes = std::min(tileRowBytes, rowBytes - start);
                for (uint32_t y = ty; y < std::min(l.height, ty + tileHeight); ++y) {
                    std::memcpy(raw.data() + p * planeBytes + y * rowBytes + start,
                                tile.data() + (y - ty) * tileRowBytes, bytes);
                }
            }
        }
    }
    return raw;
}

// Sample `index` of a packed row as an unsigned number of `bits` bits (1..32), in the
// machine's byte order for whole-byte sizes as libtiff hands them over.
uint32_t RawSample(const uint8_t* row, size_t index, int bits) {
    switch (bits) {
        case 8:
            return row[index];
        case 16: {
            uint16_t v;
            std::memcpy(&v, row + index * 2, 2);
            return v;
        }
        case 32: {
            uint32_t v;
            std::memcpy(&v, row + index * 4, 4);
            return v;
        }
        default: {
            // Bit-packed, most significant bit first.
            uint64_t bit = static_cast<uint64_t>(index) * bits;
            uint32_t v = 0;
            for (int i = 0; i < bits; ++i, ++bit) {
                v = (v << 1) | ((row[bit >> 3] >> (7 - (bit & 7))) & 1);
            }
            return v;
        }
    }
}

double HalfToDouble(uint16_t h) {
    const int exponent = (h >> 10) & 31, mantissa = h & 1023;
    const double sign = (h & 0x8000) ? -1 : 1;
    if (exponent == 0) return sign * std::ldexp(mantissa, -24);
    if (exponent == 31) return mantissa ? 0 : sign * INFINITY;
    return sign * std::ldexp(mantissa + 1024, exponent - 25);
}

// A sample scaled to 0..1 as other readers show it: unsigned from 0 to the largest value,
// signed from the smallest to the largest, floating point clamped to 0..1.
double Normalised(const uint8_t* row, size_t index, const TiffLayout& l) {
    if (l.sampleFormat == SAMPLEFORMAT_IEEEFP) {
        double v;
        if (l.bps == 64) {
            std::memcpy(&v, row + index * 8, 8);
        } else if (l.bps == 32) {
            float f;
            std::memcpy(&f, row + index * 4, 4);
            v = f;
        } else {
            v = HalfToDouble(static_cast<uint16_t>(RawSample(row, index, 16)));
        }
        return std::isnan(v) ? 0 : std::clamp(v, 0.0, 1.0);
    }
    const double max = std::ldexp(1.0, l.bps) - 1;
    uint32_t v = RawSample(row, index, l.bps);
    if (l.sampleFormat == SAMPLEFORMAT_INT) {
        // Two's complement moved up by half the range: the smallest value is black.
        v ^= uint32_t{1} << (l.bps - 1);
    }
    return v / max;
}

uint16_t Scaled16(double v) {
    return static_cast<uint16_t>(std::lround(std::clamp(v, 0.0, 1.0) * 65535));
}

// 32-bit integers to 16 bits truncate, as other readers do.
uint16_t Wide32To16(uint32_t v) {
    return static_cast<uint16_t>(uint64_t{v} * 65535 / 0xFFFFFFFFu);
}

// The colour map as 16-bit R, G, B entries. Some writers store 8-bit values in it: when no
// entry exceeds 255 they are taken as such.
std::vector<uint16_t> ColourMap(TIFF* tif, int bps, const std::string& name) {
    uint16_t *r = nullptr, *g = nullptr, *b = nullptr;
    if (!TIFFGetField(tif, TIFFTAG_COLORMAP, &r, &g, &b) || !r || !g || !b) {
        Corrupt(name, "palette image without a colour map");
    }
    const size_t entries = size_t{1} << bps;
    bool eightBit = true;
    for (size_t i = 0; i < entries; ++i)
        eightBit = eightBit && r[i] < 256 && g[i] < 256 && b[i] < 256;
    std::vector<uint16_t> map(entries * 3);
    for (size_t i = 0; i < entries; ++i) {
        const uint16_t c[3] = {r[i], g[i], b[i]};
        for (int k = 0; k < 3; ++k)
            map[i * 3 + k] = eightBit ? static_cast<uint16_t>(c[k] * 257) : c[k];
    }
    return map;
}

// The a* or b* of a CIELab sample: signed for CIELab, offset by 128 for ICCLab; 16-bit
// samples hold 1/256 units.
double LabChroma(uint32_t v, const TiffLayout& l) {
    if (l.photometric == PHOTOMETRIC_ICCLAB) return (l.bps == 8 ? v : v / 256.0) - 128;
    return l.bps == 8 ? static_cast<int8_t>(v) : static_cast<int16_t>(v) / 256.0;
}

// Grey of up to 8 bits without alpha (bilevel documents among them), straight to 8 bits.
Image ReadSmallGrey(const std::vector<uint8_t>& raw, size_t rowBytes, const TiffLayout& l) {
    Image image(static_cast<int>(l.width), static_cast<int>(l.height), PixelKind::Grey8);
    const uint32_t max = (1u << l.bps) - 1;
    const bool inverted = l.photometric == PHOTOMETRIC_MINISWHITE;
    for (uint32_t y = 0; y < l.height; ++y) {
        const uint8_t* row = raw.data() + y * rowBytes;
        uint8_t* out = image.Row(static_cast<int>(y));
        for (uint32_t x = 0; x < l.width; ++x) {
            const uint32_t v = (RawSample(row, x, l.bps) * 255 + max / 2) / max;
            out[x] = static_cast<uint8_t>(inverted ? 255 - v : v);
        }
    }
    image.Params().bitsPerSample = l.bps == 1 ? 1 : 8;
    return image;
}

// Palette indices without alpha, straight to 8-bit colour.
Image ReadPalette(const std::vector<uint8_t>& raw, size_t rowBytes,
                  const std::vector<uint16_t>& map, const TiffLayout& l) {
    std::vector<uint8_t> colours(map.size());
    for (size_t i = 0; i < map.size(); ++i) colours[i] = To8(map[i]);
    Image image(static_cast<int>(l.width), static_cast<int>(l.height), PixelKind::Rgb8);
    for (uint32_t y = 0; y < l.height; ++y) {
        const uint8_t* row = raw.data() + y * rowBytes;
        uint8_t* out = image.Row(static_cast<int>(y));
        for (uint32_t x = 0; x < l.width; ++x, out += 3) {
            std::memcpy(out, &colours[RawSample(row, x, l.bps) * 3], 3);
        }
    }
    return image;
}

// Reads the picture through the sample reader into 16-bit samples (8-bit rows derived).
Image ReadSamples(TIFF* tif, const TiffLayout& l, const TiffStream& stream,
                  const std::string& name) {
    const int colourSamples = ColourSamples(l);
    const bool grey = colourSamples == 1 && l.photometric != PHOTOMETRIC_PALETTE;
    const bool alpha = l.spp > colourSamples;
    const bool associated =
        alpha && l.extraCount > 0 && l.extra && l.extra[0] == EXTRASAMPLE_ASSOCALPHA;
    const bool separate = l.planar == PLANARCONFIG_SEPARATE && l.spp > 1;
    const int planes = separate ? l.spp : 1;
    const int perRow = separate ? 1 : l.spp;
    const size_t rowBytes = (static_cast<uint64_t>(l.width) * perRow * l.bps + 7) / 8;
    const std::vector<uint8_t> raw =
        ReadRawRows(tif, l, rowBytes, planes, perRow * l.bps, stream, name);
    const size_t planeBytes = rowBytes * l.height;
    if (grey && !alpha && l.bps <= 8 && l.sampleFormat == SAMPLEFORMAT_UINT) {
        return ReadSmallGrey(raw, rowBytes, l);
    }
    const bool lab = l.photometric == PHOTOMETRIC_CIELAB || l.photometric == PHOTOMETRIC_ICCLAB;
    if (lab && ((l.bps != 8 && l.bps != 16) || l.sampleFormat == SAMPLEFORMAT_IEEEFP)) {
        Corrupt(name, "CIELab samples of this size are not supported");
    }
    std::vector<uint16_t> map;
    if (l.photometric == PHOTOMETRIC_PALETTE) map = ColourMap(tif, l.bps, name);
    if (l.photometric == PHOTOMETRIC_PALETTE && !alpha && l.sampleFormat == SAMPLEFORMAT_UINT) {
        return ReadPalette(raw, rowBytes, map, l);
    }

    Image image(static_cast<int>(l.width), static_cast<int>(l.height),
                grey ? PixelKind::Grey8 : PixelKind::Rgb8, alpha);
    image.AddSamples16();
    const bool plain16 =
        l.bps == 16 && l.sampleFormat == SAMPLEFORMAT_UINT && !separate && !associated &&
        (l.photometric == PHOTOMETRIC_RGB || l.photometric == PHOTOMETRIC_MINISBLACK);
    if (plain16) {
        // Unsigned 16-bit grey or RGB side by side: the samples as they are.
        for (uint32_t y = 0; y < l.height; ++y) {
            const auto* src = reinterpret_cast<const uint16_t*>(raw.data() + y * rowBytes);
            uint16_t* out = image.Row16(static_cast<int>(y));
            uint16_t* outAlpha = alpha ? image.AlphaRow16(static_cast<int>(y)) : nullptr;
            for (uint32_t x = 0; x < l.width; ++x, src += l.spp) {
                for (int k = 0; k < colourSamples; ++k) *out++ = src[k];
                if (outAlpha) outAlpha[x] = src[colourSamples];
            }
        }
        image.Update8From16();
        image.Params().bitsPerSample = 16;
        return image;
    }
    std::vector<double> s(l.spp);
    for (uint32_t y = 0; y < l.height; ++y) {
        uint16_t* out = image.Row16(static_cast<int>(y));
        uint16_t* outAlpha = alpha ? image.AlphaRow16(static_cast<int>(y)) : nullptr;
        for (uint32_t x = 0; x < l.width; ++x) {
            // The pixel's samples, each from its plane.
            for (int c = 0; c < l.spp; ++c) {
                const uint8_t* row = raw.data() + (separate ? c * planeBytes : 0) + y * rowBytes;
                const size_t index = separate ? x : static_cast<size_t>(x) * l.spp + c;
                if (l.photometric == PHOTOMETRIC_PALETTE && c == 0) {
                    s[0] = RawSample(row, index, l.bps);
                } else if (l.bps == 32 && l.sampleFormat == SAMPLEFORMAT_UINT) {
                    s[c] = Wide32To16(RawSample(row, index, 32)) / 65535.0;
                } else if (lab) {
                    // L* is unsigned whatever the sample format says; a* and b* have their own
                    // encoding.
                    const uint32_t v = RawSample(row, index, l.bps);
                    s[c] = c == 0 ? v / (std::ldexp(1.0, l.bps) - 1) : LabChroma(v, l);
                } else {
                    s[c] = Normalised(row, index, l);
                }
            }
            double rgb[3];
            switch (l.photometric) {
                case PHOTOMETRIC_PALETTE: {
                    const size_t i = static_cast<size_t>(s[0]) * 3;
                    for (int k = 0; k < 3; ++k) rgb[k] = map[i + k] / 65535.0;
                    break;
                }
                case PHOTOMETRIC_MINISWHITE:
                    rgb[0] = 1 - s[0];
                    break;
                case PHOTOMETRIC_SEPARATED:
                    for (int k = 0; k < 3; ++k) rgb[k] = (1 - s[k]) * (1 - s[3]);
                    break;
                case PHOTOMETRIC_CIELAB:
                case PHOTOMETRIC_ICCLAB:
                    LabToRgb(s[0] * 100, s[1], s[2], rgb);
                    break;
                default:
                    for (int k = 0; k < colourSamples; ++k) rgb[k] = s[k];
            }
            const int colours = grey ? 1 : 3;
            const double a = alpha ? s[colourSamples] : 1;
            for (int k = 0; k < colours; ++k) {
                // Premultiplied colour is divided by its alpha (fully transparent stays 0).
                *out++ = Scaled16(associated && a > 0 ? rgb[k] / a : rgb[k]);
            }
            if (outAlpha) outAlpha[x] = Scaled16(a);
        }
    }
    image.Update8From16();
    ImageParams& params = image.Params();
    params.bitsPerSample = l.bps > 8 && l.photometric != PHOTOMETRIC_PALETTE ? 16
                           : grey && l.bps == 1 && !alpha                    ? 1
                                                                             : 8;
    if (params.bitsPerSample != 16) image.DropSamples16();
    return image;
}

// Plain 8-bit grey or RGB strips with at most unassociated alpha: copied as stored.
bool IsPlain8Bit(const TiffLayout& l) {
    const int colour = ColourSamples(l);
    return l.bps == 8 && l.sampleFormat == SAMPLEFORMAT_UINT && !l.tiled &&
           (l.planar == PLANARCONFIG_CONTIG || l.spp == 1) &&
           (l.photometric == PHOTOMETRIC_RGB || l.photometric == PHOTOMETRIC_MINISBLACK) &&
           (l.spp == colour ||
            (l.spp == colour + 1 && l.extraCount == 1 && l.extra[0] != EXTRASAMPLE_ASSOCALPHA));
}

Image ReadPlain8Bit(TIFF* tif, const TiffLayout& l, const TiffStream& stream,
                    const std::string& name) {
    const int colour = ColourSamples(l);
    const bool alpha = l.spp > colour;
    Image image(static_cast<int>(l.width), static_cast<int>(l.height),
                colour == 1 ? PixelKind::Grey8 : PixelKind::Rgb8, alpha);
    std::vector<uint8_t> row(static_cast<size_t>(TIFFScanlineSize64(tif)));
    if (row.size() < static_cast<size_t>(l.width) * l.spp) Corrupt(name, "bad row size");
    for (uint32_t y = 0; y < l.height; ++y) {
        if (TIFFReadScanline(tif, row.data(), y, 0) < 0) ReadFailed(stream, name);
        uint8_t* dst = image.Row(static_cast<int>(y));
        if (!alpha) {
            std::memcpy(dst, row.data(), image.Stride());
            continue;
        }
        uint8_t* a = image.AlphaRow(static_cast<int>(y));
        const uint8_t* src = row.data();
        for (uint32_t x = 0; x < l.width; ++x) {
            for (int c = 0; c < colour; ++c) *dst++ = *src++;
            a[x] = *src++;
        }
    }
    return image;
}

// Everything else (YCbCr, old-style JPEG, LogLuv...) through libtiff's 8-bit RGBA reader,
// which hands back associated alpha. Rows come as stored; the caller orients them.
Image ReadThroughRgba(TIFF* tif, const TiffLayout& l, const TiffStream& stream,
                      const std::string& name) {
    const bool grey =
        (l.photometric == PHOTOMETRIC_MINISBLACK || l.photometric == PHOTOMETRIC_MINISWHITE) &&
        l.spp - l.extraCount <= 1;
    const bool alpha =
        l.extraCount > 0 && l.extra &&
        (l.extra[0] == EXTRASAMPLE_ASSOCALPHA || l.extra[0] == EXTRASAMPLE_UNASSALPHA);
    Image image(static_cast<int>(l.width), static_cast<int>(l.height),
                grey ? PixelKind::Grey8 : PixelKind::Rgb8, alpha);
    // The reader would apply the flips of the Orientation tag but not its transpositions;
    // asking for the stored layout leaves all eight to the caller.
    TIFFSetField(tif, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    std::vector<uint32_t> raster(static_cast<size_t>(l.width) * l.height);
    if (!TIFFReadRGBAImageOriented(tif, l.width, l.height, raster.data(), ORIENTATION_TOPLEFT, 1)) {
        ReadFailed(stream, name);
    }
    uint8_t* dst = image.Data();
    for (size_t i = 0; i < raster.size(); ++i) {
        const uint32_t p = raster[i];
        const uint32_t a = TIFFGetA(p);
        auto sample = [&](uint32_t v) {
            return static_cast<uint8_t>(
                alpha && a > 0 && a < 255 ? std::min<uint32_t>(255, (v * 255 + a / 2) / a) : v);
        };
        if (grey) {
            dst[i] = sample(TIFFGetR(p));
        } else {
            dst[i * 3] = sample(TIFFGetR(p));
            dst[i * 3 + 1] = sample(TIFFGetG(p));
            dst[i * 3 + 2] = sample(TIFFGetB(p));
        }
        if (alpha) image.Alpha()[i] = static_cast<uint8_t>(a);
    }
    image.Params().bitsPerSample = grey && l.bps == 1 && !alpha ? 1 : 8;
    return image;
}

// Turns the stored rows into the picture as the Orientation tag says it is shown.
void ApplyOrientation(Image& image, uint16_t orientation) {
    switch (orientation) {
        case ORIENTATION_TOPRIGHT:
            ApplyTransform(image, Transform::FlipHorizontal);
            break;
        case ORIENTATION_BOTRIGHT:
            ApplyTransform(image, Transform::Rotate180);
            break;
        case ORIENTATION_BOTLEFT:
            ApplyTransform(image, Transform::FlipVertical);
            break;
        case ORIENTATION_LEFTTOP:  // transposed: stored rows are the shown columns
            ApplyTransform(image, Transform::Rotate90Cw);
            ApplyTransform(image, Transform::FlipHorizontal);
            break;
        case ORIENTATION_RIGHTTOP:
            ApplyTransform(image, Transform::Rotate90Cw);
            break;
        case ORIENTATION_RIGHTBOT:  // transverse
            ApplyTransform(image, Transform::Rotate90Ccw);
            ApplyTransform(image, Transform::FlipHorizontal);
            break;
        case ORIENTATION_LEFTBOT:
            ApplyTransform(image, Transform::Rotate90Ccw);
            break;
        default:
            break;
    }
}

// Resolution, ICC profile and descriptive fields, for the rewrite to keep.
void ReadMetadata(TIFF* tif, ImageParams& params) {
    float resX = 0, resY = 0;
    uint16_t unit = RESUNIT_INCH;
    if (TIFFGetField(tif, TIFFTAG_XRESOLUTION, &resX) &&
        TIFFGetField(tif, TIFFTAG_YRESOLUTION, &resY) && resX > 0 && resY > 0) {
        TIFFGetFieldDefaulted(tif, TIFFTAG_RESOLUTIONUNIT, &unit);
        const double factor = unit == RESUNIT_CENTIMETER ? 2.54 : 1.0;
        if (unit != RESUNIT_NONE) {
            params.dpiX = resX * factor;
            params.dpiY = resY * factor;
        }
    }
    uint32_t length = 0;
    void* data = nullptr;
    if (TIFFGetField(tif, TIFFTAG_ICCPROFILE, &length, &data) && data && length > 0) {
        params.iccProfile.assign(static_cast<const char*>(data), length);
    }
    for (uint32_t tag : kTiffTextTags) {
        const char* text = nullptr;
        if (TIFFGetField(tif, tag, &text) && text) params.tiffFields.push_back({tag, text});
    }
    if (TIFFGetField(tif, TIFFTAG_XMLPACKET, &length, &data) && data && length > 0) {
        params.tiffFields.push_back(
            {TIFFTAG_XMLPACKET, std::string(static_cast<const char*>(data), length)});
    }
    if (TIFFGetField(tif, TIFFTAG_RICHTIFFIPTC, &length, &data) && data && length > 0) {
        // Counted in 4-byte units.
        params.tiffFields.push_back(
            {TIFFTAG_RICHTIFFIPTC, std::string(static_cast<const char*>(data), length * 4)});
    }
}

// The most bytes one stored byte of picture data can give back, per compression; 0 where
// there is no useful bound (the fax codes give a white row for a bit, JPEG a flat block).
uint64_t MostExpansion(uint16_t compression) {
    switch (compression) {
        case COMPRESSION_NONE:
            return 1;
        case COMPRESSION_PACKBITS:
            return 64;  // two bytes repeat one up to 128 times
        case COMPRESSION_LZW:
            return 4096;  // a code of at least 9 bits stands for at most 4096 bytes
        case COMPRESSION_ADOBE_DEFLATE:
        case COMPRESSION_DEFLATE:
            return 1032;
        default:
            return 0;
    }
}

// Refuses, before the picture is allocated, strips or tiles whose stored bytes (as much of
// them as the file holds) cannot decode to the rows the header declares.
void RequireEnoughData(TIFF* tif, const TiffLayout& layout, uint64_t fileSize,
                       const std::string& name) {
    const uint64_t expansion = MostExpansion(layout.compression);
    if (expansion == 0) return;
    uint64_t* counts = nullptr;
    const ttag_t tag = layout.tiled ? TIFFTAG_TILEBYTECOUNTS : TIFFTAG_STRIPBYTECOUNTS;
    if (!TIFFGetField(tif, tag, &counts) || !counts) return;
    const uint32_t pieces = layout.tiled ? TIFFNumberOfTiles(tif) : TIFFNumberOfStrips(tif);
    uint64_t stored = 0;
    for (uint32_t i = 0; i < pieces; ++i) stored += std::min(counts[i], fileSize);
    const uint64_t needed = TIFFScanlineSize64(tif) * layout.height *
                            (layout.planar == PLANARCONFIG_SEPARATE ? layout.spp : 1);
    if (std::min(stored, fileSize) * expansion < needed) Corrupt(name, kTruncatedPicture);
}

}  // namespace

Image DecodeTiff(std::string_view bytes, const std::string& name) {
    TiffStream stream;
    stream.input = bytes;
    TIFF* tif = OpenStream(stream, name, "rm");
    if (!tif) ReadFailed(stream, name);
    TiffCloser closer{tif};

    TiffLayout layout = ReadLayout(tif);
    CheckDimensions(layout.width, layout.height, name);
    RequireEnoughData(tif, layout, bytes.size(), name);
    if (layout.compression == COMPRESSION_JPEG && layout.photometric == PHOTOMETRIC_YCBCR) {
        // libjpeg turns the YCbCr back into RGB.
        TIFFSetField(tif, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
        layout.photometric = PHOTOMETRIC_RGB;
    }
    Image image = IsPlain8Bit(layout)           ? ReadPlain8Bit(tif, layout, stream, name)
                  : SampleReaderHandles(layout) ? ReadSamples(tif, layout, stream, name)
                                                : ReadThroughRgba(tif, layout, stream, name);
    ImageParams& params = image.Params();
    if (IsPlain8Bit(layout)) params.bitsPerSample = 8;
    ReadMetadata(tif, params);
    ApplyOrientation(image, layout.orientation);
    params.format = ImageFormat::Tif;
    params.samplesPerPixel = image.Channels() + (image.HasAlpha() ? 1 : 0);
    params.indexed = layout.photometric == PHOTOMETRIC_PALETTE;
    params.tiffCompression = layout.compression;
    params.frameCount = std::max<int>(1, TIFFNumberOfDirectories(tif));
    return image;
}

}  // namespace tavrik::codec
