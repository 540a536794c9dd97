// TIFF writing on libtiff, through a memory stream.
#include <tiffio.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "imaging/CodecSupport.h"
#include "imaging/TiffIo.h"

namespace tavrik::codec {

namespace {

// When the stream recorded no libtiff message, the generic text is used.
[[noreturn]] void Failed(const TiffStream& stream, const std::string& name) {
    WriteFailed(name, stream.message.empty() ? "encoder error" : stream.message);
}

// 8-bit rows (one bit a pixel for bilevel pictures, white as 0 when `whiteIsZero`), alpha
// after the colour of each pixel.
void WriteRows8(TIFF* tif, const Image& image, bool bilevel, bool whiteIsZero,
                const TiffStream& stream, const std::string& name) {
    const int w = image.Width(), h = image.Height();
    const bool alpha = image.HasAlpha();
    const int channels = image.Channels() + (alpha ? 1 : 0);
    // Bilevel rows pack eight pixels per byte, rounded up: a width of 10 takes 2 bytes.
    std::vector<uint8_t> row(bilevel ? (static_cast<size_t>(w) + 7) / 8
                                     : static_cast<size_t>(w) * channels);
    for (int y = 0; y < h; ++y) {
        const uint8_t* src = image.Row(y);
        if (bilevel) {
            std::fill(row.begin(), row.end(), 0);
            for (int x = 0; x < w; ++x) {
                // A bit is set for a pixel of 128 or more, or for a darker one when white is 0.
                // Bits are filled from the most significant end: x = 9 sets 0x40 in row[1].
                if ((src[x] >= 128) != whiteIsZero)
                    row[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
            }
        } else if (!alpha) {
            // Without alpha the image row is copied as it is: w × channels bytes.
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
        // Rows are written in increasing order from 0, one call per row, as libtiff needs for
        // compressed output.
        if (TIFFWriteScanline(tif, row.data(), static_cast<uint32_t>(y), 0) < 0) {
            Failed(stream, name);
        }
    }
}

// 16-bit rows from the image's 16-bit samples, alpha after the colour of each pixel.
void WriteRows16(TIFF* tif, const Image& image, const TiffStream& stream, const std::string& name) {
    const int w = image.Width(), h = image.Height(), colour = image.Channels();
    const bool alpha = image.HasAlpha();
    std::vector<uint16_t> row(static_cast<size_t>(w) * (colour + (alpha ? 1 : 0)));
    for (int y = 0; y < h; ++y) {
        const uint16_t* src = image.Row16(y);
        uint16_t* dst = row.data();
        for (int x = 0; x < w; ++x) {
            for (int c = 0; c < colour; ++c) *dst++ = *src++;
            if (alpha)
                *dst++ = image.HasAlpha16() ? image.AlphaRow16(y)[x] : To16(image.AlphaRow(y)[x]);
        }
        if (TIFFWriteScanline(tif, row.data(), static_cast<uint32_t>(y), 0) < 0) {
            Failed(stream, name);
        }
    }
}

// The ICC profile and the descriptive fields kept from the load.
void WriteMetadata(TIFF* tif, const ImageParams& s) {
    if (!s.iccProfile.empty()) {
        TIFFSetField(tif, TIFFTAG_ICCPROFILE, static_cast<uint32_t>(s.iccProfile.size()),
                     s.iccProfile.data());
    }
    for (const TiffField& field : s.tiffFields) {
        if (field.tag == TIFFTAG_XMLPACKET) {
            TIFFSetField(tif, field.tag, static_cast<uint32_t>(field.data.size()),
                         field.data.data());
        } else if (field.tag == TIFFTAG_RICHTIFFIPTC) {
            // The IPTC count is in 4-byte units: 40 stored bytes are written as 10.
            TIFFSetField(tif, field.tag, static_cast<uint32_t>(field.data.size() / 4),
                         field.data.data());
        } else if (std::find(std::begin(kTiffTextTags), std::end(kTiffTextTags), field.tag) !=
                   std::end(kTiffTextTags)) {
            // Text tags are passed as C strings, so their length comes from the terminating zero.
            TIFFSetField(tif, field.tag, field.data.c_str());
        }
    }
}

}  // namespace

std::string EncodeTiff(const Image& image, const ImageParams& s, const std::string& name) {
    const int w = image.Width(), h = image.Height();
    const bool grey = image.Kind() == PixelKind::Grey8;
    // Only grey pictures loaded at one bit per sample and without alpha are written as bilevel.
    const bool bilevel = grey && s.bitsPerSample == 1 && !image.HasAlpha();
    const bool alpha = image.HasAlpha();
    const int channels = image.Channels() + (alpha ? 1 : 0);
    const bool deep = s.bitsPerSample == 16;

    // Keep the compression of the load where it suits the pixels; plain otherwise.
    int compression = s.tiffCompression;
    const bool faxOnly = compression == COMPRESSION_CCITTRLE ||
                         compression == COMPRESSION_CCITTFAX3 ||
                         compression == COMPRESSION_CCITTFAX4;
    // A compression that does not fit these pixels, or that this libtiff lacks, becomes LZW. Plain
    // output stays plain. For example, Group 4 fax with an 8-bit grey picture becomes LZW.
    if ((faxOnly && !bilevel) || (compression == COMPRESSION_JPEG && (bilevel || alpha || deep)) ||
        !TIFFIsCODECConfigured(static_cast<uint16_t>(compression))) {
        compression = compression == COMPRESSION_NONE ? COMPRESSION_NONE : COMPRESSION_LZW;
    }
    // Any other compression code outside this list is also written as LZW.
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
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, bilevel ? 1 : deep ? 16 : 8);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, channels);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    // Fax-coded bilevel output is written as white-is-zero, which matches the whiteIsZero argument
    // given to WriteRows8.
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC,
                 grey ? (bilevel && faxOnly ? PHOTOMETRIC_MINISWHITE : PHOTOMETRIC_MINISBLACK)
                      : PHOTOMETRIC_RGB);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, compression);
    if (compression == COMPRESSION_JPEG) TIFFSetField(tif, TIFFTAG_JPEGQUALITY, 90);
    if (alpha) {
        // The alpha is marked unassociated because the colour rows are written without
        // premultiplying.
        uint16_t extra = EXTRASAMPLE_UNASSALPHA;
        TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, &extra);
    }
    TIFFSetField(tif, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    // Every field is set before the first scanline is written. A requested strip size of 0 lets
    // libtiff choose the rows per strip.
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tif, 0));
    // Resolution is written only when both axes are positive, and always in inches.
    if (s.dpiX > 0 && s.dpiY > 0) {
        TIFFSetField(tif, TIFFTAG_XRESOLUTION, static_cast<float>(s.dpiX));
        TIFFSetField(tif, TIFFTAG_YRESOLUTION, static_cast<float>(s.dpiY));
        TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    }
    WriteMetadata(tif, s);
    if (deep) {
        WriteRows16(tif, image, stream, name);
    } else {
        WriteRows8(tif, image, bilevel, bilevel && faxOnly, stream, name);
    }
    if (!TIFFWriteDirectory(tif)) WriteFailed(name, "encoder error");
    // The closer gives up the handle first, so the handle is closed once. TIFFClose then flushes
    // the remaining data into `out` before it is returned.
    closer.tif = nullptr;
    TIFFClose(tif);
    return out;
}

}  // namespace tavrik::codec
