/*
 * Checks that ReadImageWidth, ReadImageHeight and ReadImageSize report a picture's size from its
 * file. The parameterised test encodes one 203 x 117 photo in each listed format and variant and
 * reads the size back. A table test feeds hand-made and damaged files, expecting 0 for both
 * dimensions where no size can be had. A last test compares the header size of TIFF fixtures with
 * the size LoadImage decodes.
 */
#include <gtest/gtest.h>

#include "TestFiles.h"
#include "TestImages.h"
#include "imaging/Codecs.h"
#include "imaging/ImageHeader.h"

namespace tavrik {
namespace {

struct HeaderCase {
    const char* name;
    ImageFormat format;
    SaveParams params;
};

// Os2 and Rle each return default SaveParams with one switch set, for the bmp_os2 and tga_rle
// cases.
SaveParams Os2() {
    SaveParams p;
    p.os2Bitmap = true;
    return p;
}
SaveParams Rle() {
    SaveParams p;
    p.rle = true;
    return p;
}

class ImageHeaderTest : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(ImageHeaderTest, ReadsWidthAndHeightOfEveryFormat) {
    test::TempDir dir;
    const std::string path = dir / "picture";
    // Different width and height, neither a multiple of 8, so a swap or a rounding shows.
    test::WriteFile(path,
                    EncodeImage(test::MakePhoto(203, 117), GetParam().format, GetParam().params));
    EXPECT_EQ(ReadImageWidth(path), 203);
    EXPECT_EQ(ReadImageHeight(path), 117);
    const ImageSize size = ReadImageSize(path);
    EXPECT_EQ(size.width, 203);
    EXPECT_EQ(size.height, 117);
}

// The last argument names each case after its name field, giving test names such as
// Formats/ImageHeaderTest.ReadsWidthAndHeightOfEveryFormat/bmp_os2.
INSTANTIATE_TEST_SUITE_P(
    Formats, ImageHeaderTest,
    ::testing::Values(
        HeaderCase{"jpg", ImageFormat::Jpg, {}}, HeaderCase{"png", ImageFormat::Png, {}},
        HeaderCase{"gif", ImageFormat::Gif, {}}, HeaderCase{"bmp", ImageFormat::Bmp, {}},
        HeaderCase{"bmp_os2", ImageFormat::Bmp, Os2()}, HeaderCase{"tif", ImageFormat::Tif, {}},
        HeaderCase{"tga", ImageFormat::Tga, {}}, HeaderCase{"tga_rle", ImageFormat::Tga, Rle()},
        HeaderCase{"pcx", ImageFormat::Pcx, {}}, HeaderCase{"ppm", ImageFormat::Ppm, {}},
        HeaderCase{"pgm", ImageFormat::Pgm, {}}, HeaderCase{"pbm", ImageFormat::Pbm, {}},
        HeaderCase{"jp2", ImageFormat::Jp2, {}}, HeaderCase{"j2k", ImageFormat::J2k, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ImageHeaderFilesTest, OddLayoutsAreFollowed) {
    test::TempDir dir;
    struct Row {
        const char* name;
        std::string bytes;
        int width, height;
    };
    // A JPEG whose frame header lies behind a 60 KB EXIF block (beyond the first read).
    Image photo = test::MakePhoto(33, 21);
    // An APP1 marker (0xE1) with the six-byte Exif prefix and 60000 filler bytes is placed ahead
    // of the frame header. The reader must therefore step over segments by their lengths to reach
    // the size.
    photo.Params().jpegMarkers = {{0xE1, std::string("Exif\0\0", 6) + std::string(60000, 'x')}};
    // A width and height of 0 means no size is expected. The PNG row has the signature, IHDR
    // length and type, but ends before the width. The JPEG row is SOI followed directly by EOI.
    // The ASCII row puts comments and a leading space between the numbers.
    const Row rows[] = {
        {"jpeg behind big exif", EncodeImage(photo, ImageFormat::Jpg), 33, 21},
        {"ascii pnm with comments", "P3\n# made by hand\n 12 # width\n7\n255\n", 12, 7},
        {"pbm without maxval", "P1\n5 3\n", 5, 3},
        {"not an image", "just some text that is long enough to be read", 0, 0},
        {"empty file", "", 0, 0},
        {"png cut before its size", std::string("\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR", 16), 0, 0},
        {"jpeg without a frame", std::string("\xFF\xD8\xFF\xD9", 4), 0, 0},
    };
    // Every row is written to the same path, each replacing the last.
    for (const Row& row : rows) {
        const std::string path = dir / "file";
        test::WriteFile(path, row.bytes);
        EXPECT_EQ(ReadImageWidth(path), row.width) << row.name;
        EXPECT_EQ(ReadImageHeight(path), row.height) << row.name;
    }
    // A missing file and a directory both give 0; an exception would fail the test.
    EXPECT_EQ(ReadImageWidth(dir / "missing.jpg"), 0);
    EXPECT_EQ(ReadImageHeight(dir.Path()), 0);
}

// The size the header gives is the size the decoder gives: TIFF pictures whose orientation
// turns them a quarter swap width and height, and BigTIFF is read like classic TIFF.
TEST(ImageHeaderFilesTest, TiffSizeIsTheDecodedSize) {
    // TAVRIK_FIXTURES_DIR is defined by the build. The names cover orientations 1, 4, 5 and 8 and
    // one BigTIFF file.
    const std::string fixtures = std::string(TAVRIK_FIXTURES_DIR) + "/imaging/";
    for (const char* name : {"tif_orientation1.tif", "tif_orientation4.tif", "tif_orientation5.tif",
                             "tif_orientation8.tif", "tif_bigtiff.tif"}) {
        const Image decoded = LoadImage(fixtures + name);
        const ImageSize size = ReadImageSize(fixtures + name);
        EXPECT_EQ(size.width, decoded.Width()) << name;
        EXPECT_EQ(size.height, decoded.Height()) << name;
    }
}

}  // namespace
}  // namespace tavrik
