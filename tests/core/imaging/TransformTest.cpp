/*
 * Tests picture transforms at two levels. ApplyTransform and Transformed work on in-memory Image
 * objects. TransformImageFile rewrites a file in place. The in-memory tests check that inverse
 * sequences restore identical pixels and alpha, that a marked corner lands where each transform
 * puts it, and that rotation swaps the resolution pair. The file tests round-trip each format
 * through SaveImage and LoadImage and give JPEG its own cases: whole-block sizes turn without
 * pixel drift and keep markers and quality, odd sizes are re-encoded at their stored quality, and
 * a file that fails to decode keeps its bytes.
 */
#include <gtest/gtest.h>

#include <vector>

#include "TestFiles.h"
#include "TestImages.h"
#include "base/Errors.h"
#include "imaging/Codecs.h"
#include "imaging/Transforms.h"

namespace tavrik {
namespace {

using test::MakeBilevel;
using test::MakePattern;
using test::MakePhoto;
using test::MaxDifference;

struct Sequence {
    const char* name;
    // Applied in order. The name becomes the test's suffix through the INSTANTIATE lambda, so it
    // must stay a valid gtest name: letters, digits and underscores.
    std::vector<Transform> steps;
};

// Sequences that must give the original picture back.
const Sequence kIdentities[] = {
    {"four_clockwise",
     {Transform::Rotate90Cw, Transform::Rotate90Cw, Transform::Rotate90Cw, Transform::Rotate90Cw}},
    {"four_counter_clockwise",
     {Transform::Rotate90Ccw, Transform::Rotate90Ccw, Transform::Rotate90Ccw,
      Transform::Rotate90Ccw}},
    {"clockwise_then_back", {Transform::Rotate90Cw, Transform::Rotate90Ccw}},
    {"two_half_turns", {Transform::Rotate180, Transform::Rotate180}},
    {"two_vertical_flips", {Transform::FlipVertical, Transform::FlipVertical}},
    {"two_horizontal_flips", {Transform::FlipHorizontal, Transform::FlipHorizontal}},
    {"both_flips_and_half_turn",
     {Transform::FlipVertical, Transform::FlipHorizontal, Transform::Rotate180}},
    {"two_inversions", {Transform::Invert, Transform::Invert}},
};

class TransformIdentityTest : public ::testing::TestWithParam<Sequence> {};

TEST_P(TransformIdentityTest, GivesTheOriginalBackForEveryKind) {
    // The three pictures are an odd-sized picture with alpha, a square grey one and a single
    // column. Together they cover dimension-swapping turns on non-square and degenerate shapes.
    for (const Image& original :
         {MakePattern(37, 23, PixelKind::Rgb8, true), MakePattern(64, 64, PixelKind::Grey8),
          MakePattern(1, 9, PixelKind::Rgb8)}) {
        // ApplyTransform changes its argument, so the work is done on a copy and the original is
        // kept for comparison.
        Image image = original;
        for (Transform t : GetParam().steps) ApplyTransform(image, t);
        // MaxDifference gives -1 when the sizes differ, so a sequence that leaves a quarter turn
        // fails here as well.
        EXPECT_EQ(MaxDifference(image, original), 0);
        // MaxDifference compares only Pixels(), so alpha is compared separately.
        EXPECT_EQ(image.Alpha(), original.Alpha());
    }
}

INSTANTIATE_TEST_SUITE_P(Sequences, TransformIdentityTest, ::testing::ValuesIn(kIdentities),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TransformTest, EachTransformPutsACornerPixelWhereItBelongs) {
    // A 3x2 picture with a marked top-left pixel; where it ends up names the transform.
    Image image(3, 2, PixelKind::Grey8, true);
    image.Row(0)[0] = 200;
    image.AlphaRow(0)[0] = 7;
    struct Row {
        Transform transform;
        int width, height, x, y;
        uint8_t value;
    };
    // Worked examples for the 3x2 picture with its mark at (0,0). A clockwise turn gives 2x3 with
    // the mark at the top right, (1,0). A counter-clockwise turn puts it at the bottom left,
    // (0,2). A half turn puts it at (2,1). Invert leaves it in place with 255-200 = 55.
    for (const Row& row :
         {Row{Transform::FlipVertical, 3, 2, 0, 1, 200},
          Row{Transform::FlipHorizontal, 3, 2, 2, 0, 200},
          Row{Transform::Rotate90Cw, 2, 3, 1, 0, 200}, Row{Transform::Rotate90Ccw, 2, 3, 0, 2, 200},
          Row{Transform::Rotate180, 3, 2, 2, 1, 200}, Row{Transform::Invert, 3, 2, 0, 0, 55}}) {
        Image turned = Transformed(image, row.transform);
        ASSERT_EQ(turned.Width(), row.width);
        ASSERT_EQ(turned.Height(), row.height);
        EXPECT_EQ(turned.Row(row.y)[row.x], row.value) << static_cast<int>(row.transform);
        // Alpha must move with its pixel, and Invert must leave alpha at 7.
        EXPECT_EQ(turned.AlphaRow(row.y)[row.x], 7) << static_cast<int>(row.transform);
    }
}

TEST(TransformTest, RotationSwapsTheResolution) {
    Image image = MakePattern(8, 4, PixelKind::Rgb8);
    image.Params().dpiX = 300;
    image.Params().dpiY = 150;
    // The 8x4 picture has dpiX 300 and dpiY 150. After a quarter turn the old vertical axis is
    // horizontal, so the two values swap.
    Image turned = Transformed(image, Transform::Rotate90Cw);
    EXPECT_EQ(turned.Params().dpiX, 150);
    EXPECT_EQ(turned.Params().dpiY, 300);
}

struct FileCase {
    const char* name;
    const char* file;
    int width, height;
    PixelKind kind;
    // Selects MakeBilevel and an expected bitsPerSample of 1 after the turns.
    bool bilevel;
};

class TransformFileTest : public ::testing::TestWithParam<FileCase> {};

// Four clockwise turns of a file give the same pixels (exactly for lossless formats, and for
// JPEGs whose size allows the lossless path) and the same kind.
TEST_P(TransformFileTest, FourTurnsOfAFileGiveTheOriginal) {
    const FileCase& c = GetParam();
    test::TempDir dir;
    const std::string path = dir / c.file;
    // Bilevel cases get one-bit content, grey cases get the noisy pattern, and colour cases get
    // the smooth photo.
    Image source = c.bilevel                    ? MakeBilevel(c.width, c.height)
                   : c.kind == PixelKind::Grey8 ? MakePattern(c.width, c.height, c.kind)
                                                : MakePhoto(c.width, c.height);
    SaveImage(source, path);
    // The reference is the saved-and-reloaded picture, not the source, so loss from the first JPEG
    // save is not counted against the turns.
    const Image before = LoadImage(path);
    TransformImageFile(path, Transform::Rotate90Cw);
    const Image once = LoadImage(path);
    // One quarter turn swaps the dimensions, for example 37x23 becomes 23x37.
    EXPECT_EQ(once.Width(), c.height);
    EXPECT_EQ(once.Height(), c.width);
    // Three more turns make four in all, which should restore the original orientation.
    for (int i = 0; i < 3; ++i) TransformImageFile(path, Transform::Rotate90Cw);
    const Image after = LoadImage(path);
    EXPECT_EQ(after.Kind(), c.kind);
    // Bit depth must survive four rewrites, so bilevel files stay at one bit.
    EXPECT_EQ(after.Params().bitsPerSample, c.bilevel ? 1 : 8);
    EXPECT_EQ(MaxDifference(after, before), 0);
}

const FileCase kFileCases[] = {
    {"jpeg_perfect_size", "photo.jpg", 64, 48, PixelKind::Rgb8, false},
    {"png_grey", "grey.png", 37, 23, PixelKind::Grey8, false},
    {"png_bilevel", "scan.png", 37, 23, PixelKind::Grey8, true},
    {"bmp", "colour.bmp", 37, 23, PixelKind::Rgb8, false},
    {"tiff_bilevel", "fax.tif", 37, 23, PixelKind::Grey8, true},
    {"tga", "colour.tga", 37, 23, PixelKind::Rgb8, false},
    {"pcx", "colour.pcx", 37, 23, PixelKind::Rgb8, false},
    {"pbm", "scan.pbm", 37, 23, PixelKind::Grey8, true},
    {"j2k", "colour.j2k", 37, 23, PixelKind::Rgb8, false},
};

INSTANTIATE_TEST_SUITE_P(Formats, TransformFileTest, ::testing::ValuesIn(kFileCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A JPEG whose size is a whole number of blocks turns in the compressed domain: the pixels
// match a decoded-and-turned copy and the markers are kept.
TEST(TransformFileTest, JpegOfPerfectSizeTurnsLosslesslyWithMarkers) {
    test::TempDir dir;
    const std::string path = dir / "photo.jpg";
    Image photo = MakePhoto(64, 32);
    // The length 6 keeps the two embedded NUL bytes, which the const char* constructor would stop
    // at.
    photo.Params().jpegMarkers = {{0xE1, std::string("Exif\0\0", 6) + "data"}};
    SaveParams q75;
    q75.quality = 75;
    SaveImage(photo, path, q75);
    const Image before = LoadImage(path);
    for (Transform t : {Transform::FlipHorizontal, Transform::FlipVertical, Transform::Rotate90Cw,
                        Transform::Rotate90Ccw, Transform::Rotate180}) {
        // The file's bytes are saved here and written back at the end of the loop, so every
        // transform starts from the same file.
        const std::string original = test::ReadFile(path);
        TransformImageFile(path, t);
        const Image turned = LoadImage(path);
        // The file result is compared with the decoded copy transformed in memory. A mean below
        // 1.0 allows only rounding differences.
        EXPECT_LT(test::MeanDifference(turned, Transformed(before, t)), 1.0);
        ASSERT_EQ(turned.Params().jpegMarkers.size(), 1u);
        EXPECT_EQ(turned.Params().jpegMarkers[0].data, std::string("Exif\0\0", 6) + "data");
        // The quality given to SaveImage must still be readable after the transform.
        EXPECT_EQ(turned.Params().jpegQuality, 75);
        test::WriteFile(path, original);
    }
    // Lossless: a half turn twice gives exactly the same pixels (re-encoding would drift).
    TransformImageFile(path, Transform::Rotate180);
    // Each re-encode would add loss, so exact equality after two half turns shows that the file
    // was not decoded and re-encoded.
    TransformImageFile(path, Transform::Rotate180);
    EXPECT_EQ(MaxDifference(LoadImage(path), before), 0);
}

// A JPEG of odd size cannot be turned losslessly; it is decoded, turned and written at its
// own quality with its markers.
TEST(TransformFileTest, JpegOfOddSizeIsReencodedAtItsQuality) {
    test::TempDir dir;
    const std::string path = dir / "odd.jpg";
    // 61x35 is not a whole number of blocks in either direction, so the lossless path is not
    // available.
    Image photo = MakePhoto(61, 35);
    photo.Params().jpegMarkers = {{0xFE, "kept"}};
    SaveParams q60;
    q60.quality = 60;
    SaveImage(photo, path, q60);
    const Image before = LoadImage(path);
    TransformImageFile(path, Transform::Rotate90Ccw);
    const Image after = LoadImage(path);
    // The counter-clockwise turn swaps 61x35 to 35x61.
    EXPECT_EQ(after.Width(), 35);
    EXPECT_EQ(after.Height(), 61);
    EXPECT_EQ(after.Params().jpegQuality, 60);
    ASSERT_EQ(after.Params().jpegMarkers.size(), 1u);
    EXPECT_EQ(after.Params().jpegMarkers[0].data, "kept");
    // The result is turned back in memory and compared with the reference. A mean below 3.0 allows
    // one lossy re-encode at quality 60.
    EXPECT_LT(test::MeanDifference(Transformed(after, Transform::Rotate90Cw), before), 3.0);
}

TEST(TransformFileTest, InvertOfAPngIsExact) {
    test::TempDir dir;
    const std::string path = dir / "a.png";
    const Image source = MakePattern(20, 10, PixelKind::Rgb8, true);
    SaveImage(source, path);
    TransformImageFile(path, Transform::Invert);
    const Image inverted = LoadImage(path);
    for (size_t i = 0; i < source.Pixels().size(); ++i) {
        // Each colour sample must become 255 minus itself. ASSERT stops at the first mismatch
        // rather than reporting every one.
        ASSERT_EQ(inverted.Pixels()[i], 255 - source.Pixels()[i]);
    }
    EXPECT_EQ(inverted.Alpha(), source.Alpha());
}

TEST(TransformFileTest, UndecodableFileIsLeftUntouched) {
    test::TempDir dir;
    const std::string path = dir / "broken.jpg";
    const std::string bytes = "\xFF\xD8\xFF\xE0 this is not really a picture";
    test::WriteFile(path, bytes);
    EXPECT_THROW(TransformImageFile(path, Transform::Rotate90Cw), TavrikError);
    // After the throw the file must still hold exactly the bytes written, so a failed decode must
    // not replace it.
    EXPECT_EQ(test::ReadFile(path), bytes);
    // A path that does not exist also gives a TavrikError.
    EXPECT_THROW(TransformImageFile(dir / "missing.png", Transform::Invert), TavrikError);
}

}  // namespace
}  // namespace tavrik
