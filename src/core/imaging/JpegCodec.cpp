// JPEG reading and writing on libjpeg-turbo's libjpeg interface, which keeps the marker
// segments (EXIF, ICC, XMP) and exposes the quantisation tables, progressive mode and
// smoothing that the TurboJPEG interface hides.
#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <jerror.h>
#include <jpeglib.h>

#include "imaging/CodecSupport.h"

namespace tavrik::codec {

namespace {

// libjpeg's error manager with a jump back to the caller instead of exit().
struct JpegError {
    jpeg_error_mgr mgr;
    jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
    bool truncated;
};

void OnJpegError(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<JpegError*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    longjmp(err->jump, 1);
}

void OnJpegMessage(j_common_ptr cinfo, int level) {
    // Warnings are level -1; a stream that ends early, or whose scan stops at a marker before
    // the picture is complete, loses picture data (libjpeg fills the rest with grey).
    if (level == -1 &&
        (cinfo->err->msg_code == JWRN_JPEG_EOF || cinfo->err->msg_code == JWRN_HIT_MARKER)) {
        reinterpret_cast<JpegError*>(cinfo->err)->truncated = true;
    }
}

void InitError(JpegError& err) {
    jpeg_std_error(&err.mgr);
    err.mgr.error_exit = OnJpegError;
    err.mgr.emit_message = OnJpegMessage;
    err.message[0] = 0;
    err.truncated = false;
}

// The IJG example tables in natural order; quality q scales them by 5000/q or 200-2q percent.
constexpr int kLumaTable[64] = {16,  11,  10,  16,  24, 40, 51,  61,  12,  12,  14,  19,  26,
                                58,  60,  55,  14,  13, 16, 24,  40,  57,  69,  56,  14,  17,
                                22,  29,  51,  87,  80, 62, 18,  22,  37,  56,  68,  109, 103,
                                77,  24,  35,  55,  64, 81, 104, 113, 92,  49,  64,  78,  87,
                                103, 121, 120, 101, 72, 92, 95,  98,  112, 100, 103, 99};
constexpr int kChromaTable[64] = {17, 18, 24, 47, 99, 99, 99, 99, 18, 21, 26, 66, 99, 99, 99, 99,
                                  24, 26, 56, 99, 99, 99, 99, 99, 47, 66, 99, 99, 99, 99, 99, 99,
                                  99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99,
                                  99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99};

int ScaledEntry(int base, int quality) {
    const long scale = quality < 50 ? 5000 / quality : 200 - quality * 2;
    long v = (base * scale + 50) / 100;
    return static_cast<int>(std::clamp(v, 1L, 255L));
}

// The IJG quality whose tables come nearest to the file's (exact for files written by
// libjpeg-based encoders, a fair estimate for the rest); 0 when there is no table.
int EstimateQuality(const jpeg_decompress_struct& cinfo) {
    const JQUANT_TBL* luma = cinfo.quant_tbl_ptrs[0];
    if (!luma) return 0;
    const JQUANT_TBL* chroma = cinfo.num_components > 1 ? cinfo.quant_tbl_ptrs[1] : nullptr;
    int best = 0;
    long bestError = -1;
    for (int q = 1; q <= 100; ++q) {
        long error = 0;
        for (int i = 0; i < 64; ++i) {
            error +=
                std::labs(static_cast<long>(luma->quantval[i]) - ScaledEntry(kLumaTable[i], q));
            if (chroma) {
                error += std::labs(static_cast<long>(chroma->quantval[i]) -
                                   ScaledEntry(kChromaTable[i], q));
            }
        }
        if (bestError < 0 || error < bestError) {
            bestError = error;
            best = q;
        }
    }
    return best;
}

// TurboJPEG's subsampling codes, from the sampling factors of the three colour components.
int SubsamplingOf(const jpeg_decompress_struct& cinfo) {
    if (cinfo.num_components == 1) return 3;  // TJSAMP_GRAY
    if (cinfo.num_components != 3) return -1;
    const jpeg_component_info* c = cinfo.comp_info;
    if (c[1].h_samp_factor != 1 || c[1].v_samp_factor != 1 || c[2].h_samp_factor != 1 ||
        c[2].v_samp_factor != 1) {
        return -1;
    }
    const int h = c[0].h_samp_factor, v = c[0].v_samp_factor;
    if (h == 1 && v == 1) return 0;  // 4:4:4
    if (h == 2 && v == 1) return 1;  // 4:2:2
    if (h == 2 && v == 2) return 2;  // 4:2:0
    if (h == 1 && v == 2) return 5;  // 4:4:0
    if (h == 4 && v == 1) return 6;  // 4:1:1
    return -1;
}

bool KeepMarker(int marker) {
    // APP0 (JFIF) and APP14 (Adobe colour transform) are written by the encoder itself.
    return (marker >= JPEG_APP0 + 1 && marker <= JPEG_APP0 + 15 && marker != JPEG_APP0 + 14) ||
           marker == JPEG_COM;
}

bool HoldsIccProfile(const std::vector<JpegMarker>& markers) {
    for (const JpegMarker& m : markers) {
        if (m.marker == JPEG_APP0 + 2 &&
            m.data.compare(0, 12, std::string("ICC_PROFILE\0", 12)) == 0) {
            return true;
        }
    }
    return false;
}

// Decodes; returns false with err.message set when libjpeg gave up. Declares no C++ objects
// of its own, so a longjmp out of libjpeg skips no destructor.
bool DecodeInto(jpeg_decompress_struct& cinfo, JpegError& err, std::string_view bytes,
                const LoadOptions& options, Image& image, std::vector<uint8_t>& line,
                const std::string& name) {
    if (setjmp(err.jump)) return false;
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(bytes.data()),
                 static_cast<unsigned long>(bytes.size()));
    if (options.keepMarkers) {
        jpeg_save_markers(&cinfo, JPEG_COM, 0xFFFF);
        for (int m = 1; m <= 15; ++m) {
            if (KeepMarker(JPEG_APP0 + m)) jpeg_save_markers(&cinfo, JPEG_APP0 + m, 0xFFFF);
        }
    }
    jpeg_read_header(&cinfo, TRUE);
    CheckDimensions(cinfo.image_width, cinfo.image_height, name);

