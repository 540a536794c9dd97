/*
 * Checks the colour adjustments and histogram equalisation against exact expected samples on tiny
 * images. Pixel and ColourOf build and read a single Rgb8 pixel, so each case can state one input
 * colour and one expected colour.
 */
#include <gtest/gtest.h>

#include <array>

#include "TestImages.h"
#include "imaging/effects/BrightnessContrast.h"
#include "imaging/effects/ColourAdjust.h"
#include "imaging/effects/Equalization.h"

namespace tavrik {
namespace {

using Rgb = std::array<int, 3>;

Image Pixel(Rgb colour) {
    Image image(1, 1, PixelKind::Rgb8);
    for (int c = 0; c < 3; ++c) image.Row(0)[c] = static_cast<uint8_t>(colour[c]);
    return image;
}

Rgb ColourOf(const Image& image) {
    return {image.Row(0)[0], image.Row(0)[1], image.Row(0)[2]};
}

TEST(ColourEffectsTest, AdjustmentsMoveColoursWhereTheyShould) {
    const Rgb red{255, 0, 0}, dimOrange{200, 100, 50};
    const struct {
        const char* name;
        Image result;
        Rgb expected;
    } cases[] = {
        {"brightness up", AdjustContrast(Pixel(dimOrange), {20, 0}), {251, 151, 101}},
        {"full brightness", AdjustContrast(Pixel(dimOrange), {100, 0}), {255, 255, 255}},
        {"no contrast", AdjustContrast(Pixel(dimOrange), {0, -100}), {128, 128, 128}},
        {"hard contrast", AdjustContrast(Pixel(dimOrange), {0, 100}), {255, 0, 0}},
        {"HSV hue turn", AdjustHsv(Pixel(red), {120, 0, 0}), {0, 255, 0}},
        {"HSV hue turn back", AdjustHsv(Pixel(red), {-120, 0, 0}), {0, 0, 255}},
        {"HSV no saturation", AdjustHsv(Pixel(dimOrange), {0, -100, 0}), {200, 200, 200}},
        {"HSV full saturation", AdjustHsv(Pixel(dimOrange), {0, 100, 0}), {200, 67, 0}},
        {"HSV no value", AdjustHsv(Pixel(dimOrange), {0, 0, -100}), {0, 0, 0}},
        {"HSV full value", AdjustHsv(Pixel(dimOrange), {0, 0, 100}), {255, 128, 64}},
        {"HSL hue turn", AdjustHsl(Pixel(red), {240, 0, 0}), {0, 0, 255}},
        {"HSL no saturation", AdjustHsl(Pixel(dimOrange), {0, -100, 0}), {125, 125, 125}},
        {"HSL full lightness", AdjustHsl(Pixel(dimOrange), {0, 0, 100}), {255, 255, 255}},
        {"HSL half darker", AdjustHsl(Pixel(dimOrange), {0, 0, -50}), {100, 50, 25}},
        {"RGB shift", AdjustRgb(Pixel(dimOrange), {100, -120, 5}), {255, 0, 55}},
    };
    for (const auto& c : cases) {
        const Rgb actual = ColourOf(c.result);
        // A tolerance of 1 absorbs rounding in the colour-space conversions.
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(actual[i], c.expected[i], 1) << c.name << " " << i;
    }
}

TEST(ColourEffectsTest, GreyPicturesStayGreyUnlessTheChannelsAreMovedApart) {
    Image grey(4, 1, PixelKind::Grey8);
    for (int x = 0; x < 4; ++x) grey.Row(0)[x] = static_cast<uint8_t>(60 * x);
    // Hue and saturation have no effect on grey samples, so the pixels must come back unchanged.
    // Lightness 100 takes 60 to white.
    EXPECT_EQ(AdjustHsv(grey, {90, 50, 0}).Pixels(), grey.Pixels());
    EXPECT_EQ(AdjustHsl(grey, {0, 0, 100}).Row(0)[1], 255);
    EXPECT_EQ(AdjustRgb(grey, {10, 10, 10}).Kind(), PixelKind::Grey8);
    // Only unequal channel shifts promote a grey image to Rgb8; equal shifts keep it Grey8.
    const Image tinted = AdjustRgb(grey, {10, 0, 0});
    ASSERT_EQ(tinted.Kind(), PixelKind::Rgb8);
    EXPECT_EQ(ColourOf(tinted), (Rgb{10, 0, 0}));
}

// Grey ramp of the given samples, one a pixel.
Image Ramp(int from, int to) {
    // Needs from <= to within 0..255; Ramp(0, 255) is 256 pixels wide.
    Image image(to - from + 1, 1, PixelKind::Grey8);
    for (int v = from; v <= to; ++v) image.Row(0)[v - from] = static_cast<uint8_t>(v);
    return image;
}

TEST(ColourEffectsTest, EqualizationSpreadsARampOverTheWholeRange) {
    // A full ramp has a flat histogram already: nothing moves.
    const Image full = Ramp(0, 255);
    EXPECT_EQ(Equalize(full, {}).Pixels(), full.Pixels());

    // A narrow ramp is stretched from black to white, evenly and in order.
    const Image narrow = Ramp(100, 150);
    // Fifty-one distinct samples spread over 0..255 give steps of 255/50 = 5.1, so rounding yields
    // a mix of 5s and 6s.
    const Image spread = Equalize(narrow, {});
    EXPECT_EQ(spread.Row(0)[0], 0);
    EXPECT_EQ(spread.Row(0)[50], 255);
    for (int x = 1; x <= 50; ++x) {
        const int step = spread.Row(0)[x] - spread.Row(0)[x - 1];
        EXPECT_TRUE(step == 5 || step == 6) << x << ": " << step;  // 255 / 50, rounded
    }
    // Half the amount goes half way.
    EXPECT_NEAR(Equalize(narrow, {50, false}).Row(0)[0], 50, 1);

    // A single colour has nothing to spread.
    Image flat(3, 3, PixelKind::Rgb8);
    std::fill(flat.Pixels().begin(), flat.Pixels().end(), 77);
    EXPECT_EQ(Equalize(flat, {}).Pixels(), flat.Pixels());

    // One histogram for all channels keeps grey pixels grey; per channel it need not.
    Image mixed(2, 1, PixelKind::Rgb8);
    const uint8_t samples[] = {10, 10, 10, 20, 90, 200};
    std::copy(samples, samples + 6, mixed.Pixels().begin());
    // The second option selects per-channel histograms. Jointly, the grey first pixel keeps equal
    // channels. Per channel, red sees only 10 and 20, so the second pixel's red (index 3) goes to
    // 255 and the first pixel's red goes to 0.
    const Image joint = Equalize(mixed, {100, false});
    EXPECT_EQ(joint.Row(0)[0], joint.Row(0)[1]);
    EXPECT_EQ(joint.Row(0)[1], joint.Row(0)[2]);
    const Image perChannel = Equalize(mixed, {100, true});
    EXPECT_EQ(perChannel.Row(0)[3], 255);
    EXPECT_EQ(perChannel.Row(0)[0], 0);
}

}  // namespace
}  // namespace tavrik
