/*
 * Reads a resize block into a ResizeRequest, works out the size it asks for, and scales and
 * rewrites an image file over itself. ReadResizeRequest checks every number first.
 * ResizeTargetSize turns a box fit or pixel and percent values into wanted sides, then applies
 * ResampleTargetSize. ResizedImageBytes decodes (a JPEG possibly at a reduced scale), resamples
 * and encodes through WrittenBackBytes. ResizeImageFile and WriteImageBack hand those bytes to
 * WriteFileSafely.
 */
#include "image/ResizeImage.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/Errors.h"
#include "base/NumberText.h"
#include "engine/ParamBlock.h"
#include "files/Renaming.h"
#include "imaging/Codecs.h"
#include "imaging/ImageHeader.h"
#include "imaging/ResampleFilter.h"
#include "platform/SafeFile.h"

namespace tavrik {

namespace {

// -1 derives the side from the other one keeping the proportions; 0 keeps the side.
const OperationKey& WidthKey() {
    // Built once on first use and shared by ResizeOperationKeys and ReadResizeRequest; its range
    // is -1 to 65535.
    static const OperationKey key = IntegerKey(
        ResizeKeys::kWidth, "", "new width: pixels, percent (WIDTH_UNIT=1) or the box width; 0 keeps it", -1,
        65535);
    return key;
}

const OperationKey& HeightKey() {
    static const OperationKey key = IntegerKey(
        ResizeKeys::kHeight, "", "new height: pixels, percent (HEIGHT_UNIT=1) or the box height", -1, 65535);
    return key;
}

// Filter names in ResampleFilters() order, offered as FILTER's choices.
std::vector<std::string> FilterNames() {
    std::vector<std::string> names;
    for (const auto& f : ResampleFilters()) names.emplace_back(f.name);
    return names;
}

}  // namespace

std::vector<OperationKey> ResizeOperationKeys() {
    return {
        WidthKey(),
        HeightKey(),
        {ResizeKeys::kWidthUnit, KeyType::Choice, "0", "unit of WIDTH", {"Pixels", "Percent"}},
        {ResizeKeys::kHeightUnit, KeyType::Choice, "0", "unit of HEIGHT", {"Pixels", "Percent"}},
        {ResizeKeys::kBoundingRect,
         KeyType::Flag,
         "0",
         "1: fit into the box WIDTH x HEIGHT pixels keeping the aspect ratio",
         {}},
        {ResizeKeys::kUseFilter, KeyType::Flag, "1", "kept for the dialogs; always 1", {}},
        {ResizeKeys::kFilter, KeyType::Choice, "0", "resampling filter", FilterNames()},
    };
}

ResizeRequest ReadResizeRequest(const std::string& block) {
    ResizeRequest r;
    // WIDTH and HEIGHT are range-checked by their keys. The units and FILTER are parsed with no
    // range, so any nonzero unit means percent.
    r.width = ReadIntegerKey(block, WidthKey());
    r.height = ReadIntegerKey(block, HeightKey());
    r.widthUnit = ParseInteger(ParamValue(block, ResizeKeys::kWidthUnit));
    r.heightUnit = ParseInteger(ParamValue(block, ResizeKeys::kHeightUnit));
    const int filter = ParseInteger(ParamValue(block, ResizeKeys::kFilter));
    // This is the only check that the filter exists; ResizedImageBytes dereferences
    // FindResampleFilter without one.
    if (!FindResampleFilter(filter)) {
        Fail("There is no resampling filter %d (0 to 11).", {std::to_string(filter)});
    }
    r.filter = static_cast<ResampleFilterId>(filter);
    r.boundingRect = ParamFlag(block, ResizeKeys::kBoundingRect);
    return r;
}

// For example, 2.5 has floor 2 (even) and stays 2, 3.5 goes to 4, and -2.5 has floor -3 (odd) and
// goes to -2. NaN, and values beyond ±9e18, give ±2^62 (NaN gives +2^62).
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

// For example, 2^62 from RoundHalfEven becomes 2147483647.
int ToSide(long long value) {
    // Sizes beyond 32 bits are clamped here and refused by the resampler's limits.
    constexpr long long kMax = std::numeric_limits<int>::max();
    return static_cast<int>(std::clamp(value, -kMax, kMax));
}

}  // namespace