    const bool grey = cinfo.jpeg_color_space == JCS_GRAYSCALE;
    const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    cinfo.out_color_space = grey ? JCS_GRAYSCALE : cmyk ? JCS_CMYK : JCS_RGB;
    if (options.minWidth > 0 || options.minHeight > 0) {
        // The strongest DCT scaling that still leaves at least the asked size.
        for (int denom = 8; denom >= 2; denom /= 2) {
            const long w = (static_cast<long>(cinfo.image_width) + denom - 1) / denom;
            const long h = (static_cast<long>(cinfo.image_height) + denom - 1) / denom;
            if (w >= options.minWidth && h >= options.minHeight) {
                cinfo.scale_num = 1;
                cinfo.scale_denom = static_cast<unsigned>(denom);
                break;
            }
        }
    }
    jpeg_start_decompress(&cinfo);
    const int width = static_cast<int>(cinfo.output_width);
    image = Image(width, static_cast<int>(cinfo.output_height),
                  grey ? PixelKind::Grey8 : PixelKind::Rgb8);

    ImageParams& params = image.Params();
    params.format = ImageFormat::Jpg;
    params.samplesPerPixel = grey ? 1 : 3;
    params.jpegQuality = EstimateQuality(cinfo);
    params.jpegProgressive = cinfo.progressive_mode != 0;
    params.jpegSubsampling = SubsamplingOf(cinfo);
    if (cinfo.saw_JFIF_marker && cinfo.X_density > 0 && cinfo.Y_density > 0) {
        if (cinfo.density_unit == 1) {
            params.dpiX = cinfo.X_density;
            params.dpiY = cinfo.Y_density;
        } else if (cinfo.density_unit == 2) {
            params.dpiX = cinfo.X_density * 2.54;
            params.dpiY = cinfo.Y_density * 2.54;
        }
    }
    for (jpeg_saved_marker_ptr m = cinfo.marker_list; m; m = m->next) {
        if (!KeepMarker(m->marker)) continue;
        params.jpegMarkers.push_back(
            {static_cast<uint8_t>(m->marker),
             std::string(reinterpret_cast<const char*>(m->data), m->data_length)});
    }
    // The ICC profile on its own too, for a conversion to another format to carry.
    JOCTET* profile = nullptr;
    unsigned profileLength = 0;
    if (options.keepMarkers && jpeg_read_icc_profile(&cinfo, &profile, &profileLength)) {
        params.iccProfile.assign(reinterpret_cast<const char*>(profile), profileLength);
        std::free(profile);
    }

