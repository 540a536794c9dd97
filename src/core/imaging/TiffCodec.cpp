// TIFF reading and writing on libtiff, through memory streams.
#include <tiffio.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "imaging/CodecSupport.h"

namespace tavrik::codec {

namespace {

// A seekable byte stream over a read-only input or a growing output.
struct TiffStream {
    std::string_view input;
    std::string* output = nullptr;
    uint64_t position = 0;
    std::string message;

    uint64_t Size() const { return output ? output->size() : input.size(); }
};

tmsize_t StreamRead(thandle_t h, void* data, tmsize_t size) {
    auto* s = static_cast<TiffStream*>(h);
    const uint64_t total = s->Size();
    if (size < 0 || s->position >= total) return 0;
    const uint64_t n = std::min<uint64_t>(static_cast<uint64_t>(size), total - s->position);
    std::memcpy(data, (s->output ? s->output->data() : s->input.data()) + s->position, n);
    s->position += n;
    return static_cast<tmsize_t>(n);
}

tmsize_t StreamWrite(thandle_t h, void* data, tmsize_t size) {
    auto* s = static_cast<TiffStream*>(h);
    if (!s->output || size < 0) return -1;
    const uint64_t end = s->position + static_cast<uint64_t>(size);
    if (end > s->output->size()) s->output->resize(end);
    std::memcpy(s->output->data() + s->position, data, static_cast<size_t>(size));
    s->position = end;
    return size;
}

toff_t StreamSeek(thandle_t h, toff_t offset, int whence) {
    auto* s = static_cast<TiffStream*>(h);
    uint64_t base = whence == SEEK_CUR ? s->position : whence == SEEK_END ? s->Size() : 0;
    s->position = base + offset;
    return s->position;
}

int StreamClose(thandle_t) {
    return 0;
}
toff_t StreamSize(thandle_t h) {
    return static_cast<TiffStream*>(h)->Size();
}
int NoMap(thandle_t, void**, toff_t*) {
    return 0;
}
void NoUnmap(thandle_t, void*, toff_t) {}

int OnTiffError(TIFF*, void* user, const char* module, const char* format, va_list args) {
    auto* s = static_cast<TiffStream*>(user);
    if (s->message.empty()) {
        char text[256];
        std::vsnprintf(text, sizeof text, format, args);
        s->message = text;
        (void)module;
    }
    return 1;
}

int OnTiffWarning(TIFF*, void*, const char*, const char*, va_list) {
    return 1;
}

TIFF* OpenStream(TiffStream& stream, const std::string& name, const char* mode) {
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    TIFFOpenOptionsSetErrorHandlerExtR(options, OnTiffError, &stream);
    TIFFOpenOptionsSetWarningHandlerExtR(options, OnTiffWarning, &stream);
    TIFF* tif = TIFFClientOpenExt(name.c_str(), mode, &stream, StreamRead, StreamWrite, StreamSeek,
                                  StreamClose, StreamSize, NoMap, NoUnmap, options);
    TIFFOpenOptionsFree(options);
    return tif;
}

struct TiffCloser {
    TIFF* tif;
    ~TiffCloser() {
        if (tif) TIFFClose(tif);
    }
};

}  // namespace

Image DecodeTiff(std::string_view bytes, const std::string& name) {
    TiffStream stream;
    stream.input = bytes;
    TIFF* tif = OpenStream(stream, name, "rm");
    if (!tif) Corrupt(name, stream.message.empty() ? "corrupt file" : stream.message);
    TiffCloser closer{tif};

    uint32_t width = 0, height = 0;
    uint16_t bps = 1, spp = 1, photometric = PHOTOMETRIC_MINISBLACK, compression = 1;
    uint16_t extraCount = 0;
    uint16_t* extra = nullptr;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height);
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bps);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &spp);
    TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
    TIFFGetFieldDefaulted(tif, TIFFTAG_EXTRASAMPLES, &extraCount, &extra);
    if (!TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric)) {
        photometric = spp >= 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK;
    }
    CheckDimensions(width, height, name);

    const bool grey =
        (photometric == PHOTOMETRIC_MINISBLACK || photometric == PHOTOMETRIC_MINISWHITE) &&
        spp - extraCount <= 1;
    const bool alpha = extraCount > 0 && extra &&
                       (extra[0] == EXTRASAMPLE_ASSOCALPHA || extra[0] == EXTRASAMPLE_UNASSALPHA);
    Image image(static_cast<int>(width), static_cast<int>(height),
                grey ? PixelKind::Grey8 : PixelKind::Rgb8, alpha);
    uint16_t planar = PLANARCONFIG_CONTIG;
    TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar);
    const int colour = image.Channels();
    const bool direct = bps == 8 && planar == PLANARCONFIG_CONTIG && !TIFFIsTiled(tif) &&
                        (photometric == PHOTOMETRIC_RGB || photometric == PHOTOMETRIC_MINISBLACK) &&
                        spp == colour + (alpha ? 1 : 0) && extraCount <= 1;
    if (direct) {
        // Plain 8-bit rows: read them as stored, which keeps unassociated alpha exact.
        std::vector<uint8_t> row(static_cast<size_t>(TIFFScanlineSize64(tif)));
        if (row.size() < static_cast<size_t>(width) * spp) Corrupt(name, "bad row size");
        for (uint32_t y = 0; y < height; ++y) {
            if (TIFFReadScanline(tif, row.data(), y, 0) < 0) {
                Corrupt(name, stream.message.empty() ? "corrupt file" : stream.message);
            }
            uint8_t* dst = image.Row(static_cast<int>(y));
            if (!alpha) {
                std::memcpy(dst, row.data(), image.Stride());
                continue;
            }
            uint8_t* a = image.AlphaRow(static_cast<int>(y));
            const uint8_t* src = row.data();
            for (uint32_t x = 0; x < width; ++x) {
                for (int c = 0; c < colour; ++c) *dst++ = *src++;
                a[x] = *src++;
            }
        }
    } else {
        // Everything else (palette, YCbCr, CMYK, 16-bit, tiles, planes) through libtiff's
        // RGBA reader, which hands back associated alpha.
        std::vector<uint32_t> raster(static_cast<size_t>(width) * height);
        if (!TIFFReadRGBAImageOriented(tif, width, height, raster.data(), ORIENTATION_TOPLEFT, 1)) {
            Corrupt(name, stream.message.empty() ? "corrupt file" : stream.message);
        }
        const bool unassociated = alpha && extra[0] == EXTRASAMPLE_UNASSALPHA;
        const size_t count = raster.size();
        uint8_t* dst = image.Data();
        for (size_t i = 0; i < count; ++i) {
            const uint32_t p = raster[i];
            const uint32_t a = TIFFGetA(p);
            auto sample = [&](uint32_t v) {
                return static_cast<uint8_t>(unassociated && a > 0 && a < 255
                                                ? std::min<uint32_t>(255, (v * 255 + a / 2) / a)
                                                : v);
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
    }
    ImageParams& params = image.Params();
    params.format = ImageFormat::Tif;
    params.bitsPerSample = grey && bps == 1 && !alpha ? 1 : 8;
    params.samplesPerPixel = image.Channels() + (alpha ? 1 : 0);
    params.indexed = photometric == PHOTOMETRIC_PALETTE;
    params.tiffCompression = compression;
    params.frameCount = std::max<int>(1, TIFFNumberOfDirectories(tif));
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
    return image;
}

std::string EncodeTiff(const Image& image, const ImageParams& s, const std::string& name) {
    const int w = image.Width(), h = image.Height();
    const bool grey = image.Kind() == PixelKind::Grey8;
    const bool bilevel = grey && s.bitsPerSample == 1 && !image.HasAlpha();
    const bool alpha = image.HasAlpha();
    const int channels = image.Channels() + (alpha ? 1 : 0);

    // Keep the compression of the load where it suits the pixels; plain otherwise.
    int compression = s.tiffCompression;
    const bool faxOnly = compression == COMPRESSION_CCITTRLE ||
                         compression == COMPRESSION_CCITTFAX3 ||
                         compression == COMPRESSION_CCITTFAX4;
    if ((faxOnly && !bilevel) || (compression == COMPRESSION_JPEG && (bilevel || alpha)) ||
        !TIFFIsCODECConfigured(static_cast<uint16_t>(compression))) {
        compression = compression == COMPRESSION_NONE ? COMPRESSION_NONE : COMPRESSION_LZW;
    }
    if (compression != COMPRESSION_NONE && compression != COMPRESSION_LZW &&
        compression != COMPRESSION_ADOBE_DEFLATE && compression != COMPRESSION_DEFLATE &&
        compression != COMPRESSION_PACKBITS && compression != COMPRESSION_JPEG && !faxOnly) {
        compression = COMPRESSION_LZW;
    }

    std::string out;
    TiffStream stream;
    stream.output = &out;
    TIFF* tif = OpenStream(stream, name, "w");
    if (!tif) WriteFailed(name, stream.message.empty() ? "encoder error" : stream.message);
    TiffCloser closer{tif};
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(w));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(h));
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, bilevel ? 1 : 8);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, channels);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC,
                 grey ? (bilevel && faxOnly ? PHOTOMETRIC_MINISWHITE : PHOTOMETRIC_MINISBLACK)
                      : PHOTOMETRIC_RGB);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, compression);
    if (compression == COMPRESSION_JPEG) TIFFSetField(tif, TIFFTAG_JPEGQUALITY, 90);
    if (alpha) {
        uint16_t extra = EXTRASAMPLE_UNASSALPHA;
        TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, &extra);
    }
    TIFFSetField(tif, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tif, 0));
    if (s.dpiX > 0 && s.dpiY > 0) {
        TIFFSetField(tif, TIFFTAG_XRESOLUTION, static_cast<float>(s.dpiX));
        TIFFSetField(tif, TIFFTAG_YRESOLUTION, static_cast<float>(s.dpiY));
        TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    }
    const bool whiteIsZero = bilevel && faxOnly;
    std::vector<uint8_t> row(bilevel ? (static_cast<size_t>(w) + 7) / 8
                                     : static_cast<size_t>(w) * channels);
    for (int y = 0; y < h; ++y) {
        const uint8_t* src = image.Row(y);
        if (bilevel) {
            std::fill(row.begin(), row.end(), 0);
            for (int x = 0; x < w; ++x) {
                if ((src[x] >= 128) != whiteIsZero)
                    row[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
            }
        } else if (!alpha) {
            std::memcpy(row.data(), src, row.size());
        } else {
            const uint8_t* a = image.AlphaRow(y);
            uint8_t* dst = row.data();
            const int colour = image.Channels();
            for (int x = 0; x < w; ++x) {
                for (int c = 0; c < colour; ++c) *dst++ = *src++;
                *dst++ = a[x];
            }
        }
        if (TIFFWriteScanline(tif, row.data(), static_cast<uint32_t>(y), 0) < 0) {
            WriteFailed(name, stream.message.empty() ? "encoder error" : stream.message);
        }
    }
    if (!TIFFWriteDirectory(tif)) WriteFailed(name, "encoder error");
    closer.tif = nullptr;
    TIFFClose(tif);
    return out;
}

}  // namespace tavrik::codec