PixelSize ResizeTargetSize(PixelSize image, const ResizeRequest& request) {
    const double w = image.width, h = image.height;
    PixelSize wanted;
    // The smaller ratio keeps both sides inside the box: 4000x3000 into 800x800 gives r = 0.2 and
    // a result of 800x600.
    if (request.boundingRect) {
        const double rw = request.width / w;
        const double rh = request.height / h;
        const double r = rw < rh ? rw : rh;  // equal ratios take rh, the same value
        wanted.height = ToSide(RoundHalfEven(h * r));
        wanted.width = ToSide(RoundHalfEven(r * w));
    } else {
        // Pixel values, 0 and -1 included, pass through unchanged. A percent of 50 on a width of
        // 1001 gives 500.5, which rounds to 500.
        wanted.width = request.widthUnit == 0 ? request.width
                                              : ToSide(RoundHalfEven(request.width / 100.0 * w));
        wanted.height = request.heightUnit == 0 ? request.height
                                                : ToSide(RoundHalfEven(request.height / 100.0 * h));
    }
    return ResampleTargetSize(image, wanted);
}

// The extension wins: a PNG picture in a file named .jpg is written back as JPEG.
ImageFormat WrittenBackFormat(const std::string& path, ImageFormat loaded) {
    const ImageFormat named = FormatFromExtension(SplitPath(path).extension);
    return named != ImageFormat::Unknown ? named : loaded;
}

// A picture with more than one frame is refused before encoding; only the format is set in the
// save parameters.
std::string WrittenBackBytes(const Image& image, const std::string& path) {
    RequireSinglePicture(image, path);
    SaveParams params;
    params.format = WrittenBackFormat(path, image.Params().format);
    return EncodeImageFile(image, path, params);
}

void WriteImageBack(const Image& image, const std::string& path) {
    WriteFileSafely(path, WrittenBackBytes(image, path));
}

std::string ResizeImageCallback(const std::string& path, const std::string& block) {
    return ResizeImageFile(path, ReadResizeRequest(block));
}

std::string ResizeImageFile(const std::string& path, const ResizeRequest& request) {
    WriteFileSafely(path, ResizedImageBytes(path, request));
    return path;
}

std::string ResizedImageBytes(const std::string& path, const ResizeRequest& request) {
    // The request's filter must exist, as ReadResizeRequest ensures.
    const ResampleFilterInfo& filter = *FindResampleFilter(static_cast<int>(request.filter));

    LoadOptions options;
    PixelSize full{0, 0};
    // `full` stays 0x0 unless this branch reads the header, and that keeps `reduced` false below.
    if (filter.widened && SniffImageFormat(path) == ImageFormat::Jpg) {
        // A smoothing filter averages the source anyway: decoding at a reduced DCT scale that
        // keeps at least twice the target size gives the same picture much faster.
        full = {ReadImageWidth(path), ReadImageHeight(path)};
        // A header size that is not positive skips the reduced decode.
        if (full.width > 0 && full.height > 0) {
            const PixelSize target = ResizeTargetSize(full, request);
            // For 4000x3000 to 800x600, the minimum is 1600x1200. A target of 3000 wide gives
            // 6000, which is capped at 4000, so the picture is decoded at full size. The 2LL keeps
            // the product from overflowing an int.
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
    // Percent and box arithmetic use the file's true size, so 50% of a 4000-pixel side is still
    // 2000 after a reduced decode.
    const PixelSize source = reduced ? full : PixelSize{image.Width(), image.Height()};
    const PixelSize target = ResizeTargetSize(source, request);
    // A reduced decode is always resampled, even when it already has the target size.
    if (target.width != image.Width() || target.height != image.Height() || reduced) {
        Resample(image, target.width, target.height, request.filter);
    }
    return WrittenBackBytes(image, path);
}

}  // namespace tavrik
