/*
 * Tests thumbnail sizing and loading. FitInBox is checked on its own against a table of sizes.
 * LoadThumbnail is checked on files that SaveImage writes into a temporary folder, for the
 * resulting size, whether alpha is kept, and where colours end up. A damaged file must raise a
 * TavrikError whose message contains the file's name.
 */
#include <gtest/gtest.h>

#include "TestFiles.h"
#include "TestImages.h"
#include "base/Errors.h"
#include "imaging/Codecs.h"
#include "imaging/Thumbnail.h"

namespace tavrik {
namespace {

TEST(ThumbnailTest, FitInBoxKeepsProportionsAndNeverEnlarges) {
    struct Case {
        PixelSize size, box, expected;
    };
    // Worked example: 4000x3000 in a 100x100 box is limited by the width, so 3000*100/4000 gives
    // 75 rows. The 5000x10 sliver would scale to 0.2 rows but still expects one. For 1001x333,
    // 333*100/1001 is 33.3, so 33.
    const Case cases[] = {
        {{4000, 3000}, {100, 100}, {100, 75}},  // landscape
        {{3000, 4000}, {100, 100}, {75, 100}},  // portrait
        {{50, 40}, {100, 100}, {50, 40}},       // small: kept
        {{100, 100}, {100, 100}, {100, 100}},   // exact fit
        {{5000, 10}, {100, 100}, {100, 1}},     // a sliver keeps one row
        {{1001, 333}, {100, 100}, {100, 33}},   // rounded
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FitInBox(c.size, c.box), c.expected) << c.size.width << "x" << c.size.height;
    }
}

TEST(ThumbnailTest, LoadsEachFormatShrunkToTheBox) {
    test::TempDir dir;
    struct Case {
        const char* file;
        Image image;
        PixelSize expected;
    };
    Case cases[] = {
        {"photo.jpg", test::MakePhoto(1600, 1200), {100, 75}},  // DCT-scaled decode
        {"tall.jpg", test::MakePhoto(90, 1000), {9, 100}},      // scaling limited by the width
        {"icon.png", test::MakePattern(300, 100, PixelKind::Rgb8, true), {100, 33}},
        {"small.bmp", test::MakePhoto(40, 30), {40, 30}},
    };
    for (Case& c : cases) {
        SaveImage(c.image, dir / c.file);
        const Image thumb = LoadThumbnail(dir / c.file, 100, 100);
        EXPECT_EQ(PixelSize(thumb.Width(), thumb.Height()), c.expected) << c.file;
        // Only the PNG case is built with alpha, so this checks both that alpha is kept and that
        // none is added.
        EXPECT_EQ(thumb.HasAlpha(), c.image.HasAlpha()) << c.file;
    }
}

TEST(ThumbnailTest, ShrunkJpegLooksLikeTheOriginal) {
    // A left half red and right half blue photo must stay red and blue on the same sides: a
    // wrong scale or channel order shows here.
    test::TempDir dir;
    Image image(1600, 800, PixelKind::Rgb8);
    for (int y = 0; y < image.Height(); ++y) {
        for (int x = 0; x < image.Width(); ++x) {
            uint8_t* p = image.Row(y) + x * 3;
            // The colour changes at source column 800. At 1/16 scale the 100x50 thumbnail samples
            // columns 10 and 90 on row 25, well away from the boundary at column 50. The 180/60
            // thresholds leave room for JPEG loss.
            p[0] = x < 800 ? 220 : 20, p[1] = 20, p[2] = x < 800 ? 20 : 220;
        }
    }
    SaveImage(image, dir / "halves.jpg");
    const Image thumb = LoadThumbnail(dir / "halves.jpg", 100, 100);
    ASSERT_EQ(thumb.Width(), 100);
    ASSERT_EQ(thumb.Height(), 50);
    const uint8_t* left = thumb.Row(25) + 10 * 3;
    const uint8_t* right = thumb.Row(25) + 90 * 3;
    EXPECT_GT(left[0], 180);
    EXPECT_LT(left[2], 60);
    EXPECT_LT(right[0], 60);
    EXPECT_GT(right[2], 180);
}

TEST(ThumbnailTest, BadFileGivesAnErrorNamingIt) {
    test::TempDir dir;
    // A few marker-like bytes followed by plain text, so the file is not a valid picture.
    test::WriteFile(dir / "broken.jpg", "\xFF\xD8\xFF\xE0 not really a picture");
    try {
        LoadThumbnail(dir / "broken.jpg", 100, 100);
        // This line is reached only if LoadThumbnail returns. An exception of another type is not
        // caught here, and gtest reports it as an error.
        FAIL() << "no error";
    } catch (const TavrikError& e) {
        EXPECT_NE(std::string(e.what()).find("broken.jpg"), std::string::npos) << e.what();
    }
}

}  // namespace
}  // namespace tavrik