    if (!cmyk) {
        while (cinfo.output_scanline < cinfo.output_height) {
            JSAMPROW rows[16];
            int count = 0;
            for (; count < 16 && cinfo.output_scanline + count < cinfo.output_height; ++count) {
                rows[count] = image.Row(static_cast<int>(cinfo.output_scanline) + count);
            }
            jpeg_read_scanlines(&cinfo, rows, static_cast<JDIMENSION>(count));
        }
    } else {
        // Adobe writes CMYK inverted; the usual way to show it is R = K * C / 255 on the
        // stored (inverted) values.
        const bool inverted = cinfo.saw_Adobe_marker;
        line.resize(static_cast<size_t>(width) * 4);
        while (cinfo.output_scanline < cinfo.output_height) {
            uint8_t* dst = image.Row(static_cast<int>(cinfo.output_scanline));
            JSAMPROW row = line.data();
            jpeg_read_scanlines(&cinfo, &row, 1);
            for (int x = 0; x < width; ++x) {
                int c = line[x * 4], m = line[x * 4 + 1], y = line[x * 4 + 2], k = line[x * 4 + 3];
                if (!inverted) {
                    c = 255 - c;
                    m = 255 - m;
                    y = 255 - y;
                    k = 255 - k;
                }
                dst[x * 3] = static_cast<uint8_t>(c * k / 255);
                dst[x * 3 + 1] = static_cast<uint8_t>(m * k / 255);
                dst[x * 3 + 2] = static_cast<uint8_t>(y * k / 255);
            }
        }
    }
    jpeg_finish_decompress(&cinfo);
    return true;
}

bool EncodeInto(jpeg_compress_struct& cinfo, JpegError& err, const Image& image,
                const ImageParams& s, unsigned char** buffer, unsigned long* size) {
    if (setjmp(err.jump)) return false;
    const Image& src = image;
    jpeg_mem_dest(&cinfo, buffer, size);
    cinfo.image_width = static_cast<JDIMENSION>(src.Width());
    cinfo.image_height = static_cast<JDIMENSION>(src.Height());
    const bool isGrey = src.Kind() == PixelKind::Grey8;
    cinfo.input_components = isGrey ? 1 : 3;
    cinfo.in_color_space = isGrey ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, s.jpegQuality > 0 ? s.jpegQuality : 90, TRUE);
    if (!isGrey) {
        // Keep the chroma subsampling the file was loaded with; 4:2:0 for new files.
        int h = 2, v = 2;
        switch (s.jpegSubsampling) {
            case 0:
                h = 1;
                v = 1;
                break;
            case 1:
                h = 2;
                v = 1;
                break;
            case 5:
                h = 1;
                v = 2;
                break;
            case 6:
                h = 4;
                v = 1;
                break;
            default:
                break;
        }
        cinfo.comp_info[0].h_samp_factor = h;
        cinfo.comp_info[0].v_samp_factor = v;
    }
    cinfo.smoothing_factor = std::clamp(s.jpegSmoothing, 0, 100);
    cinfo.dct_method = JDCT_ISLOW;
    if (s.jpegProgressive) jpeg_simple_progression(&cinfo);
    if (s.dpiX > 0 && s.dpiY > 0) {
        cinfo.density_unit = 1;
        cinfo.X_density = static_cast<UINT16>(std::clamp(s.dpiX + 0.5, 1.0, 65535.0));
        cinfo.Y_density = static_cast<UINT16>(std::clamp(s.dpiY + 0.5, 1.0, 65535.0));
    }
    jpeg_start_compress(&cinfo, TRUE);
    for (const JpegMarker& m : s.jpegMarkers) {
        if (m.data.size() > 65533 || !KeepMarker(m.marker)) continue;
        jpeg_write_marker(&cinfo, m.marker, reinterpret_cast<const JOCTET*>(m.data.data()),
                          static_cast<unsigned>(m.data.size()));
    }
    // A profile from another format (a JPEG's own is among its markers).
    if (!s.iccProfile.empty() && !HoldsIccProfile(s.jpegMarkers)) {
        jpeg_write_icc_profile(&cinfo, reinterpret_cast<const JOCTET*>(s.iccProfile.data()),
                               static_cast<unsigned>(s.iccProfile.size()));
    }
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW rows[16];
        int count = 0;
        for (; count < 16 && cinfo.next_scanline + count < cinfo.image_height; ++count) {
            rows[count] =
                const_cast<uint8_t*>(src.Row(static_cast<int>(cinfo.next_scanline) + count));
        }
        jpeg_write_scanlines(&cinfo, rows, static_cast<JDIMENSION>(count));
    }
    jpeg_finish_compress(&cinfo);
    return true;
}

}  // namespace

