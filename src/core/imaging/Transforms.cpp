#include "imaging/Transforms.h"

#include <turbojpeg.h>

#include <algorithm>
#include <cstring>

#include "base/Errors.h"
#include "imaging/CodecSupport.h"
#include "imaging/Codecs.h"
#include "imaging/PictureLimits.h"
#include "platform/SafeFile.h"

namespace tavrik {

namespace {

// Turns a plane of `Bytes`-byte pixels by a right angle. Works in square tiles and writes
// each destination row segment in order, so stores stream and loads stay within a few pages.
template <int Bytes>
void RotatePlane(const uint8_t* src, int width, int height, bool clockwise, uint8_t* dst) {
    // The result is `height` wide and `width` high.
    const size_t dstStride = static_cast<size_t>(height) * Bytes;
    const size_t srcStride = static_cast<size_t>(width) * Bytes;
    constexpr int kTile = 64;
    for (int ty = 0; ty < height; ty += kTile) {
        const int yEnd = std::min(height, ty + kTile);
        for (int tx = 0; tx < width; tx += kTile) {
            const int xEnd = std::min(width, tx + kTile);
            for (int x = tx; x < xEnd; ++x) {
                if (clockwise) {
                    // Source (x, y) lands on row x, column height-1-y.
                    uint8_t* d = dst + static_cast<size_t>(x) * dstStride +
                                 static_cast<size_t>(height - yEnd) * Bytes;
                    const uint8_t* s = src + static_cast<size_t>(yEnd - 1) * srcStride +
                                       static_cast<size_t>(x) * Bytes;
                    for (int y = yEnd - 1; y >= ty; --y, d += Bytes, s -= srcStride) {
                        for (int c = 0; c < Bytes; ++c) d[c] = s[c];
                    }
                } else {
                    // Source (x, y) lands on row width-1-x, column y.
                    uint8_t* d = dst + static_cast<size_t>(width - 1 - x) * dstStride +
                                 static_cast<size_t>(ty) * Bytes;
                    const uint8_t* s =
                        src + static_cast<size_t>(ty) * srcStride + static_cast<size_t>(x) * Bytes;
                    for (int y = ty; y < yEnd; ++y, d += Bytes, s += srcStride) {
                        for (int c = 0; c < Bytes; ++c) d[c] = s[c];
                    }
                }
            }
        }
    }
}

// `bytes` a pixel: 1 or 3 for 8-bit grey or colour, 2 or 6 for their 16-bit samples.
void RotatePlane(const void* source, int width, int height, int bytes, bool clockwise,
                 void* destination) {
    const auto* src = static_cast<const uint8_t*>(source);
    auto* dst = static_cast<uint8_t*>(destination);
    switch (bytes) {
        case 3:
            return RotatePlane<3>(src, width, height, clockwise, dst);
        case 2:
            return RotatePlane<2>(src, width, height, clockwise, dst);
        case 6:
            return RotatePlane<6>(src, width, height, clockwise, dst);
        default:
            return RotatePlane<1>(src, width, height, clockwise, dst);
    }
}

void FlipRows(void* pixels, size_t stride, int height) {
    auto* data = static_cast<uint8_t*>(pixels);
    std::vector<uint8_t> temp(stride);
    for (int top = 0, bottom = height - 1; top < bottom; ++top, --bottom) {
        uint8_t* a = data + top * stride;
        uint8_t* b = data + bottom * stride;
        std::memcpy(temp.data(), a, stride);
        std::memcpy(a, b, stride);
        std::memcpy(b, temp.data(), stride);
    }
}

void MirrorRow(uint8_t* row, int width, int bytes) {
    for (int l = 0, r = width - 1; l < r; ++l, --r) {
        for (int c = 0; c < bytes; ++c) std::swap(row[l * bytes + c], row[r * bytes + c]);
    }
}

void MirrorPlane(void* pixels, int width, int height, int bytes) {
    auto* data = static_cast<uint8_t*>(pixels);
    for (int y = 0; y < height; ++y)
        MirrorRow(data + static_cast<size_t>(y) * width * bytes, width, bytes);
}

std::string ExtensionOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    return path.substr(dot);
}

// True when the JPEG's frame header says progressive (SOF2).
bool IsProgressiveJpeg(std::string_view bytes) {
    size_t pos = 2;
    while (pos + 4 <= bytes.size()) {
        if (static_cast<uint8_t>(bytes[pos]) != 0xFF) return false;
        const uint8_t marker = static_cast<uint8_t>(bytes[pos + 1]);
        if (marker == 0xFF) {
            ++pos;
            continue;
        }
        if (marker == 0xC2 || marker == 0xC6 || marker == 0xCA || marker == 0xCE) return true;
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 &&
            marker != 0xCC) {
            return false;
        }
        const size_t length =
            (static_cast<uint8_t>(bytes[pos + 2]) << 8) | static_cast<uint8_t>(bytes[pos + 3]);
        pos += 2 + length;
    }
    return false;
}

