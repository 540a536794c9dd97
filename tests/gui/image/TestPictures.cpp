/*
 * Builds small pictures for the GUI tests: a flat colour with an optional uniform alpha plane, and
 * a gradient saved to disk through the core's writer. It also reads a pixel's colour back from a
 * Qt image with the alpha byte masked off.
 */
#include "TestPictures.h"

#include "imaging/Codecs.h"

namespace tavrik::test {

Image FlatPicture(int width, int height, uint32_t rgb, int alpha) {
    Image image(width, height, PixelKind::Rgb8, alpha >= 0);
    for (int y = 0; y < height; ++y) {
        uint8_t* row = image.Row(y);
        for (int x = 0; x < width; ++x) {
            row[x * 3] = static_cast<uint8_t>(rgb >> 16);
            row[x * 3 + 1] = static_cast<uint8_t>(rgb >> 8);
            row[x * 3 + 2] = static_cast<uint8_t>(rgb);
        }
        // A negative alpha means no alpha plane: the image is created without one and this fill is
        // skipped.
        if (alpha >= 0) std::fill_n(image.AlphaRow(y), width, static_cast<uint8_t>(alpha));
    }
    return image;
}

void WritePicture(const std::string& path, int width, int height) {
    Image image(width, height, PixelKind::Rgb8);
    for (int y = 0; y < height; ++y) {
        uint8_t* row = image.Row(y);
        for (int x = 0; x < width; ++x) {
            row[x * 3] = static_cast<uint8_t>(x * 255 / width);
            row[x * 3 + 1] = static_cast<uint8_t>(y * 255 / height);
            row[x * 3 + 2] = static_cast<uint8_t>((x + y) & 0xFF);
        }
    }
    SaveImage(image, path);
}

uint32_t RgbAt(const QImage& image, int x, int y) {
    return image.pixel(x, y) & 0xFFFFFF;
}

}  // namespace tavrik::test
