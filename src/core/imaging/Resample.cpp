/*
 * Resizes 8-bit images. Resampled checks the request, then sends images with alpha either through
 * a floating-point premultiplied convolution or through one interleaved colour-plus-alpha plane;
 * plain images go straight to Run. Run dispatches on the filter's method to point sampling,
 * bilinear sampling, or separable convolution. For convolution, ComputeTaps gives each output
 * coordinate fixed-point weights along one axis, and Convolve applies one horizontal and one
 * vertical pass through an intermediate plane. Plane is the shared working form: interleaved bytes
 * that either borrow an Image's pixels or own a vector. ResampleTargetSize and CheckResampleSize
 * settle and check the requested dimensions beforehand.
 */
#include "imaging/Resample.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/Errors.h"

namespace tavrik {

namespace {

// Fixed-point precision of the convolution weights: fine enough that rounding stays far below
// one level, coarse enough that 255 times the largest weight sum stays inside 32 bits.
constexpr int kWeightBits = 20;
// Added to every accumulator before the shift in ClampToByte, so the result rounds to nearest
// instead of down.
constexpr int32_t kWeightHalf = 1 << (kWeightBits - 1);

// Interleaved 8-bit samples: `channels` bytes a pixel, rows of `stride` bytes.
struct Plane {
    int width = 0;
    int height = 0;
    int channels = 0;
    std::vector<uint8_t> owned;  // empty when `data` points into an Image
    const uint8_t* data = nullptr;
    size_t Stride() const { return static_cast<size_t>(width) * channels; }
    const uint8_t* Row(int y) const { return data + static_cast<size_t>(y) * Stride(); }
};

// The source pixels of one output coordinate along an axis, and their weights.
struct Taps {
    // The fixed stride between coordinates in `weights`; only the first `count` entries of each
    // stride are used.
    int maxTaps = 0;
    std::vector<int> first;        // first source index
    std::vector<int> count;        // number of source indices
    std::vector<int32_t> weights;  // maxTaps a coordinate, fixed point
};

// A scale above 1 means shrinking. A widened filter is then stretched by the scale so that it
// covers every source pixel under the output pixel. Example: 1000 to 250 with support 2 gives
// scale 4, support 8 and maxTaps 17. For i=0 the centre is 2.0, so lo = floor(-5.5) = -6, clamped
// to 0, and hi = floor(10.5) = 10.
Taps ComputeTaps(int inSize, int outSize, const ResampleFilterInfo& filter) {
    const double scale = static_cast<double>(inSize) / outSize;
    const double filterScale = (filter.widened && scale > 1.0) ? scale : 1.0;
    const double support = filter.support * filterScale;
    Taps taps;
    taps.maxTaps = static_cast<int>(std::ceil(support)) * 2 + 1;
    taps.first.resize(outSize);
    taps.count.resize(outSize);
    taps.weights.assign(static_cast<size_t>(outSize) * taps.maxTaps, 0);
    std::vector<double> w(taps.maxTaps);
    for (int i = 0; i < outSize; ++i) {
        const double centre = (i + 0.5) * scale;
        // The +0.5 takes in exactly the source pixels whose centres lie within the support of the
        // output centre.
        int lo = static_cast<int>(std::floor(centre - support + 0.5));
        int hi = static_cast<int>(std::floor(centre + support + 0.5));
        lo = std::max(lo, 0);
        hi = std::min(hi, inSize);
        if (hi - lo > taps.maxTaps) hi = lo + taps.maxTaps;
        double sum = 0;
        int n = 0;
        for (int j = lo; j < hi; ++j, ++n) {
            // Distance between the centres of source pixel j and the output pixel.
            w[n] = filter.kernel((j + 0.5 - centre) / filterScale);
            sum += w[n];
        }
        if (n == 0 || std::fabs(sum) < 1e-12) {
            // Cannot happen with the table's kernels; fall back to the nearest pixel.
            lo = std::clamp(static_cast<int>(centre), 0, inSize - 1);
            n = 1;
            w[0] = sum = 1.0;
        }
        taps.first[i] = lo;
        taps.count[i] = n;
        int32_t* dst = &taps.weights[static_cast<size_t>(i) * taps.maxTaps];
        for (int k = 0; k < n; ++k) {
            // Weights are normalised by their sum, so each coordinate's weights add up to about
            // 1<<20, and a flat region keeps its level. Rounding may leave the total a few units
            // off.
            dst[k] = static_cast<int32_t>(std::lround(w[k] / sum * (1 << kWeightBits)));
        }
    }
    return taps;
}

// Example: a flat level of 200 accumulates 200<<20 plus the half unit, and shifts back to 200.
inline uint8_t ClampToByte(int32_t acc) {
    acc >>= kWeightBits;  // arithmetic shift: negative sums (Lanczos lobes) stay negative
    return static_cast<uint8_t>(acc < 0 ? 0 : (acc > 255 ? 255 : acc));
}

// The channel count is a template argument, so the inner per-channel loops have fixed lengths.
template <int N>
void HorizontalPassN(const Plane& src, Plane& dst, const Taps& taps) {
    for (int y = 0; y < src.height; ++y) {
        const uint8_t* in = src.Row(y);
        uint8_t* out = dst.owned.data() + static_cast<size_t>(y) * dst.Stride();
        for (int x = 0; x < dst.width; ++x) {
            const int32_t* w = &taps.weights[static_cast<size_t>(x) * taps.maxTaps];
            const uint8_t* p = in + static_cast<size_t>(taps.first[x]) * N;
            int32_t acc[N];
            for (int c = 0; c < N; ++c) acc[c] = kWeightHalf;
            const int count = taps.count[x];
            for (int t = 0; t < count; ++t, p += N) {
                for (int c = 0; c < N; ++c) acc[c] += p[c] * w[t];
            }
            for (int c = 0; c < N; ++c) out[x * N + c] = ClampToByte(acc[c]);
        }
    }
}

void HorizontalPass(const Plane& src, Plane& dst, const Taps& taps) {
    switch (src.channels) {
        case 1:
            return HorizontalPassN<1>(src, dst, taps);
        case 2:
            return HorizontalPassN<2>(src, dst, taps);
        case 3:
            return HorizontalPassN<3>(src, dst, taps);
        default:
            // Any channel count other than 1 to 3 takes the four-channel path.
            return HorizontalPassN<4>(src, dst, taps);
    }
}

// Rows are combined whole, one source row after another, so the inner loop runs over
// contiguous bytes and the compiler can vectorise it.
void VerticalPass(const Plane& src, Plane& dst, const Taps& taps) {
    const size_t len = src.Stride();
    std::vector<int32_t> acc(len);
    for (int y = 0; y < dst.height; ++y) {
        std::fill(acc.begin(), acc.end(), kWeightHalf);
        const int32_t* w = &taps.weights[static_cast<size_t>(y) * taps.maxTaps];
        for (int t = 0; t < taps.count[y]; ++t) {
            const uint8_t* in = src.Row(taps.first[y] + t);
            const int32_t wt = w[t];
            int32_t* a = acc.data();
            for (size_t k = 0; k < len; ++k) a[k] += in[k] * wt;
        }
        uint8_t* out = dst.owned.data() + static_cast<size_t>(y) * dst.Stride();
        for (size_t k = 0; k < len; ++k) out[k] = ClampToByte(acc[k]);
    }
}

// `data` points into `owned`. Moving a Plane moves the vector's buffer with it, so the pointer
// stays valid when the plane is returned.
Plane Allocate(int width, int height, int channels) {
    Plane p;
    p.width = width;
    p.height = height;
    p.channels = channels;
    p.owned.resize(p.Stride() * height);
    p.data = p.owned.data();
    return p;
}

// The pass that shrinks the most goes first. Example: 100x100 to 1000x200 compares 1000*100 for
// horizontal-first against 100*200 for vertical-first, so the vertical pass runs first. Equal
// sizes run horizontal first.
Plane Convolve(const Plane& src, int width, int height, const ResampleFilterInfo& filter) {
    const Taps hTaps = ComputeTaps(src.width, width, filter);
    const Taps vTaps = ComputeTaps(src.height, height, filter);
    // The intermediate is the smaller of the two possible orders' in-between pictures.
    const int64_t horizontalFirst = int64_t{width} * src.height;
    const int64_t verticalFirst = int64_t{src.width} * height;
    Plane out = Allocate(width, height, src.channels);
    if (horizontalFirst <= verticalFirst) {
        Plane mid = Allocate(width, src.height, src.channels);
        HorizontalPass(src, mid, hTaps);
        VerticalPass(mid, out, vTaps);
    } else {
        Plane mid = Allocate(src.width, height, src.channels);
        VerticalPass(src, mid, vTaps);
        HorizontalPass(mid, out, hTaps);
    }
    return out;
}

// Source index under each output coordinate: its top-left corner (Stretch) or centre (Nearest).
std::vector<int> PointMap(int inSize, int outSize, bool centred) {
    std::vector<int> map(outSize);
    for (int i = 0; i < outSize; ++i) {
        // Integer arithmetic avoids rounding drift. Example: from 3 to 2, centred sampling picks
        // 1/4 → 0 and 9/4 → 2, while the top-left mapping picks 0 and 1.
        int64_t j = centred ? (int64_t{2 * i + 1} * inSize) / (int64_t{2} * outSize)
                            : (int64_t{i} * inSize) / outSize;
        map[i] = static_cast<int>(std::min<int64_t>(j, inSize - 1));
    }
    return map;
}

Plane PointSample(const Plane& src, int width, int height, bool centred) {
    const std::vector<int> xs = PointMap(src.width, width, centred);
    const std::vector<int> ys = PointMap(src.height, height, centred);
    Plane out = Allocate(width, height, src.channels);
    const int n = src.channels;
    for (int y = 0; y < height; ++y) {
        const uint8_t* in = src.Row(ys[y]);
        uint8_t* o = out.owned.data() + static_cast<size_t>(y) * out.Stride();
        for (int x = 0; x < width; ++x) std::memcpy(o + x * n, in + xs[x] * n, n);
    }
    return out;
}

// Position of each output coordinate between two source samples, in 1/256 steps.
struct LinearStep {
    // lo and hi are neighbouring source indices, equal at the last one; `frac` is the weight of hi
    // out of 256.
    int lo, hi, frac;
};

std::vector<LinearStep> LinearSteps(int inSize, int outSize) {
    std::vector<LinearStep> steps(outSize);
    const double scale = static_cast<double>(inSize) / outSize;
    for (int i = 0; i < outSize; ++i) {
        // Maps output centres onto source centres and clamps at the edges. Example: 4 to 8 gives
        // -0.25, clamped to 0, for i=0, and 0.25 (lo 0, frac 64) for i=1.
        double pos = std::clamp((i + 0.5) * scale - 0.5, 0.0, inSize - 1.0);
        int lo = static_cast<int>(pos);
        int frac = static_cast<int>(std::lround((pos - lo) * 256));
        // A fraction that rounds up to 256 is moved onto the next sample instead.
        if (frac == 256) {
            ++lo;
            frac = 0;
        }
        lo = std::min(lo, inSize - 1);
        steps[i] = {lo, std::min(lo + 1, inSize - 1), frac};
    }
    return steps;
}

Plane FastLinear(const Plane& src, int width, int height) {
    const std::vector<LinearStep> xs = LinearSteps(src.width, width);
    const std::vector<LinearStep> ys = LinearSteps(src.height, height);
    Plane out = Allocate(width, height, src.channels);
    const int n = src.channels;
    for (int y = 0; y < height; ++y) {
        const uint8_t* r0 = src.Row(ys[y].lo);
        const uint8_t* r1 = src.Row(ys[y].hi);
        const int fy = ys[y].frac;
        uint8_t* o = out.owned.data() + static_cast<size_t>(y) * out.Stride();
        for (int x = 0; x < width; ++x) {
            const int a = xs[x].lo * n, b = xs[x].hi * n, fx = xs[x].frac;
            for (int c = 0; c < n; ++c) {
                const int top = r0[a + c] * (256 - fx) + r0[b + c] * fx;
                const int bottom = r1[a + c] * (256 - fx) + r1[b + c] * fx;
                // The two weights multiply to 65536, so adding 32768 and shifting by 16 gives a
                // rounded byte. The largest value, 255 * 65536, fits an int.
                o[x * n + c] = static_cast<uint8_t>((top * (256 - fy) + bottom * fy + 32768) >> 16);
            }
        }
    }
    return out;
}

// The colour samples and alpha of an image as one interleaved plane; colours multiplied by
// their alpha when `premultiply` is set.
Plane Interleave(const Image& image, bool premultiply) {
    const int c = image.Channels();
    Plane p = Allocate(image.Width(), image.Height(), c + 1);
    for (int y = 0; y < image.Height(); ++y) {
        const uint8_t* in = image.Row(y);
        const uint8_t* a = image.AlphaRow(y);
        uint8_t* o = p.owned.data() + static_cast<size_t>(y) * p.Stride();
        for (int x = 0; x < image.Width(); ++x) {
            const int alpha = a[x];
            for (int k = 0; k < c; ++k) {
                const int v = in[x * c + k];
                // Rounded premultiplication. Example: v=200 with alpha 128 gives (25600 + 127) /
                // 255 = 100.
                o[x * (c + 1) + k] =
                    premultiply ? static_cast<uint8_t>((v * alpha + 127) / 255) : in[x * c + k];
            }
            o[x * (c + 1) + c] = static_cast<uint8_t>(alpha);
        }
    }
    return p;
}

void Deinterleave(const Plane& p, Image& image, bool premultiplied) {
    const int c = image.Channels();
    for (int y = 0; y < p.height; ++y) {
        const uint8_t* in = p.Row(y);
        uint8_t* o = image.Row(y);
        uint8_t* a = image.AlphaRow(y);
        for (int x = 0; x < p.width; ++x) {
            const int alpha = in[x * (c + 1) + c];
            a[x] = static_cast<uint8_t>(alpha);
            for (int k = 0; k < c; ++k) {
                int v = in[x * (c + 1) + k];
                if (premultiplied)
                    v = alpha == 0 ? 0 : std::min(255, (v * 255 + alpha / 2) / alpha);
                o[x * c + k] = static_cast<uint8_t>(v);
            }
        }
    }
}

// Filters an image with alpha in floating point: the kernels' negative lobes may push alpha
// above 255 at an edge, and the colours must be divided by that unclipped alpha, or the edge's
// colour would shift.
void ConvolveWithAlpha(const Image& source, Image& out, const ResampleFilterInfo& filter) {
    const int c = source.Channels(), n = c + 1;
    const int sw = source.Width(), sh = source.Height();
    const int tw = out.Width(), th = out.Height();
    const Taps hTaps = ComputeTaps(sw, tw, filter);
    const Taps vTaps = ComputeTaps(sh, th, filter);
    constexpr float kScale = 1.0f / (1 << kWeightBits);
    // Horizontal first, premultiplying each source row as it is read, so the only
    // floating-point picture held is the intermediate of target width and source height.
    std::vector<float> mid(static_cast<size_t>(tw) * sh * n, 0.0f);
    std::vector<float> line(static_cast<size_t>(sw) * n);
    for (int y = 0; y < sh; ++y) {
        const uint8_t* in = source.Row(y);
        const uint8_t* a = source.AlphaRow(y);
        for (int x = 0; x < sw; ++x) {
            const float alpha = a[x] / 255.0f;
            for (int k = 0; k < c; ++k) line[x * n + k] = in[x * c + k] * alpha;
            line[x * n + c] = a[x];
        }
        // `mid` was zero-filled, so each output pixel accumulates its taps straight into it.
        float* o = &mid[static_cast<size_t>(y) * tw * n];
        for (int x = 0; x < tw; ++x) {
            const int32_t* w = &hTaps.weights[static_cast<size_t>(x) * hTaps.maxTaps];
            for (int t = 0; t < hTaps.count[x]; ++t) {
                const float* p = &line[static_cast<size_t>(hTaps.first[x] + t) * n];
                const float wt = w[t] * kScale;
                for (int k = 0; k < n; ++k) o[x * n + k] += p[k] * wt;
            }
        }
    }
    std::vector<float> row(static_cast<size_t>(tw) * n);
    for (int y = 0; y < th; ++y) {
        std::fill(row.begin(), row.end(), 0.0f);
        const int32_t* w = &vTaps.weights[static_cast<size_t>(y) * vTaps.maxTaps];
        for (int t = 0; t < vTaps.count[y]; ++t) {
            const float* in = &mid[static_cast<size_t>(vTaps.first[y] + t) * tw * n];
            const float wt = w[t] * kScale;
            for (size_t k = 0; k < row.size(); ++k) row[k] += in[k] * wt;
        }
        uint8_t* o = out.Row(y);
        uint8_t* a = out.AlphaRow(y);
        for (int x = 0; x < tw; ++x) {
            const float alpha = row[x * n + c];
            // Alpha is clamped to 0..255 only after the colours below have been divided by the
            // unclipped value.
            a[x] = static_cast<uint8_t>(std::clamp(alpha + 0.5f, 0.0f, 255.0f));
            for (int k = 0; k < c; ++k) {
                // Alpha of 0.5 or less rounds to 0, and its colour is set to 0 rather than divided
                // by a near-zero value.
                const float v = alpha > 0.5f ? row[x * n + k] * 255.0f / alpha : 0.0f;
                o[x * c + k] = static_cast<uint8_t>(std::clamp(v + 0.5f, 0.0f, 255.0f));
            }
        }
    }
}

Plane Run(const Plane& src, int width, int height, const ResampleFilterInfo& filter) {
    switch (filter.method) {
        case ResampleMethod::Stretch:
            return PointSample(src, width, height, false);
        case ResampleMethod::Nearest:
            return PointSample(src, width, height, true);
        case ResampleMethod::FastLinear:
            return FastLinear(src, width, height);
        case ResampleMethod::Convolution:
            break;
    }
    return Convolve(src, width, height, filter);
}

}  // namespace

PixelSize ResampleTargetSize(PixelSize current, PixelSize requested) {
    // 0 keeps the current side, and any other value except -1 is taken as its magnitude.
    auto own = [](int requestedSide, int currentSide) {
        if (requestedSide == 0) return currentSide;
        return std::abs(requestedSide);
    };
    int64_t w = requested.width == -1 ? -1 : own(requested.width, current.width);
    int64_t h = requested.height == -1 ? -1 : own(requested.height, current.height);
    if (w == -1 && h == -1) {
        w = current.width;
        h = current.height;
    } else if (w == -1) {
        // -1 derives a side from the other one, keeping the aspect ratio with integer division.
        // Example: 400x300 asked for (200, -1) gives a height of 200 * 300 / 400 = 150.
        w = current.height > 0 ? h * current.width / current.height : 0;
    } else if (h == -1) {
        h = current.width > 0 ? w * current.height / current.width : 0;
    }
    // A side that rounds to 0 (1000x1 asked for width 10) becomes 1, and sides above int range are
    // capped.
    auto fit = [](int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, 1, INT32_MAX)); };
    return {fit(w), fit(h)};
}

