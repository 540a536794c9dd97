/*
 * Exercises the file-level resize path. It parses a CRLF key=value request block, turns it into a
 * target pixel size and rewrites an image file in place. The target-size cases are worked by hand
 * so the arithmetic can be checked without images. The file tests then run every filter index
 * against real PNG, JPEG and BMP files, and check that failures leave the file's bytes untouched.
 * The last test checks that decoding a large JPEG at a reduced scale gives nearly the same picture
 * as filtering the full decode.
 */
#include "image/ResizeImage.h"

#include <gtest/gtest.h>

#include "ImageFixtures.h"
#include "TestFiles.h"
#include "base/Errors.h"
#include "imaging/Codecs.h"
#include "imaging/ImageHeader.h"

namespace tavrik {
namespace {

using test::MakePhoto;
using test::TempDir;

// Builds a request block in the format ReadResizeRequest parses, with USE_FILTER always set to 1,
// so each case only varies the sizes, units, box flag and filter.
std::string Block(const std::string& w, const std::string& h, int wUnit, int hUnit, bool box,
                  int filter) {
    return "WIDTH=" + w + "\r\nHEIGHT=" + h + "\r\nWIDTH_UNIT=" + std::to_string(wUnit) +
           "\r\nHEIGHT_UNIT=" + std::to_string(hUnit) + "\r\nBOUNDING_RECT=" + (box ? "1" : "0") +
           "\r\nUSE_FILTER=1\r\nFILTER=" + std::to_string(filter) + "\r\n";
}

// The ties go to the even neighbour, so 50.5 gives 50, 51.5 gives 52 and -1.5 gives -2. Values
// just off the half, such as 2.4999 and 2.5001, round to the nearest integer as usual.
TEST(RoundHalfEven, SendsHalvesToTheEvenNeighbour) {
    const std::pair<double, long long> cases[] = {{50.5, 50},   {51.5, 52},  {0.5, 0},  {1.5, 2},
                                                  {2.4999, 2},  {2.5001, 3}, {-0.5, 0}, {-1.5, -2},
                                                  {380.0, 380}, {-2.6, -3}};
    for (auto [value, expected] : cases) EXPECT_EQ(RoundHalfEven(value), expected) << value;
}

TEST(ResizeTargetSize, WorksOutBoxPixelAndPercentSizes) {
    struct Case {
        const char* name;
        PixelSize image;
        std::string block;
        PixelSize expected;
    };
    // A box scales the picture by the smaller of the two ratios, whatever the units. For example,
    // 1000x500 in 760x420 uses min(0.76, 0.84) = 0.76, giving 760x380, and 400x300 uses min(1.9,
    // 1.4) = 1.4, giving 560x420. Percent sides are rounded with RoundHalfEven: 50% of 101x103 is
    // 50.5x51.5, which gives 50x52. A box of 5x100 on 4x2 scales by 1.25, so the height of 2.5
    // becomes 2.
    const Case cases[] = {
        {"box, wide picture", {1000, 500}, Block("760", "420", 0, 0, true, 1), {760, 380}},
        {"box enlarges a small picture",
         {400, 300},
         Block("760", "420", 0, 0, true, 1),
         {560, 420}},
        {"thumbnail box, landscape", {640, 480}, Block("100", "100", 0, 0, true, 1), {100, 75}},
        {"thumbnail box, portrait", {480, 640}, Block("100", "100", 0, 0, true, 1), {75, 100}},
        {"box ignores the units", {1000, 500}, Block("760", "420", 1, 1, true, 1), {760, 380}},
        {"box, equal ratios", {200, 100}, Block("100", "50", 0, 0, true, 1), {100, 50}},
        {"box rounds halves to even", {4, 2}, Block("5", "100", 0, 0, true, 1), {5, 2}},
        {"percent rounds halves to even", {101, 103}, Block("50", "50", 1, 1, false, 0), {50, 52}},
        {"pixels", {640, 480}, Block("320", "200", 0, 0, false, 0), {320, 200}},
        {"width 0 keeps the width", {640, 480}, Block("0", "100", 0, 0, false, 0), {640, 100}},
        {"percent and pixels mixed", {640, 480}, Block("25", "30", 1, 0, false, 0), {160, 30}},
        {"any non-zero unit means percent",
         {640, 480},
         Block("50", "50", 7, 1, false, 0),
         {320, 240}},
        {"-1 keeps the proportions", {640, 480}, Block("-1", "240", 0, 0, false, 0), {320, 240}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ResizeTargetSize(c.image, ReadResizeRequest(c.block)), c.expected);
    }
    EXPECT_EQ(ResizeTargetSize({640, 480}, ReadResizeRequest(Block("0", "0", 1, 1, false, 0))),
              (PixelSize{640, 480}));
    // 1% of 640x480 is 6.4x4.8, which rounds to 6x5.
    EXPECT_EQ(ResizeTargetSize({640, 480}, ReadResizeRequest(Block("1", "1", 1, 1, false, 0))),
              (PixelSize{6, 5}));
    EXPECT_EQ(ResizeTargetSize({640, 480}, ReadResizeRequest(Block("0", "0", 0, 0, true, 0))),
              (PixelSize{640, 480}))
        << "a box of 0 keeps the size";
}

TEST(ReadResizeRequest, RefusesValuesThatAreNotWholeNumbers) {
    struct Case {
        std::string block;
        const char* message;
    };
    // The last block has no BOUNDING_RECT, USE_FILTER or FILTER lines, and it fails with the same
    // message as an empty value.
    const Case cases[] = {
        {Block("", "100", 0, 0, false, 0), "'' is not a valid integer value"},
        {Block("12px", "100", 0, 0, false, 0), "'12px' is not a valid integer value"},
        {Block("10", "abc", 0, 0, false, 0), "'abc' is not a valid integer value"},
        {Block("10", "10", 0, 0, false, 12), "There is no resampling filter 12 (0 to 11)."},
        {"WIDTH=1\r\nHEIGHT=1\r\nWIDTH_UNIT=0\r\nHEIGHT_UNIT=0\r\n",
         "'' is not a valid integer value"},
    };
    for (const auto& c : cases) {
        try {
            ReadResizeRequest(c.block);
            ADD_FAILURE() << c.block;
        } catch (const TavrikError& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}

// The parameter is the filter index written into the block, from 0 to 11.
class ResizeFileEveryFilter : public testing::TestWithParam<int> {};

// Every filter writes exactly the size the arithmetic gives, in the file's own format.
TEST_P(ResizeFileEveryFilter, WritesTheComputedSizeInTheSameFormat) {
    TempDir dir;
    struct Case {
        const char* name;
        int w, h;
        std::string block;
        int ew, eh;
    };
    // These cases repeat the percent and box examples worked out in ResizeTargetSize, so the
    // expected sizes follow from the same arithmetic.
    const Case cases[] = {
        {"a.png", 101, 103, Block("50", "50", 1, 1, false, GetParam()), 50, 52},
        {"b.jpg", 1000, 500, Block("760", "420", 0, 0, true, GetParam()), 760, 380},
        {"c.bmp", 40, 30, Block("760", "420", 0, 0, true, GetParam()), 560, 420},
    };
    for (const auto& c : cases) {
        const std::string path = dir / c.name;
        SaveImage(MakePhoto(c.w, c.h), path);
        const ImageFormat format = SniffImageFormat(path);
        // The callback returns the path it was given and overwrites that same file. The format is
        // sniffed again afterwards to check that the file was not re-encoded in another format.
        EXPECT_EQ(ResizeImageCallback(path, c.block), path);
        EXPECT_EQ(ReadImageWidth(path), c.ew) << c.name;
        EXPECT_EQ(ReadImageHeight(path), c.eh) << c.name;
        EXPECT_EQ(SniffImageFormat(path), format) << c.name;
    }
}

INSTANTIATE_TEST_SUITE_P(Filters, ResizeFileEveryFilter, testing::Range(0, 12));

// In each failure the exception must come before anything is written, which is checked by
// comparing the file's bytes before and after the call.
TEST(ResizeImageCallback, BadBlockOrBadFileLeavesTheFileUntouched) {
    TempDir dir;
    const std::string png = dir / "keep.png";
    SaveImage(MakePhoto(30, 20), png);
    const std::string before = test::ReadFile(png);
    EXPECT_THROW(ResizeImageCallback(png, Block("", "10", 0, 0, false, 0)), TavrikError);
    EXPECT_EQ(test::ReadFile(png), before);

    const std::string broken = dir / "broken.jpg";
    // The file is named .jpg but its contents cannot be decoded as an image.
    test::WriteFile(broken, std::string("\xFF\xD8\xFF\xE0") + " not really a jpeg");
    const std::string brokenBefore = test::ReadFile(broken);
    try {
        ResizeImageCallback(broken, Block("10", "10", 0, 0, false, 5));
        ADD_FAILURE();
    } catch (const TavrikError& e) {
        // The error text must contain the file's path.
        EXPECT_NE(std::string(e.what()).find(broken), std::string::npos) << e.what();
    }
    EXPECT_EQ(test::ReadFile(broken), brokenBefore);
    EXPECT_THROW(ResizeImageCallback(dir / "missing.png", Block("10", "10", 0, 0, false, 0)),
                 TavrikError);
}

// Decoding a JPEG at a reduced DCT scale (never below twice the target) must give a picture
// indistinguishable from filtering the full decode.
TEST(ResizeImageCallback, ReducedJpegDecodingMatchesFilteringTheFullImage) {
    TempDir dir;
    const std::string path = dir / "photo.jpg";
    SaveImage(MakePhoto(1600, 1200), path);
    const Image full = LoadImage(path);
    // This list leaves out filter ids 0, 7, 8 and 9, which are None, Nearest, Linear and Fast
    // Linear in the filter table.
    for (int filter : {1, 2, 3, 4, 5, 6, 10, 11}) {
        SCOPED_TRACE(filter);
        const std::string copy = dir / ("copy" + std::to_string(filter) + ".jpg");
        test::WriteFile(copy, test::ReadFile(path));
        const std::string block = Block("190", "190", 0, 0, true, filter);
        // The reference: the whole picture filtered, kept in memory (no second JPEG encode).
        const Image reference = Resampled(full, 190, 142, static_cast<ResampleFilterId>(filter));
        // 1600x1200 fitted in a 190x190 box scales by 0.11875, giving 190x142.5, and RoundHalfEven
        // makes that 142. The minimum decode size is twice that target, 380x284.
        LoadOptions reduced;
        reduced.minWidth = 380;
        reduced.minHeight = 284;
        const Image small = LoadImage(path, reduced);
        ASSERT_LT(small.Width(), 1600) << "the decoder did reduce";
        ASSERT_GE(small.Width(), 380);
        const Image fast = Resampled(small, 190, 142, static_cast<ResampleFilterId>(filter));
        EXPECT_GE(test::Psnr(reference, fast), 40.0);
        // And the callback takes that path and writes the same size.
        ResizeImageCallback(copy, block);
        EXPECT_EQ(ReadImageWidth(copy), 190);
        EXPECT_EQ(ReadImageHeight(copy), 142);
    }
}

}  // namespace
}  // namespace tavrik
