/*
 * Canvas operations on images. ResizeCanvas grows or crops around an anchor and fills the new
 * area. SoftShadowGeometry computes the canvas a shadow needs, and AddSoftShadow draws the shadow
 * behind the picture on it. MergeAlphaOnto flattens transparency onto a colour. Size checks
 * against kMaxImageSide and kMaxImagePixels run before pixels are touched, and a new Image
 * replaces the old one only at the end. SyncSamplesParam keeps samplesPerPixel in step whenever
 * alpha is added or removed.
 */
#include "imaging/Canvas.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "base/Errors.h"
#include "imaging/Blur.h"

namespace tavrik {

namespace {

void CheckCanvasSize(int64_t width, int64_t height) {
    // Sides are widened to 64 bits by the callers, so the product cannot overflow; negative sides
    // are refused.
    if (width < 0 || height < 0 || width > kMaxImageSide || height > kMaxImageSide ||
        width * height > kMaxImagePixels) {
        Fail("An image of %dx%d pixels is not possible (at most %d pixels a side).",
             {std::to_string(width), std::to_string(height), std::to_string(kMaxImageSide)});
    }
}

int AnchorOffset(int oldSize, int newSize, int anchor) {
    // anchor: 0 start, 1 centre, 2 end.
    if (anchor == 0) return 0;
    // Growing from 100 to 140, centre gives 20 and end gives 40. Cropping from 140 to 100 centred
    // gives -20, shifting the picture left and clipping it.
    if (anchor == 2) return newSize - oldSize;
    return (newSize - oldSize) / 2;
}

bool IsGrey(uint32_t rgb) {
    const uint32_t r = rgb >> 16, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
    return r == g && g == b;
}

// Fills a row of `count` pixels with the colour.
void FillPixels(uint8_t* row, int count, int channels, uint32_t rgb) {
    if (channels == 1) {
        std::memset(row, static_cast<int>(rgb & 0xFF), count);
        return;
    }
    for (int x = 0; x < count; ++x) {
        row[3 * x] = static_cast<uint8_t>(rgb >> 16);
        row[3 * x + 1] = static_cast<uint8_t>(rgb >> 8);
        row[3 * x + 2] = static_cast<uint8_t>(rgb);
    }
}

// The 16-bit samples of `from` placed at (dx, dy) on `to`, the rest filled as the 8-bit rows
// are, so that a clipped or enlarged 16-bit picture keeps its depth.
void PlaceSamples16(const Image& from, Image& to, int dx, int dy) {
    if (!from.Samples16Current()) return;
    to.AddSamples16();  // the fill, from the 8-bit rows
    const int n = from.Channels();
    const int x0 = std::max(0, dx), x1 = std::min(to.Width(), dx + from.Width());
    // Without overlapping columns, only the fill from AddSamples16 remains.
    if (x0 >= x1) return;
    for (int y = std::max(0, dy); y < std::min(to.Height(), dy + from.Height()); ++y) {
        std::memcpy(to.Row16(y) + static_cast<size_t>(x0) * n,
                    from.Row16(y - dy) + static_cast<size_t>(x0 - dx) * n,
                    static_cast<size_t>(x1 - x0) * n * sizeof(uint16_t));
        if (to.HasAlpha16() && from.HasAlpha16()) {
            std::memcpy(to.AlphaRow16(y) + x0, from.AlphaRow16(y - dy) + (x0 - dx),
                        static_cast<size_t>(x1 - x0) * sizeof(uint16_t));
        }
    }
}

void SyncSamplesParam(Image& image) {
    image.Params().samplesPerPixel = image.Channels() + (image.HasAlpha() ? 1 : 0);
}

}  // namespace

void ResizeCanvas(Image& image, int width, int height, HorizontalAnchor horizontal,
                  VerticalAnchor vertical, uint32_t fillRgb) {
    CheckCanvasSize(width, height);
    // After the size check, a zero side or an empty image leaves the image unchanged.
    if (width == 0 || height == 0 || image.Empty()) return;
    if (width == image.Width() && height == image.Height()) return;
    // A grey image with a coloured fill becomes RGB so the fill keeps its colour. A bilevel image
    // stays grey and takes the fill's low byte.
    if (image.Kind() == PixelKind::Grey8 && !IsGrey(fillRgb) && !image.IsBilevel()) {
        image.ConvertTo(PixelKind::Rgb8);
    }
    Image out(width, height, image.Kind(), image.HasAlpha());
    out.Params() = image.Params();
    const int n = image.Channels();
    const int dx = AnchorOffset(image.Width(), width, static_cast<int>(horizontal));
    const int dy = AnchorOffset(image.Height(), height, static_cast<int>(vertical));
    // The columns of the new canvas that the old picture covers.
    const int x0 = std::max(0, dx), x1 = std::min(width, dx + image.Width());
    for (int y = 0; y < height; ++y) {
        uint8_t* row = out.Row(y);
        const int sy = y - dy;
        // Rows outside the picture, or with no overlapping columns, are all fill, with transparent
        // alpha.
        if (sy < 0 || sy >= image.Height() || x0 >= x1) {
            FillPixels(row, width, n, fillRgb);
            if (out.HasAlpha()) std::memset(out.AlphaRow(y), 0, width);
            continue;
        }
        // Left margin, then the copied span, then the right margin; either margin can be zero
        // wide.
        FillPixels(row, x0, n, fillRgb);
        std::memcpy(row + static_cast<size_t>(x0) * n,
                    image.Row(sy) + static_cast<size_t>(x0 - dx) * n,
                    static_cast<size_t>(x1 - x0) * n);
        FillPixels(row + static_cast<size_t>(x1) * n, width - x1, n, fillRgb);
        if (out.HasAlpha()) {
            uint8_t* a = out.AlphaRow(y);
            std::memset(a, 0, width);
            std::memcpy(a + x0, image.AlphaRow(sy) + (x0 - dx), x1 - x0);
        }
    }
    // Runs after the 8-bit rows are complete, as AddSamples16 derives the 16-bit fill from them.
    PlaceSamples16(image, out, dx, dy);
    image = std::move(out);
}

ShadowGeometry SoftShadowGeometry(int width, int height, double radius, int xOffset, int yOffset) {
    // NaN and infinite radii are refused here, before BlurReach.
    if (!std::isfinite(radius)) Fail("The shadow radius must be a number.");
    const int64_t reach = BlurReach(radius);
    // The canvas spans the picture at (0,0) and the shadow at its offset, each grown by the reach.
    // For 100x80 with reach 4 and offsets 10,10, this gives 114x94 with the picture at (0,0). An x
    // offset of -10 instead gives minX -14, so the picture sits at x 14.
    const int64_t minX = std::min<int64_t>(0, int64_t{xOffset} - reach);
    const int64_t maxX = std::max<int64_t>(width, int64_t{xOffset} + width + reach);
    const int64_t minY = std::min<int64_t>(0, int64_t{yOffset} - reach);
    const int64_t maxY = std::max<int64_t>(height, int64_t{yOffset} + height + reach);
    CheckCanvasSize(maxX - minX, maxY - minY);
    return {static_cast<int>(maxX - minX), static_cast<int>(maxY - minY), static_cast<int>(-minX),
            static_cast<int>(-minY)};
}

void AddSoftShadow(Image& image, double radius, int xOffset, int yOffset) {
    if (image.Empty() || image.IsBilevel()) return;
    const ShadowGeometry g =
        SoftShadowGeometry(image.Width(), image.Height(), radius, xOffset, yOffset);
    const int w = image.Width(), h = image.Height();

    // The shadow's shape: the picture's coverage moved by the offsets, then blurred.
    std::vector<uint8_t> shadow(static_cast<size_t>(g.width) * g.height, 0);
    for (int y = 0; y < h; ++y) {
        uint8_t* dst =
            &shadow[static_cast<size_t>(y + g.pictureY + yOffset) * g.width + g.pictureX + xOffset];
        if (image.HasAlpha()) {
            std::memcpy(dst, image.AlphaRow(y), w);
        } else {
            std::memset(dst, 255, w);
        }
    }
    GaussianBlurPlane(shadow.data(), g.width, g.height, radius);

    Image out(g.width, g.height, image.Kind(), true);
    out.Params() = image.Params();
    const int n = image.Channels();
    for (int y = 0; y < g.height; ++y) {
        uint8_t* row = out.Row(y);
        uint8_t* alpha = out.AlphaRow(y);
        const uint8_t* s = &shadow[static_cast<size_t>(y) * g.width];
        // The shadow alone: black, as opaque as its coverage allows.
        std::memset(row, 0, static_cast<size_t>(g.width) * n);
        for (int x = 0; x < g.width; ++x) {
            // Coverage scaled by kShadowOpacity, with rounding.
            alpha[x] = static_cast<uint8_t>((s[x] * kShadowOpacity + 127) / 255);
        }
        const int sy = y - g.pictureY;
        if (sy < 0 || sy >= h) continue;
        // The picture over the shadow ("over" compositing with a black backdrop).
        const uint8_t* src = image.Row(sy);
        const uint8_t* srcAlpha = image.HasAlpha() ? image.AlphaRow(sy) : nullptr;
        for (int x = 0; x < w; ++x) {
            const int ox = x + g.pictureX;
            const int pa = srcAlpha ? srcAlpha[x] : 255;
            const int sa = alpha[ox];
            // Standard "over": pa + sa*(1-pa) in units of 1/255. For example pa 128 and sa 200
            // give 32640 + 25400 = 58040, which stores as 228.
            const int outA = pa * 255 + sa * (255 - pa);  // scaled by 255
            alpha[ox] = static_cast<uint8_t>((outA + 127) / 255);
            for (int c = 0; c < n; ++c) {
                // The backdrop is black, so only the picture's share remains.
                row[ox * n + c] = outA == 0
                                      ? 0
                                      : static_cast<uint8_t>(std::min(
                                            255, (src[x * n + c] * pa * 255 + outA / 2) / outA));
            }
        }
    }
    image = std::move(out);
    SyncSamplesParam(image);
}

void MergeAlphaOnto(Image& image, uint32_t backgroundRgb) {
    if (!image.HasAlpha()) return;
    // A grey image on a coloured background becomes RGB first.
    if (image.Kind() == PixelKind::Grey8 && !IsGrey(backgroundRgb)) {
        image.ConvertTo(PixelKind::Rgb8);
    }
    const int n = image.Channels();
    const int bg[3] = {static_cast<int>(backgroundRgb >> 16),
                       static_cast<int>((backgroundRgb >> 8) & 0xFF),
                       static_cast<int>(backgroundRgb & 0xFF)};
    for (int y = 0; y < image.Height(); ++y) {
        uint8_t* row = image.Row(y);
        const uint8_t* a = image.AlphaRow(y);
        for (int x = 0; x < image.Width(); ++x) {
            const int alpha = a[x];
            for (int c = 0; c < n; ++c) {
                // Grey images only reach this with a grey background, so the blue value stands for
                // all three.
                const int back = n == 1 ? bg[2] : bg[c];
                // Rounded blend: value 200 with alpha 64 on black gives (12800+127)/255 = 50.
                row[x * n + c] = static_cast<uint8_t>(
                    (row[x * n + c] * alpha + back * (255 - alpha) + 127) / 255);
            }
        }
    }
    image.RemoveAlpha();
    SyncSamplesParam(image);
}

}  // namespace tavrik