// Runs one TurboJPEG transform over the whole of `bytes`; empty when it fails or warns.
std::string RunTransform(const std::string& bytes, tjtransform& xform) {
    tjhandle handle = tjInitTransform();
    if (!handle) return {};
    unsigned char* out = nullptr;
    unsigned long outSize = 0;
    const int rc = tjTransform(handle, reinterpret_cast<const unsigned char*>(bytes.data()),
                               bytes.size(), 1, &out, &outSize, &xform, TJFLAG_STOPONWARNING);
    std::string result;
    if (rc == 0 && out) result.assign(reinterpret_cast<const char*>(out), outSize);
    if (out) tjFree(out);
    tjDestroy(handle);
    return result;
}

// Flips or turns a JPEG in the compressed domain when the transform is perfect for its size,
// copying every marker. Empty when it is not (or TurboJPEG refuses the file).
std::string LosslessJpegTransform(const std::string& bytes, Transform transform) {
    int op;
    switch (transform) {
        case Transform::FlipVertical:
            op = TJXOP_VFLIP;
            break;
        case Transform::FlipHorizontal:
            op = TJXOP_HFLIP;
            break;
        case Transform::Rotate90Cw:
            op = TJXOP_ROT90;
            break;
        case Transform::Rotate90Ccw:
            op = TJXOP_ROT270;
            break;
        case Transform::Rotate180:
            op = TJXOP_ROT180;
            break;
        default:
            return {};
    }
    tjtransform xform;
    std::memset(&xform, 0, sizeof xform);
    xform.op = op;
    xform.options = TJXOPT_PERFECT | (IsProgressiveJpeg(bytes) ? TJXOPT_PROGRESSIVE : 0);
    return RunTransform(bytes, xform);
}

// What the DCT-domain negative needs to know of a JPEG: per component, in frame order, the DC
// quantiser and whether the component carries samples that invert around 255 (grey, luma,
// RGB) or colour differences centred on 128 (Cb, Cr), whose negative is simply -F.
struct JpegInvertPlan {
    std::vector<int> dcShift;  // quantised amount added to every negated DC, per component
};

