#include <gtest/gtest.h>

#include "TestImages.h"
#include "base/Errors.h"
#include "imaging/Transforms.h"
#include "imaging/effects/RotateAnyAngle.h"

namespace tavrik {
namespace {

using test::MakePattern;
using test::MaxDifference;

Image Turned(const Image& image, double angle, bool grow = true) {
    RotateSettings settings;
    settings.angle = angle;
    settings.growCanvas = grow;
    return RotateAnyAngle(image, settings);
}

TEST(RotateAnyAngleTest, FullTurnsGiveTheOriginal) {
    for (const Image& original :
         {MakePattern(37, 23, PixelKind::Rgb8, true), MakePattern(16, 16, PixelKind::Grey8)}) {
        Image image = original;
        for (int i = 0; i < 4; ++i) image = Turned(image, 90);
        EXPECT_EQ(MaxDifference(image, original), 0);
        EXPECT_EQ(image.Alpha(), original.Alpha());
        for (double angle : {360.0, -360.0, 720.0}) {
            EXPECT_EQ(MaxDifference(Turned(original, angle), original), 0) << angle;
        }
    }
    // A square turns by quarters within its own canvas.
    Image square = MakePattern(16, 16, PixelKind::Rgb8);
    Image image = square;
    for (int i = 0; i < 4; ++i) image = Turned(image, -90, false);
    EXPECT_EQ(MaxDifference(image, square), 0);
}

TEST(RotateAnyAngleTest, PositiveAnglesTurnCounterClockwise) {
    // Just off a quarter turn the general resampling path runs; it must agree with the exact
    // quarter turns within a level, which pins its direction and its pixel centres.
    const Image image = MakePattern(37, 23, PixelKind::Rgb8);
    const struct {
        double angle;
        Transform exact;
    } cases[] = {{90.0000002, Transform::Rotate90Ccw},
                 {-90.0000002, Transform::Rotate90Cw},
                 {180.0000002, Transform::Rotate180}};
    for (const auto& c : cases) {
        const Image turned = Turned(image, c.angle);
        const Image expected = Transformed(image, c.exact);
        ASSERT_EQ(turned.Width(), expected.Width()) << c.angle;
        ASSERT_EQ(turned.Height(), expected.Height()) << c.angle;
        EXPECT_LE(MaxDifference(turned, expected), 1) << c.angle;
    }
}

TEST(RotateAnyAngleTest, CanvasGrowsOrClipsAndCornersTakeTheBackground) {
    Image image(100, 50, PixelKind::Rgb8);  // black
    RotateSettings settings;
    settings.angle = 45;
    settings.background = 0x3366CC;
    const Image grown = RotateAnyAngle(image, settings);
    EXPECT_EQ(grown.Width(), 107);  // ceil(150 / sqrt(2))
    EXPECT_EQ(grown.Height(), 107);
    EXPECT_FALSE(grown.HasAlpha());
    EXPECT_EQ(grown.Row(0)[0], 0x33);
    EXPECT_EQ(grown.Row(0)[2], 0xCC);
    EXPECT_EQ(grown.Row(53)[53 * 3], 0);  // the middle is the picture

    settings.growCanvas = false;
    const Image clipped = RotateAnyAngle(image, settings);
    EXPECT_EQ(clipped.Width(), 100);
    EXPECT_EQ(clipped.Height(), 50);
    EXPECT_EQ(clipped.Row(0)[0], 0x33);

    // The outline is blended, not jagged: along the edge some pixels lie between the two.
    int blended = 0;
    for (int x = 0; x < grown.Width(); ++x) {
        const int red = grown.Row(20)[x * 3];
        blended += red > 0 && red < 0x33;
    }
    EXPECT_GE(blended, 2);

    // With a transparent background the bare corners are transparent and the middle opaque.
    settings.growCanvas = true;
    settings.transparentBackground = true;
    const Image transparent = RotateAnyAngle(image, settings);
    ASSERT_TRUE(transparent.HasAlpha());
    EXPECT_EQ(transparent.AlphaRow(0)[0], 0);
    EXPECT_EQ(transparent.AlphaRow(53)[53], 255);
}

TEST(RotateAnyAngleTest, ACanvasBeyondTheSizeLimitsIsRefused) {
    const Image line(kMaxImageSide, 1, PixelKind::Grey8);
    EXPECT_THROW(Turned(line, 45), TavrikError);
    EXPECT_EQ(Turned(line, 45, false).Width(), kMaxImageSide);  // clipped: stays its size
}

}  // namespace
}  // namespace tavrik