void CheckResampleSize(int width, int height) {
    if (width < 1 || height < 1 || width > kMaxImageSide || height > kMaxImageSide ||
        int64_t{width} * height > kMaxImagePixels) {
        Fail("Cannot resize an image to %dx%d pixels.",
             {std::to_string(width), std::to_string(height)});
    }
}

Image Resampled(const Image& source, int width, int height, ResampleFilterId filterId) {
    const ResampleFilterInfo* filter = FindResampleFilter(static_cast<int>(filterId));
    // Both the filter and the size are checked before the output image is allocated.
    if (!filter) Fail("There is no resampling filter %d.", {std::to_string(int(filterId))});
    CheckResampleSize(width, height);
    if (source.Empty()) Fail("Cannot resize an empty image.");

    Image out(width, height, source.Kind(), source.HasAlpha());
    // Copies the source's parameters onto the new image.
    out.Params() = source.Params();
    // Only convolution kernels can overshoot, so only they need the floating-point path.
    if (source.HasAlpha() && filter->method == ResampleMethod::Convolution) {
        ConvolveWithAlpha(source, out, *filter);
        return out;
    }
    if (source.HasAlpha()) {
        // Point samplers copy pixels whole; the fast linear one has no negative weights, so
        // premultiplied 8-bit samples serve.
        const bool premultiply = filter->method == ResampleMethod::FastLinear;
        Plane src = Interleave(source, premultiply);
        Deinterleave(Run(src, width, height, *filter), out, premultiply);
        return out;
    }
    // Borrows the source pixels without copying them; `owned` stays empty.
    Plane src;
    src.width = source.Width();
    src.height = source.Height();
    src.channels = source.Channels();
    src.data = source.Data();
    // Moves the result buffer into the output image's pixels instead of copying it.
    out.Pixels() = std::move(Run(src, width, height, *filter).owned);
    return out;
}

void Resample(Image& image, int width, int height, ResampleFilterId filter) {
    // The resized image is built completely from `image` before it is assigned back to `image`.
    image = Resampled(image, width, height, filter);
}

}  // namespace tavrik
