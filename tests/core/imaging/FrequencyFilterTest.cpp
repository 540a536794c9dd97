#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "TestImages.h"
#include "imaging/effects/FrequencyFilter.h"

namespace tavrik {
namespace {

using test::MakePattern;
using test::MakePhoto;
using test::MaxDifference;

double Mean(const Image& image) {
    double total = 0;
    for (uint8_t v : image.Pixels()) total += v;
    return total / static_cast<double>(image.Pixels().size());
}

// Sum of squared differences between horizontal neighbours: large for noise, small when smooth.
double Roughness(const Image& image) {
    double total = 0;
    for (int y = 0; y < image.Height(); ++y) {
        for (size_t i = image.Channels(); i < image.Stride(); ++i) {
            const double d = image.Row(y)[i] - image.Row(y)[i - image.Channels()];
            total += d * d;
        }
    }
    return total;
}

TEST(FrequencyFilterTest, KeepingEveryFrequencyGivesThePictureBack) {
    const FftSettings everything{FrequencyRegionMode::Keep, 0, 0, 1, 1};
    for (const Image& picture :
         {MakePhoto(64, 48), MakePattern(37, 23, PixelKind::Rgb8, true),
          MakePattern(31, 1, PixelKind::Grey8), MakePattern(1, 1, PixelKind::Rgb8)}) {
        const Image back = ApplyFrequencyFilter(picture, everything);
        EXPECT_LE(MaxDifference(back, picture), 1) << picture.Width() << "x" << picture.Height();
        EXPECT_EQ(back.Alpha(), picture.Alpha());
    }
}

TEST(FrequencyFilterTest, LowAndHighPassAroundTheCentre) {
    const Image noise = MakePattern(64, 64, PixelKind::Grey8);
    const FftSettings centre{FrequencyRegionMode::Keep, 0.4, 0.4, 0.6, 0.6};
    const Image smooth = ApplyFrequencyFilter(noise, centre);
    // The low-pass keeps the mean (the zero frequency) and takes most of the noise out.
    EXPECT_NEAR(Mean(smooth), Mean(noise), 0.5);
    EXPECT_LT(Roughness(smooth), Roughness(noise) / 10);

    // Removing only the zero frequency takes the mean away (values below 0 clamp to 0).
    const FftSettings zeroOnly{FrequencyRegionMode::Remove, 0.49, 0.49, 0.51, 0.51};
    EXPECT_LT(Mean(ApplyFrequencyFilter(noise, zeroOnly)), Mean(noise) / 2);
}

TEST(FrequencyFilterTest, PowerSpectrumShowsAStripePatternAsTwoPeaks) {
    // Vertical stripes, 8 cycles across 64 pixels: peaks 8 columns either side of the centre.
    Image stripes(64, 32, PixelKind::Rgb8);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 64; ++x) {
            const auto v = static_cast<uint8_t>(128 + 100 * std::cos(2 * M_PI * 8 * x / 64));
            for (int c = 0; c < 3; ++c) stripes.Row(y)[x * 3 + c] = v;
        }
    }
    const Image spectrum = FftPowerSpectrum(stripes);
    ASSERT_EQ(spectrum.Kind(), PixelKind::Grey8);
    ASSERT_EQ(spectrum.Width(), 64);
    ASSERT_EQ(spectrum.Height(), 32);
    EXPECT_EQ(spectrum.Row(16)[32], 255);  // the zero frequency is the strongest
    const int peak = spectrum.Row(16)[32 + 8];
    EXPECT_EQ(spectrum.Row(16)[32 - 8], peak);
    EXPECT_GT(peak, 200);
    EXPECT_LT(spectrum.Row(16)[32 + 4], 50);
    EXPECT_LT(spectrum.Row(8)[32 + 8], 50);

    // Removing the two peaks leaves a flat picture.
    const FftSettings notch{FrequencyRegionMode::Remove, (40 - 0.5) / 64.0, 0, (41 + 0.5) / 64.0,
                            1};
    const Image flat = ApplyFrequencyFilter(stripes, notch);
    const auto [darkest, lightest] =
        std::minmax_element(flat.Pixels().begin(), flat.Pixels().end());
    EXPECT_GE(*darkest, 127);
    EXPECT_LE(*lightest, 129);
}

}  // namespace
}  // namespace tavrik
