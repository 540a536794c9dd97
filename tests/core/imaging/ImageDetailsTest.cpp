/*
 * Checks the two text helpers that describe a picture. FileSizeText turns a byte count into whole
 * bytes, KB or MB. ImageTypeDescription turns ImageParams into the format's name on one line and
 * how the picture is stored on a second. Both tests run a table of cases in a loop.
 */
#include <gtest/gtest.h>

#include "imaging/ImageDetails.h"

namespace tavrik {
namespace {

// The unit changes only once a whole kilobyte or megabyte is reached, and values round down. 52000
// bytes is 50.78 KB and gives 50KB, and one byte short of 5 MB gives 4MB. There is no unit above
// MB: 3 << 40 bytes is 3 << 20, which is 3145728 MB.
TEST(ImageDetailsTest, SizeTextSwitchesUnitsAtWholeKilobytesAndMegabytes) {
    const struct {
        uint64_t bytes;
        const char* text;
    } cases[] = {
        {0, "0 bytes"},    {1023, "1023 bytes"},    {1024, "1KB"},
        {52000, "50KB"},   {1048575, "1023KB"},     {1048576, "1MB"},
        {5u << 20, "5MB"}, {(5u << 20) - 1, "4MB"}, {uint64_t{3} << 40, "3145728MB"},
    };
    // The byte count is streamed into the failure message so the failing row is named.
    for (const auto& c : cases) EXPECT_EQ(FileSizeText(c.bytes), c.text) << c.bytes;
}

TEST(ImageDetailsTest, TypeDescriptionNamesTheFormatThenHowItIsStored) {
    // Builds one row's params: a default ImageParams with the format set, then changed by the
    // row's lambda. This way each row sets only the fields its text depends on.
    auto params = [](ImageFormat format, auto change) {
        ImageParams p;
        p.format = format;
        change(p);
        return p;
    };
    const struct {
        ImageParams params;
        const char* text;
    } cases[] = {
        {params(ImageFormat::Jpg,
                [](ImageParams& p) {
                    // The comma operator joins the three assignments into one statement. A
                    // jpegSubsampling of 2 is expected to read as 4:2:0.
                    p.jpegQuality = 90, p.jpegProgressive = true, p.jpegSubsampling = 2;
                }),
         "JPEG Bitmap (JPG)\n24-bit colour, quality 90, progressive, 4:2:0"},
        {params(ImageFormat::Png, [](ImageParams& p) { p.samplesPerPixel = 4; }),
         "Portable Network Graphics (PNG)\n32-bit colour with alpha"},
        {params(ImageFormat::Bmp, [](ImageParams& p) { p.bmpOs2 = true, p.indexed = true; }),
         "OS/2 Bitmap (BMP)\n8-bit indexed colour"},
        {params(
             ImageFormat::Tif,
             [](ImageParams& p) { p.tiffCompression = 4, p.bitsPerSample = 1, p.frameCount = 3; }),
         "TIFF Bitmap (TIF)\n1-bit black and white, CCITT Group 4, 3 pages"},
        {params(ImageFormat::Pgm, [](ImageParams& p) { p.samplesPerPixel = 1; }),
         "Portable GreyMap (PGM)\n8-bit grey"},
        {params(ImageFormat::Unknown, [](ImageParams&) {}), "Unknown"},
    };
    for (const auto& c : cases) EXPECT_EQ(ImageTypeDescription(c.params), c.text);
}

}  // namespace
}  // namespace tavrik
