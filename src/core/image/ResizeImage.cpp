#include "image/ResizeImage.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/Errors.h"
#include "engine/ParamBlock.h"
#include "files/Renaming.h"
#include "base/NumberText.h"
#include "imaging/Codecs.h"
#include "imaging/ImageHeader.h"

namespace tavrik {

ResizeRequest ReadResizeRequest(const std::string& block) {
    ResizeRequest r;
    r.width = ParseInteger(ParamValue(block, "WIDTH"));
    r.height = ParseInteger(ParamValue(block, "HEIGHT"));
    r.widthUnit = ParseInteger(ParamValue(block, "WIDTH_UNIT"));
    r.heightUnit = ParseInteger(ParamValue(block, "HEIGHT_UNIT"));
    const int filter = ParseInteger(ParamValue(block, "FILTER"));
    if (!FindResampleFilter(filter)) {
        Fail("There is no resampling filter %d (0 to 11).", {std::to_string(filter)});
    }
    r.filter = static_cast<ResampleFilterId>(filter);
    r.boundingRect = ParamFlag(block, "BOUNDING_RECT");
    return r;
}

long long RoundHalfEven(double value) {
    // nearbyint rounds in the current mode, which is round-half-even unless changed; compute it
    // explicitly so nothing depends on the floating-point environment.
    const double floor = std::floor(value);
    const double diff = value - floor;
    double result = floor;
    if (diff > 0.5 || (diff == 0.5 && std::fmod(floor, 2.0) != 0.0)) result = floor + 1.0;
    constexpr double kLimit = 9.0e18;
    if (!(result > -kLimit && result < kLimit)) return result < 0 ? -(1LL << 62) : (1LL << 62);
    return static_cast<long long>(result);
}

namespace {

int ToSide(long long value) {
    // Sizes beyond 32 bits are clamped here and refused by the resampler's limits.
    constexpr long long kMax = std::numeric_limits<int>::max();
    return static_cast<int>(std::clamp(value, -kMax, kMax));
}

}  // namespace

PixelSize ResizeTargetSize(PixelSize image, const ResizeRequest& request) {
    const double w = image.width, h = image.height;
    PixelSize wanted;
    if (request.boundingRect) {
        const double rw = request.width / w;
        const double rh = request.height / h;
        const double r = rw < rh ? rw : rh;  // equal ratios take rh, the same value
        wanted.height = ToSide(RoundHalfEven(h * r));
        wanted.width = ToSide(RoundHalfEven(r * w));
    } else {
        wanted.width = request.widthUnit == 0 ? request.width
                                              : ToSide(RoundHalfEven(request.width / 100.0 * w));
        wanted.height = request.heightUnit == 0 ? request.height
                                                : ToSide(RoundHalfEven(request.height / 100.0 * h));
    }
    return ResampleTargetSize(image, wanted);
}

void WriteImageBack(const Image& image, const std::string& path) {
    RequireSinglePicture(image, path);
    SaveParams params;
    const std::string ext = SplitPath(path).extension;
    if (FormatFromExtension(ext) == ImageFormat::Unknown) params.format = image.Params().format;
    SaveImage(image, path, params);
}

std::string ResizeImageCallback(const std::string& path, const std::string& block) {
    const ResizeRequest request = ReadResizeRequest(block);
    const ResampleFilterInfo& filter = *FindResampleFilter(static_cast<int>(request.filter));

    LoadOptions options;
    PixelSize full{0, 0};
    if (filter.widened && SniffImageFormat(path) == ImageFormat::Jpg) {
        // A smoothing filter averages the source anyway: decoding at a reduced DCT scale that
        // keeps at least twice the target size gives the same picture much faster.
        full = {ReadImageWidth(path), ReadImageHeight(path)};
        if (full.width > 0 && full.height > 0) {
            const PixelSize target = ResizeTargetSize(full, request);
            options.minWidth =
                static_cast<int>(std::min<long long>(2LL * target.width, full.width));
            options.minHeight =
                static_cast<int>(std::min<long long>(2LL * target.height, full.height));
        }
    }
    Image image = LoadImage(path, options);
    // The arithmetic works on the full size even when the decoder delivered a reduced one.
    const bool reduced = full.width > 0 && image.Width() <= full.width &&
                         image.Height() <= full.height &&
                         (image.Width() != full.width || image.Height() != full.height);
    const PixelSize source = reduced ? full : PixelSize{image.Width(), image.Height()};
    const PixelSize target = ResizeTargetSize(source, request);
    if (target.width != image.Width() || target.height != image.Height() || reduced) {
        Resample(image, target.width, target.height, request.filter);
    }
    WriteImageBack(image, path);
    return path;
}

}  // namespace tavrik
