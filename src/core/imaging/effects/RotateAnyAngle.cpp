/*
 * Turns an image about its centre by any angle. Angles within a hair of a quarter turn become
 * exact pixel moves where the canvas shape allows. Every other angle builds a new canvas, fills
 * the bare area with the background colour and reads each target pixel bilinearly from the source
 * point that turns onto it, with row bands running in parallel.
 */
#include "imaging/effects/RotateAnyAngle.h"

#include <cmath>
#include <numbers>
#include <string>

#include "base/Errors.h"
#include "imaging/Transforms.h"
#include "imaging/effects/EffectSupport.h"
#include "imaging/effects/Sampling.h"

namespace tavrik {

namespace {

// The angle in [0, 360).
double Normalised(double angle) {
    double turned = std::fmod(angle, 360.0);
    // fmod keeps the sign of the angle, so -90 gives -90, which is lifted to 270.
    if (turned < 0) turned += 360;
    return turned;
}

// The quarter turn (0..3) an angle is within a hair of, or -1.
int QuarterTurns(double angle) {
    const double quarters = Normalised(angle) / 90;
    const double nearest = std::round(quarters);
    // 359.9999999999 gives quarters of about 4 and nearest 4, and the % 4 below makes that 0, so
    // there is no turn.
    if (std::fabs(quarters - nearest) > 1e-9) return -1;
    return static_cast<int>(nearest) % 4;
}

// Canvas side for a turned side pair, without the rounding noise of the trigonometry.
int CanvasSide(double size) {
    // A side that the trigonometry leaves at 100.0000001 becomes 100, not 101, and is never less
    // than one pixel.
    return std::max(1, static_cast<int>(std::ceil(size - 1e-6)));
}

}  // namespace

bool RotateSettings::IsIdentity() const {
    return QuarterTurns(angle) == 0;
}

Image RotateAnyAngle(const Image& source, const RotateSettings& settings) {
    if (source.Empty()) return source;
    const int quarters = QuarterTurns(settings.angle);
    const bool square = source.Width() == source.Height();
    if (quarters == 0) return source;
    if (quarters == 2) return Transformed(source, Transform::Rotate180);
    // A quarter turn of a non-square picture on a kept canvas can't be a pixel move, so it falls
    // through to resampling with clipped corners.
    if (quarters > 0 && (settings.growCanvas || square)) {
        return Transformed(source, quarters == 1 ? Transform::Rotate90Ccw : Transform::Rotate90Cw);
    }

    const double radians = Normalised(settings.angle) * std::numbers::pi / 180;
    const double cosine = std::cos(radians), sine = std::sin(radians);
    // The canvas is the turned picture's bounding box. For example, 200x100 at 30 degrees gives
    // 200*0.866+100*0.5 = 223.2, so 224 wide, and 200*0.5+100*0.866 = 186.6, so 187 high.
    const int width =
        settings.growCanvas
            ? CanvasSide(std::fabs(source.Width() * cosine) + std::fabs(source.Height() * sine))
            : source.Width();
    const int height =
        settings.growCanvas
            ? CanvasSide(std::fabs(source.Width() * sine) + std::fabs(source.Height() * cosine))
            : source.Height();
    if (width > kMaxImageSide || height > kMaxImageSide ||
        static_cast<int64_t>(width) * height > kMaxImagePixels) {
        Fail("The turned picture would be larger than %d pixels a side",
             {std::to_string(kMaxImageSide)});
    }
    const bool transparent = settings.transparentBackground || source.HasAlpha();
    Image result(width, height, source.Kind(), transparent);
    result.Params() = source.Params();

    // This is the colour beyond the source edges: the background's red, green and blue bytes, or
    // their luma for a grey image. Its alpha is 0 when transparent and 255 otherwise.
    uint8_t outside[4];
    const uint8_t rgb[3] = {static_cast<uint8_t>(settings.background >> 16),
                            static_cast<uint8_t>(settings.background >> 8),
                            static_cast<uint8_t>(settings.background)};
    if (source.Channels() == 3) {
        std::copy(rgb, rgb + 3, outside);
        outside[3] = transparent ? 0 : 255;
    } else {
        outside[0] = effects::Luma(rgb[0], rgb[1], rgb[2]);
        outside[1] = transparent ? 0 : 255;
    }
    const effects::BilinearSampler sampler(source, outside);
    const int channels = source.Channels();

    // Each target pixel centre, measured from the target's centre, turned back by the angle
    // gives the source point it shows (y grows downwards, so counter-clockwise on screen is
    // clockwise in these coordinates).
    const double sourceCx = source.Width() / 2.0, sourceCy = source.Height() / 2.0;
    const double targetCx = width / 2.0, targetCy = height / 2.0;
    effects::ForEachRowBand(
        height,
        [&](int top, int bottom) {
            for (int y = top; y < bottom; ++y) {
                const double dy = y + 0.5 - targetCy;
                const double dx0 = 0.5 - targetCx;
                // This is the source point of the row's first pixel. Each step right in the target
                // adds (cosine, sine), as the loop below does, so the rotation is not worked out
                // again for every pixel.
                double u = sourceCx + dx0 * cosine - dy * sine;
                double v = sourceCy + dx0 * sine + dy * cosine;
                uint8_t* out = result.Row(y);
                uint8_t* alpha = transparent ? result.AlphaRow(y) : nullptr;
                for (int x = 0; x < width; ++x, u += cosine, v += sine) {
                    const uint8_t a = sampler.Sample(static_cast<float>(u), static_cast<float>(v),
                                                     out + x * channels);
                    if (alpha) alpha[x] = a;
                }
            }
        },
        static_cast<int64_t>(width) * channels * 4);
    return result;
}

}  // namespace tavrik
