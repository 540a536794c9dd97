/*
 * Turns an Image into a QImage for painting. The const overload copies: opaque pictures go row by
 * row into a matching 8-bit format, and pictures with an alpha plane go pixel by pixel into
 * premultiplied ARGB32. The rvalue overload hands an opaque picture's pixel vector to the QImage
 * and uses the copying path for the rest; either way it leaves the source empty.
 */
#include "image/ImageToQImage.h"

#include <cstring>
#include <utility>
#include <vector>

namespace tavrik {
namespace {

// (value * alpha) / 255, rounded, without a division.
inline uint32_t Premultiply(uint32_t value, uint32_t alpha) {
    // Adding t >> 8 before the final shift stands in for dividing by 255. Example: value 100 with
    // alpha 128 gives t = 12928, then (12928 + 50) >> 8 = 50, which is 12800 / 255 rounded. Value
    // 255 with alpha 255 stays 255.
    const uint32_t t = value * alpha + 128;
    return (t + (t >> 8)) >> 8;
}

QImage CopyRows(const Image& image, QImage::Format format) {
    QImage out(image.Width(), image.Height(), format);
    if (out.isNull()) return out;  // out of memory
    const size_t bytes = image.Stride();
    for (int y = 0; y < image.Height(); ++y) std::memcpy(out.scanLine(y), image.Row(y), bytes);
    return out;
}

QImage WithAlpha(const Image& image) {
    QImage out(image.Width(), image.Height(), QImage::Format_ARGB32_Premultiplied);
    if (out.isNull()) return out;
    const bool grey = image.Kind() == PixelKind::Grey8;
    for (int y = 0; y < image.Height(); ++y) {
        const uint8_t* src = image.Row(y);
        const uint8_t* alpha = image.AlphaRow(y);
        auto* dst = reinterpret_cast<uint32_t*>(out.scanLine(y));
        for (int x = 0; x < image.Width(); ++x) {
            const uint32_t a = alpha[x];
            // Grey rows hold one byte per pixel and colour rows three, with the first byte taken
            // as red. Grey repeats its byte in all three channels.
            const uint8_t* p = grey ? src + x : src + x * 3;
            const uint32_t r = Premultiply(p[0], a);
            const uint32_t g = Premultiply(grey ? p[0] : p[1], a);
            const uint32_t b = Premultiply(grey ? p[0] : p[2], a);
            dst[x] = (a << 24) | (r << 16) | (g << 8) | b;
        }
    }
    return out;
}

QImage::Format OpaqueFormat(const Image& image) {
    return image.Kind() == PixelKind::Rgb8 ? QImage::Format_RGB888 : QImage::Format_Grayscale8;
}

}  // namespace

QImage ToQImage(Image&& image) {
    if (image.Empty() || image.HasAlpha()) {
        QImage converted = ToQImage(std::as_const(image));
        image = Image();
        return converted;
    }
    // The vector moves to the heap so it outlives the Image. The cleanup function passed below
    // deletes it when the last QImage sharing the buffer is released.
    auto* pixels = new std::vector<uint8_t>(std::move(image.Pixels()));
    const QImage wrapped(
        pixels->data(), image.Width(), image.Height(), static_cast<qsizetype>(image.Stride()),
        OpaqueFormat(image), [](void* owned) { delete static_cast<std::vector<uint8_t>*>(owned); },
        pixels);
    // The reset comes only after the QImage is constructed, because its arguments still read the
    // picture's width, height and stride.
    image = Image();
    return wrapped;
}

QImage ToQImage(const Image& image) {
    if (image.Empty()) return {};
    if (image.HasAlpha()) return WithAlpha(image);
    return CopyRows(image, OpaqueFormat(image));
}

}  // namespace tavrik
