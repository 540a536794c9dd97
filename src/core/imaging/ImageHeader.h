#pragma once

#include <string>
#include <string_view>

namespace tavrik {

// Pixel width of an image file read from its header alone (JPEG, PNG, GIF, BMP, TIFF, TGA, PCX,
// PNM, JP2, J2K); 0 when the file cannot be read or is not an image.
int ReadImageWidth(const std::string& path);

// Pixel height, as ReadImageWidth.
int ReadImageHeight(const std::string& path);

// Width and height of an image file from one read of its header; both 0 when unreadable.
struct ImageSize {
    int width = 0;
    int height = 0;
};
ImageSize ReadImageSize(const std::string& path);

// The size a picture held in memory announces, and the bytes a pixel takes once decoded (its
// 8-bit planes, and the 16-bit samples kept beside them for deeper pictures; 4 when the header
// does not say); all 0 when the header cannot be read.
struct ImageLayout {
    int width = 0;
    int height = 0;
    int bytesPerPixel = 0;
};
ImageLayout ReadImageLayout(std::string_view bytes);

}  // namespace tavrik