// Reads the quantisation tables and the frame header up to the first scan. False for what
// the coefficient path does not handle (12-bit, CMYK, missing tables): the caller decodes.
bool PlanJpegInvert(std::string_view bytes, JpegInvertPlan& plan) {
    int dcQuantiser[4] = {0, 0, 0, 0};
    std::vector<std::pair<int, int>> components;  // (id, quantisation table)
    bool adobeRgb = false;
    size_t pos = 2;
    while (pos + 4 <= bytes.size()) {
        if (static_cast<uint8_t>(bytes[pos]) != 0xFF) return false;
        const uint8_t marker = static_cast<uint8_t>(bytes[pos + 1]);
        if (marker == 0xFF) {
            ++pos;
            continue;
        }
        const size_t length =
            (static_cast<uint8_t>(bytes[pos + 2]) << 8) | static_cast<uint8_t>(bytes[pos + 3]);
        if (length < 2 || pos + 2 + length > bytes.size()) return false;
        const auto* seg = reinterpret_cast<const uint8_t*>(bytes.data()) + pos + 4;
        const size_t segLength = length - 2;
        if (marker == 0xDA) break;
        if (marker == 0xDB) {
            // One or more tables: precision/id byte, then 64 entries of 8 or 16 bits.
            for (size_t at = 0; at < segLength;) {
                const int precision = seg[at] >> 4, id = seg[at] & 0x0F;
                const size_t size = 1 + 64 * (precision ? 2 : 1);
                if (id > 3 || at + size > segLength) return false;
                dcQuantiser[id] = precision ? (seg[at + 1] << 8) | seg[at + 2] : seg[at + 1];
                at += size;
            }
        } else if (marker == 0xEE && segLength >= 12 && std::memcmp(seg, "Adobe", 5) == 0) {
            adobeRgb = seg[11] == 0;  // colour transform 0: the components are R, G, B
        } else if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 &&
                   marker != 0xCC) {
            if (segLength < 6 || seg[0] != 8) return false;
            const int count = seg[5];
            if (segLength < 6 + 3 * static_cast<size_t>(count)) return false;
            for (int c = 0; c < count; ++c) {
                components.emplace_back(seg[6 + 3 * c], seg[6 + 3 * c + 2] & 0x0F);
            }
        }
        pos += 2 + length;
    }
    if (components.size() != 1 && components.size() != 3) return false;
    const bool rgb = components.size() == 3 &&
                     (adobeRgb || (components[0].first == 'R' && components[1].first == 'G' &&
                                   components[2].first == 'B'));
    plan.dcShift.clear();
    for (size_t c = 0; c < components.size(); ++c) {
        const int q = components[c].second < 4 ? dcQuantiser[components[c].second] : 0;
        if (q <= 0) return false;
        // Samples s become 255 - s: after the level shift that is -x - 1, an unquantised DC
        // of -F - 8. Colour differences become 256 - s, which is -F exactly.
        const bool samples = c == 0 || rgb;
        plan.dcShift.push_back(samples ? (8 + q / 2) / q : 0);
    }
    return true;
}

// Negates the quantised coefficients of a band of blocks (64 a block, DC first).
int NegateCoefficients(short* coeffs, tjregion arrayRegion, tjregion, int component, int,
                       tjtransform* transform) {
    const auto* plan = static_cast<const JpegInvertPlan*>(transform->data);
    const int shift = plan->dcShift[static_cast<size_t>(component)];
    const size_t count = static_cast<size_t>(arrayRegion.w) * arrayRegion.h;
    for (size_t i = 0; i < count; i += 64) {
        coeffs[i] = static_cast<short>(-coeffs[i] - shift);
        for (size_t k = 1; k < 64; ++k) coeffs[i + k] = static_cast<short>(-coeffs[i + k]);
    }
    return 0;
}

// The negative of a JPEG made on its DCT coefficients, markers copied: no generation lost.
// Empty when the file is not one the coefficient path handles.
std::string InvertJpegCoefficients(const std::string& bytes) {
    JpegInvertPlan plan;
    if (!PlanJpegInvert(bytes, plan)) return {};
    tjtransform xform;
    std::memset(&xform, 0, sizeof xform);
    xform.op = TJXOP_NONE;
    xform.options = IsProgressiveJpeg(bytes) ? TJXOPT_PROGRESSIVE : 0;
    xform.data = &plan;
    xform.customFilter = NegateCoefficients;
    return RunTransform(bytes, xform);
}

}  // namespace

