#include "imaging/Thumbnail.h"

#include <algorithm>
#include <cmath>

#include "imaging/Codecs.h"

namespace tavrik {

PixelSize FitInBox(PixelSize size, PixelSize box) {
    if (size.width <= box.width && size.height <= box.height) return size;
    const double scale = std::min(static_cast<double>(box.width) / size.width,
                                  static_cast<double>(box.height) / size.height);
    return {std::max(1, static_cast<int>(std::lround(size.width * scale))),
            std::max(1, static_cast<int>(std::lround(size.height * scale)))};
}

Image LoadThumbnail(const std::string& path, int maxWidth, int maxHeight) {
    LoadOptions options;
    // Both sides at least the box's: whatever the proportions, the fitted size is then covered.
    options.minWidth = std::max(1, maxWidth);
    options.minHeight = std::max(1, maxHeight);
    options.keepMarkers = false;
    Image image = LoadImage(path, options);
    const PixelSize fitted =
        FitInBox({image.Width(), image.Height()}, {std::max(1, maxWidth), std::max(1, maxHeight)});
    if (fitted != PixelSize{image.Width(), image.Height()}) {
        Resample(image, fitted.width, fitted.height, ResampleFilterId::Triangle);
    }
    return image;
}

}  // namespace tavrik