namespace {

// Refuses, before the picture is allocated, a Huffman-coded file whose scans are too short to
// code every block of the frame: each block of each component takes at least a one-bit DC
// code. A 210-byte file declaring 16384 x 16384 would otherwise take the whole picture's
// memory before its data runs out. Arithmetic and lossless coding have no such bound.
void RequireEnoughScanData(std::string_view bytes, const std::string& name) {
    const auto* b = reinterpret_cast<const uint8_t*>(bytes.data());
    uint64_t blockBits = 0;
    for (size_t pos = 2; pos + 4 <= bytes.size();) {
        if (b[pos] != 0xFF) return;
        const uint8_t marker = b[pos + 1];
        if (marker == 0xFF) {
            ++pos;
            continue;
        }
        const size_t length = (b[pos + 2] << 8) | b[pos + 3];
        if (length < 2 || pos + 2 + length > bytes.size()) return;
        const uint8_t* seg = b + pos + 4;
        if (marker == 0xDA) {
            const uint64_t scanBytes = bytes.size() - (pos + 2 + length);
            if (scanBytes * 8 < blockBits) Corrupt(name, kTruncatedPicture);
            return;
        }
        if (marker == 0xC0 || marker == 0xC1 || marker == 0xC2) {
            if (length < 8) return;
            const uint64_t height = (seg[1] << 8) | seg[2], width = (seg[3] << 8) | seg[4];
            const int count = seg[5];
            if (length < 8 + 3u * count) return;
            int hMax = 1, vMax = 1;
            for (int c = 0; c < count; ++c) {
                hMax = std::max(hMax, seg[7 + 3 * c] >> 4);
                vMax = std::max(vMax, seg[7 + 3 * c] & 15);
            }
            for (int c = 0; c < count; ++c) {
                const int h = std::max(1, seg[7 + 3 * c] >> 4),
                          v = std::max(1, seg[7 + 3 * c] & 15);
                const uint64_t w = (width * h + hMax - 1) / hMax,
                               ht = (height * v + vMax - 1) / vMax;
                blockBits += ((w + 7) / 8) * ((ht + 7) / 8);
            }
        }
        pos += 2 + length;
    }
}

}  // namespace

Image DecodeJpeg(std::string_view bytes, const std::string& name, const LoadOptions& options) {
    RequireEnoughScanData(bytes, name);
    jpeg_decompress_struct cinfo;
    JpegError err;
    InitError(err);
    cinfo.err = &err.mgr;
    jpeg_create_decompress(&cinfo);
    Image image;
    std::vector<uint8_t> line;
    bool ok = false;
    try {
        ok = DecodeInto(cinfo, err, bytes, options, image, line, name);
    } catch (...) {
        jpeg_destroy_decompress(&cinfo);
        throw;
    }
    jpeg_destroy_decompress(&cinfo);
    if (!ok) Corrupt(name, err.message);
    if (err.truncated) Corrupt(name, kTruncatedPicture);
    return image;
}

std::string EncodeJpeg(const Image& image, const ImageParams& settings, const std::string& name) {
    // A one-bit picture goes out as grey (JPEG has no one-bit form); alpha is dropped.
    jpeg_compress_struct cinfo;
    JpegError err;
    InitError(err);
    cinfo.err = &err.mgr;
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    bool ok = EncodeInto(cinfo, err, image, settings, &buffer, &size);
    jpeg_destroy_compress(&cinfo);
    std::string out;
    if (ok) out.assign(reinterpret_cast<const char*>(buffer), size);
    std::free(buffer);
    if (!ok) WriteFailed(name, err.message);
    return out;
}

}  // namespace tavrik::codec
