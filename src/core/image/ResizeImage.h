#pragma once

#include <string>
#include <vector>

#include "engine/OperationKey.h"

#include "imaging/Resample.h"

namespace tavrik {

// The keys of a resize block, read as numbers before any file is touched.
struct ResizeRequest {
    int width = 0;              // WIDTH: pixels, percent, or the box width
    int height = 0;             // HEIGHT
    int widthUnit = 0;          // WIDTH_UNIT: 0 pixels, anything else percent
    int heightUnit = 0;         // HEIGHT_UNIT
    bool boundingRect = false;  // BOUNDING_RECT "1": fit into the box keeping the aspect ratio
    ResampleFilterId filter = ResampleFilterId::None;  // FILTER 0..11
};

// The keys of a resize block, with their ranges.
std::vector<OperationKey> ResizeOperationKeys();

// Reads a resize block. Throws TavrikError "'%s' is not a valid integer value" for a WIDTH,
// HEIGHT, WIDTH_UNIT, HEIGHT_UNIT or FILTER that is not a whole number, names the FILTER
// when it is outside 0..11, and refuses a WIDTH or HEIGHT outside -1..65535.
ResizeRequest ReadResizeRequest(const std::string& block);

// The nearest whole number, halves going to the even neighbour (50.5 gives 50, 51.5 gives 52).
long long RoundHalfEven(double value);

// The size a resize request gives an image of the given size: the box fit or the pixel and
// percent arithmetic, then the resampler's rules for 0 and negative sides (see
// ResampleTargetSize).
PixelSize ResizeTargetSize(PixelSize image, const ResizeRequest& request);

// File-pass callback of Resize: scales the image file to the size the block asks for with its
// filter and writes it back over itself with the format parameters of its load. A JPEG that
// is shrunk at least by half with a smoothing filter is decoded at a reduced scale that stays
// at least twice the target size. Returns the path unchanged. Throws TavrikError naming the
// file when it cannot be decoded or written; it is then left untouched.
std::string ResizeImageCallback(const std::string& path, const std::string& block);

// Scales the image file as the request asks (its filter must exist); the work of
// ResizeImageCallback once the block is read.
std::string ResizeImageFile(const std::string& path, const ResizeRequest& request);
// The bytes ResizeImageFile writes back, worked out without writing; throws as it does.
std::string ResizedImageBytes(const std::string& path, const ResizeRequest& request);

// The format an image loaded as `loaded` is written back in to `path`: the one its extension
// names, else the one it was loaded from.
ImageFormat WrittenBackFormat(const std::string& path, ImageFormat loaded);

// Writes an image back to its own file: the writer the extension chooses, or the format it
// was loaded from when the extension names none, with the format parameters of its load.
void WriteImageBack(const class Image& image, const std::string& path);
// The bytes WriteImageBack writes; throws as it does before it writes.
std::string WrittenBackBytes(const class Image& image, const std::string& path);

// The key names of a resize block.
struct ResizeKeys {
    static constexpr const char* kWidth = "WIDTH";
    static constexpr const char* kHeight = "HEIGHT";
    static constexpr const char* kWidthUnit = "WIDTH_UNIT";
    static constexpr const char* kHeightUnit = "HEIGHT_UNIT";
    static constexpr const char* kBoundingRect = "BOUNDING_RECT";
    static constexpr const char* kUseFilter = "USE_FILTER";
    static constexpr const char* kFilter = "FILTER";
};

}  // namespace tavrik
