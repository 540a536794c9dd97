#include "imaging/Thumbnail.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "imaging/Codecs.h"
#include "imaging/JpegEighth.h"
#include "imaging/PictureLimits.h"
#include "platform/SafeFile.h"

namespace tavrik {

namespace {
// Larger read buffers are given back after the thumbnail.
constexpr size_t kThumbnailBufferKept = size_t{32} << 20;
}  // namespace

PixelSize FitInBox(PixelSize size, PixelSize box) {
    if (size.width <= box.width && size.height <= box.height) return size;
    const double scale = std::min(static_cast<double>(box.width) / size.width,
                                  static_cast<double>(box.height) / size.height);
    return {std::max(1, static_cast<int>(std::lround(size.width * scale))),
            std::max(1, static_cast<int>(std::lround(size.height * scale)))};
}

Image LoadThumbnail(const std::string& path, int maxWidth, int maxHeight) {
    const PixelSize box{std::max(1, maxWidth), std::max(1, maxHeight)};
    // The thumbnail workers read one photo after another: each keeps its buffer for the next,
    // rather than fault in a fresh one for every file (up to a size worth keeping).
    thread_local std::string bytes;
    if (!ReadRegularFile(path, bytes)) bytes = ReadFileBytes(path);  // throws the reason
    struct Release {
        ~Release() {
            if (bytes.capacity() > kThumbnailBufferKept) std::string().swap(bytes);
        }
    } release;
    // A photo at least twice the thumbnail's size at one eighth: its blocks' DC terms alone are
    // picture enough, subsampled colour included.
    // Both ways of decoding below are checked against the limits (DecodeImage itself checks).
    ClaimPictureRoom(bytes, path);
    std::optional<Image> eighth;
    if (bytes.size() > 3 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
        static_cast<unsigned char>(bytes[1]) == 0xD8) {
        eighth = DecodeJpegEighth(bytes);
        if (eighth) {
            const PixelSize fitted = FitInBox({eighth->Width(), eighth->Height()}, box);
            if (eighth->Width() < 2 * fitted.width || eighth->Height() < 2 * fitted.height) {
                eighth.reset();
            }
        }
    }
    Image image;
    if (eighth) {
        image = std::move(*eighth);
    } else {
        LoadOptions options;
        // Both sides at least the box's: whatever the proportions, the fitted size is covered.
        options.minWidth = box.width;
        options.minHeight = box.height;
        options.keepMarkers = false;
        image = DecodeImage(bytes, path, options);
    }
    const PixelSize fitted = FitInBox({image.Width(), image.Height()}, box);
    if (fitted != PixelSize{image.Width(), image.Height()}) {
        Resample(image, fitted.width, fitted.height, ResampleFilterId::Triangle);
    }
    return image;
}

}  // namespace tavrik