namespace {

// The planes of an image one transform moves alike: the 8-bit rows, the alpha plane and the
// 16-bit samples with their alpha.
struct Plane {
    void* data;
    int bytesPerPixel;
};

std::vector<Plane> PlanesOf(Image& image) {
    std::vector<Plane> planes{{image.Data(), image.Channels()}};
    if (image.HasAlpha()) planes.push_back({image.Alpha().data(), 1});
    if (image.HasSamples16()) planes.push_back({image.Samples16().data(), 2 * image.Channels()});
    if (image.HasAlpha16()) planes.push_back({image.Alpha16().data(), 2});
    return planes;
}

}  // namespace

void ApplyTransform(Image& image, Transform transform) {
    if (image.Empty()) return;
    const int w = image.Width(), h = image.Height();
    for (const Plane& plane : PlanesOf(image)) {
        const size_t stride = static_cast<size_t>(w) * plane.bytesPerPixel;
        switch (transform) {
            case Transform::FlipVertical:
                FlipRows(plane.data, stride, h);
                break;
            case Transform::FlipHorizontal:
                MirrorPlane(plane.data, w, h, plane.bytesPerPixel);
                break;
            case Transform::Rotate180:
                FlipRows(plane.data, stride, h);
                MirrorPlane(plane.data, w, h, plane.bytesPerPixel);
                break;
            default:
                break;
        }
    }
    switch (transform) {
        case Transform::Rotate90Cw:
        case Transform::Rotate90Ccw:
            image = Transformed(image, transform);
            break;
        case Transform::Invert:
            for (uint8_t& v : image.Pixels()) v = static_cast<uint8_t>(255 - v);
            for (uint16_t& v : image.Samples16()) v = static_cast<uint16_t>(65535 - v);
            break;
        default:
            break;
    }
}

Image Transformed(const Image& image, Transform transform) {
    if (transform != Transform::Rotate90Cw && transform != Transform::Rotate90Ccw) {
        Image copy = image;
        ApplyTransform(copy, transform);
        return copy;
    }
    const bool clockwise = transform == Transform::Rotate90Cw;
    Image turned(image.Height(), image.Width(), image.Kind(), image.HasAlpha());
    if (image.HasSamples16()) {
        turned.Samples16().resize(image.Samples16().size());
        turned.Alpha16().resize(image.Alpha16().size());
    }
    // Both lists hold the same planes in the same order.
    const std::vector<Plane> from = PlanesOf(const_cast<Image&>(image));
    const std::vector<Plane> to = PlanesOf(turned);
    for (size_t i = 0; i < from.size(); ++i) {
        RotatePlane(from[i].data, image.Width(), image.Height(), from[i].bytesPerPixel, clockwise,
                    to[i].data);
    }
    turned.Params() = image.Params();
    std::swap(turned.Params().dpiX, turned.Params().dpiY);
    return turned;
}

std::string TransformedImageBytes(const std::string& path, Transform transform) {
    ImageFormat target = FormatFromExtension(ExtensionOf(path));
    const std::string bytes = ReadFileBytes(path);
    const bool jpeg = bytes.size() > 3 && static_cast<uint8_t>(bytes[0]) == 0xFF &&
                      static_cast<uint8_t>(bytes[1]) == 0xD8;
    if (jpeg && (target == ImageFormat::Jpg || target == ImageFormat::Unknown)) {
        // The coefficient path holds the whole picture's coefficients too.
        ClaimPictureRoom(bytes, path);
        std::string lossless = transform == Transform::Invert
                                   ? InvertJpegCoefficients(bytes)
                                   : LosslessJpegTransform(bytes, transform);
        if (!lossless.empty()) return lossless;
    }
    Image image = DecodeImage(bytes, path);
    RequireSinglePicture(image, path);
    ApplyTransform(image, transform);
    SaveParams params;
    params.format = target != ImageFormat::Unknown ? target : image.Params().format;
    return codec::EncodeImageNamed(image, params.format, params, path);
}

void TransformImageFile(const std::string& path, Transform transform) {
    WriteFileSafely(path, TransformedImageBytes(path, transform));
}

}  // namespace tavrik
