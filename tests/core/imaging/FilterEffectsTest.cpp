#include <gtest/gtest.h>

#include <string>

#include "TestImages.h"
#include "imaging/effects/Distortions.h"
#include "imaging/effects/Preview.h"
#include "imaging/effects/UserFilter.h"

namespace tavrik {
namespace {

using test::MakePattern;
using test::MakePhoto;
using test::MaxDifference;

Image Flat(int width, int height, PixelKind kind, uint8_t value) {
    Image image(width, height, kind);
    std::fill(image.Pixels().begin(), image.Pixels().end(), value);
    return image;
}

TEST(FilterEffectsTest, UserFilterPresetsOnAFlatPicture) {
    // Blur and sharpen keep a flat area, edge detection finds nothing, emboss gives mid-grey.
    const Image flat = Flat(9, 7, PixelKind::Rgb8, 77);
    const struct {
        const char* preset;
        int expected;
    } cases[] = {{"Blur", 77}, {"Sharpen", 77}, {"Edge detect", 0}, {"Emboss", 128}};
    ASSERT_EQ(UserFilterPresets().size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const UserFilterPreset& preset = UserFilterPresets()[i];
        EXPECT_EQ(std::string(preset.name), cases[i].preset);
        const Image result = ApplyUserFilter(flat, preset.settings);
        EXPECT_EQ(MaxDifference(result, Flat(9, 7, PixelKind::Rgb8, cases[i].expected)), 0)
            << preset.name;
    }
}

TEST(FilterEffectsTest, UserFilterWeighsTheRightNeighbours) {
    // A kernel that takes the pixel two to the right and one down: the picture moves left and
    // up by that much, the edge repeating.
    const Image picture = MakePattern(11, 6, PixelKind::Grey8);
    UserFilterSettings shift;
    shift.kernel[4][5] = 1;
    const Image moved = ApplyUserFilter(picture, shift);
    EXPECT_EQ(moved.Row(0)[0], picture.Row(1)[2]);
    EXPECT_EQ(moved.Row(5)[10], picture.Row(5)[10]);
    EXPECT_EQ(moved.Row(2)[9], picture.Row(3)[10]);

    // Divisor 0 divides by the weights' sum: a 7x7 box average of a flat picture is the same.
    UserFilterSettings box;
    for (auto& row : box.kernel) row.fill(1);
    box.divisor = 0;
    const Image flat = Flat(3, 2, PixelKind::Grey8, 201);
    EXPECT_EQ(ApplyUserFilter(flat, box).Pixels(), flat.Pixels());
    // Bias and clamping.
    UserFilterSettings brighter = UserFilterSettings::Identity();
    brighter.bias = 100;
    EXPECT_EQ(ApplyUserFilter(flat, brighter).Row(0)[0], 255);
}

TEST(FilterEffectsTest, LensMagnifiesInsideItsCircleOnly) {
    const Image picture = MakePhoto(60, 40);
    const LensSettings lens{0.5, 0.5, 0.25, 60};  // radius 10 pixels about (30, 20)
    const Image result = ApplyLens(picture, lens);
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 60; ++x) {
            const double distance = std::hypot(x + 0.5 - 30, y + 0.5 - 20);
            if (distance >= 10) {
                ASSERT_EQ(result.Row(y)[x * 3 + 1], picture.Row(y)[x * 3 + 1]) << x << "," << y;
            }
        }
    }
    // Green rises left to right: magnified, a pixel right of the centre shows a point closer to
    // it, so less green than was there; a shrinking lens shows a point farther out.
    EXPECT_LT(result.Row(20)[34 * 3 + 1], picture.Row(20)[34 * 3 + 1]);
    const Image shrunk = ApplyLens(picture, {0.5, 0.5, 0.25, -60});
    EXPECT_GT(shrunk.Row(20)[34 * 3 + 1], picture.Row(20)[34 * 3 + 1]);
}

TEST(FilterEffectsTest, WaveShiftsColumnsAlongTheSine) {
    const Image picture = MakePattern(8, 10, PixelKind::Grey8, true);
    // Wavelength 4, phase 90: column 0 shifted by +1, column 2 by -1, columns 1 and 3 by 0.
    WaveSettings wave{1, 4, 90, false};
    const Image result = ApplyWave(picture, wave);
    for (int y = 0; y < 10; ++y) {
        EXPECT_EQ(result.Row(y)[0], picture.Row(std::min(9, y + 1))[0]) << y;
        EXPECT_EQ(result.Row(y)[2], picture.Row(std::max(0, y - 1))[2]) << y;
        EXPECT_EQ(result.Row(y)[1], picture.Row(y)[1]) << y;
        EXPECT_EQ(result.AlphaRow(y)[0], picture.AlphaRow(std::min(9, y + 1))[0]) << y;
    }
    // Reflective edges mirror instead of repeating: the last row of column 0 shows row 9
    // again, and column 2's first row shows row 0.
    wave.reflective = true;
    wave.amplitude = 2;
    const Image mirrored = ApplyWave(picture, wave);
    EXPECT_EQ(mirrored.Row(9)[0], picture.Row(8)[0]);
    EXPECT_EQ(mirrored.Row(0)[2], picture.Row(1)[2]);
    // The preview scale keeps the wave's shape on a reduced copy.
    const WaveSettings half = WaveSettings{10, 60, 0, true}.Scaled(0.5);
    EXPECT_DOUBLE_EQ(half.amplitude, 5);
    EXPECT_DOUBLE_EQ(half.wavelength, 30);
}

TEST(FilterEffectsTest, BumpMapLightsSlopesFacingTheLight) {
    // Dark on the left, light on the right: the step's slope faces left.
    Image step(10, 5, PixelKind::Grey8);
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 10; ++x) step.Row(y)[x] = x < 5 ? 100 : 150;
    }
    const Image fromLeft = ApplyBumpMap(step, {180, 45, 100});
    const Image fromRight = ApplyBumpMap(step, {0, 45, 100});
    EXPECT_GT(fromLeft.Row(2)[5], 150);
    EXPECT_LT(fromRight.Row(2)[5], 150);
    // Flat parts keep their colour whatever the light.
    EXPECT_EQ(fromLeft.Row(2)[1], 100);
    EXPECT_EQ(fromRight.Row(2)[8], 150);
}

TEST(FilterEffectsTest, PreviewCopyFitsTheBoxKeepingProportions) {
    const struct {
        int width, height, boxWidth, boxHeight, expectedWidth, expectedHeight;
    } cases[] = {
        {400, 300, 80, 80, 80, 60},  {300, 400, 80, 80, 60, 80}, {50, 40, 80, 80, 50, 40},
        {1000, 2, 100, 100, 100, 1}, {2, 1000, 50, 50, 1, 50},
    };
    for (const auto& c : cases) {
        const Image preview = PreviewCopy(MakePattern(c.width, c.height, PixelKind::Rgb8, true),
                                          c.boxWidth, c.boxHeight);
        EXPECT_EQ(preview.Width(), c.expectedWidth) << c.width << "x" << c.height;
        EXPECT_EQ(preview.Height(), c.expectedHeight) << c.width << "x" << c.height;
        EXPECT_TRUE(preview.HasAlpha());
    }
    // Averaged, not sampled: a fine checkerboard becomes mid-grey.
    Image checker(64, 64, PixelKind::Grey8);
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) checker.Row(y)[x] = (x + y) % 2 ? 255 : 0;
    }
    const Image small = PreviewCopy(checker, 16, 16);
    EXPECT_NEAR(small.Row(8)[8], 128, 8);
}

}  // namespace
}  // namespace tavrik
