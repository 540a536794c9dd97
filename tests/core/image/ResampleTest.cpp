#include "imaging/Resample.h"

#include <gtest/gtest.h>

#include <cmath>

#include "ImageFixtures.h"
#include "base/Errors.h"
#include "imaging/ResampleFilter.h"

namespace tavrik {
namespace {

using test::MakePhoto;
using test::MakeSolid;

std::string FilterTestName(const testing::TestParamInfo<ResampleFilterInfo>& info) {
    std::string name;
    for (const char* p = info.param.name; *p; ++p) {
        if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
    }
    return name;
}

class EveryFilter : public testing::TestWithParam<ResampleFilterInfo> {};

TEST_P(EveryFilter, GivesExactlyTheRequestedSize) {
    struct Case {
        int w, h, tw, th;
    };
    const Case cases[] = {
        {101, 67, 50, 33},  // shrink, odd ratio
        {40, 30, 97, 71},   // enlarge
        {300, 20, 7, 60},   // shrink one way, enlarge the other
        {1, 1, 5, 3},       // single pixel
        {9, 9, 1, 1},       // down to one pixel
    };
    for (const auto& c : cases) {
        for (bool alpha : {false, true}) {
            for (PixelKind kind : {PixelKind::Rgb8, PixelKind::Grey8}) {
                Image src = MakeSolid(c.w, c.h, kind, 10, 20, 30);
                if (alpha) src.AddAlpha(200);
                Image out = Resampled(src, c.tw, c.th, GetParam().id);
                EXPECT_EQ(out.Width(), c.tw) << c.w << "x" << c.h;
                EXPECT_EQ(out.Height(), c.th);
                EXPECT_EQ(out.Kind(), kind);
                EXPECT_EQ(out.HasAlpha(), alpha);
                EXPECT_EQ(out.Pixels().size(), out.Stride() * c.th);
            }
        }
    }
}

// Weights that do not add up to one, or taps off the edge, show as a changed flat colour.
TEST_P(EveryFilter, KeepsAFlatColourFlat) {
    const Image src = MakeSolid(37, 23, PixelKind::Rgb8, 200, 100, 7);
    for (auto [tw, th] : {std::pair{11, 5}, std::pair{90, 61}, std::pair{37, 23}}) {
        const Image out = Resampled(src, tw, th, GetParam().id);
        for (int y = 0; y < th; ++y) {
            for (int x = 0; x < tw; ++x) {
                const uint8_t* p = out.Row(y) + 3 * x;
                ASSERT_NEAR(p[0], 200, 1) << x << "," << y << " at " << tw << "x" << th;
                ASSERT_NEAR(p[1], 100, 1);
                ASSERT_NEAR(p[2], 7, 1);
            }
        }
    }
}

// Colour under fully transparent pixels must not bleed into the edge of the opaque part.
TEST_P(EveryFilter, LeavesNoDarkFringeAtTransparentEdges) {
    Image src = MakeSolid(40, 40, PixelKind::Rgb8, 0, 0, 0);
    src.AddAlpha(0);
    for (int y = 10; y < 30; ++y) {
        for (int x = 10; x < 30; ++x) {
            uint8_t* p = src.Row(y) + 3 * x;
            p[0] = 250;
            p[1] = 200;
            p[2] = 50;
            src.AlphaRow(y)[x] = 255;
        }
    }
    for (int size : {17, 93}) {
        const Image out = Resampled(src, size, size, GetParam().id);
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                if (out.AlphaRow(y)[x] < 32) continue;  // too faint to judge the colour
                const uint8_t* p = out.Row(y) + 3 * x;
                ASSERT_NEAR(p[0], 250, 12) << x << "," << y << " alpha " << int(out.AlphaRow(y)[x]);
                ASSERT_NEAR(p[1], 200, 12);
                ASSERT_NEAR(p[2], 50, 12);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Filters, EveryFilter, testing::ValuesIn(ResampleFilters()),
                         FilterTestName);

TEST(ResampleFilterTable, HoldsTheTwelveFiltersInListOrder) {
    const char* names[] = {"None",     "Triangle",    "Hermite",  "Bell",
                           "B-Spline", "Lanczos 3",   "Mitchell", "Nearest",
                           "Linear",   "Fast Linear", "Bilinear", "Bicubic"};
    auto filters = ResampleFilters();
    ASSERT_EQ(filters.size(), 12u);
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(static_cast<int>(filters[i].id), i);
        EXPECT_STREQ(filters[i].name, names[i]);
        EXPECT_EQ(FindResampleFilter(i), &filters[i]);
        if (filters[i].method == ResampleMethod::Convolution) {
            ASSERT_NE(filters[i].kernel, nullptr);
        }
    }
    EXPECT_EQ(FindResampleFilter(-1), nullptr);
    EXPECT_EQ(FindResampleFilter(12), nullptr);
}

// Each kernel is zero from its support on, peaks at 0, and its integer shifts add up to one
// (Lanczos nearly), so a flat area stays flat without renormalising.
TEST(ResampleFilterTable, KernelsAreWellFormed) {
    for (const auto& f : ResampleFilters()) {
        if (!f.kernel) continue;
        SCOPED_TRACE(f.name);
        EXPECT_EQ(f.kernel(f.support), 0.0);
        EXPECT_EQ(f.kernel(f.support + 0.25), 0.0);
        EXPECT_EQ(f.kernel(0.7), f.kernel(-0.7));
        for (double x : {0.1, 0.5, 0.9}) EXPECT_LE(f.kernel(x), f.kernel(0.0));
        for (double offset : {0.0, 0.25, 0.5}) {
            double sum = 0;
            for (int k = -4; k <= 4; ++k) sum += f.kernel(k + offset);
            EXPECT_NEAR(sum, 1.0, f.id == ResampleFilterId::Lanczos3 ? 0.02 : 1e-9) << offset;
        }
    }
    // The interpolating kernels pass through the samples.
    for (auto kernel : {TriangleKernel, Lanczos3Kernel, CatmullRomKernel}) {
        EXPECT_DOUBLE_EQ(kernel(0.0), 1.0);
        EXPECT_NEAR(kernel(1.0), 0.0, 1e-12);
        EXPECT_NEAR(kernel(2.0), 0.0, 1e-12);
    }
}

// A one-pixel checkerboard shrunk by four: smoothing filters average it to grey, point
// samplers pick one of the two colours.
TEST(Resample, SmoothingFiltersAverageWhenShrinking) {
    Image src(64, 64, PixelKind::Grey8);
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) src.Row(y)[x] = ((x + y) & 1) ? 255 : 0;
    }
    for (const auto& f : ResampleFilters()) {
        SCOPED_TRACE(f.name);
        const Image out = Resampled(src, 16, 16, f.id);
        int minV = 255, maxV = 0;
        for (int y = 2; y < 14; ++y) {
            for (int x = 2; x < 14; ++x) {
                minV = std::min<int>(minV, out.Row(y)[x]);
                maxV = std::max<int>(maxV, out.Row(y)[x]);
            }
        }
        if (f.widened) {
            EXPECT_NEAR(minV, 128, 3);
            EXPECT_NEAR(maxV, 128, 3);
        } else if (f.method != ResampleMethod::Convolution &&
                   f.method != ResampleMethod::FastLinear) {
            EXPECT_TRUE(minV == maxV && (minV == 0 || minV == 255)) << minV << " " << maxV;
        }
    }
}

TEST(Resample, PointSamplersPickTheExpectedSourcePixels) {
    Image src(4, 1, PixelKind::Grey8);
    const uint8_t values[] = {10, 20, 30, 40};
    std::copy(values, values + 4, src.Row(0));
    // Halving: "None" takes each pair's first pixel, "Nearest" the pixel under the centre.
    EXPECT_EQ(Resampled(src, 2, 1, ResampleFilterId::None).Pixels(),
              (std::vector<uint8_t>{10, 30}));
    EXPECT_EQ(Resampled(src, 2, 1, ResampleFilterId::Nearest).Pixels(),
              (std::vector<uint8_t>{20, 40}));
    // Doubling repeats each pixel twice for both.
    const std::vector<uint8_t> doubled{10, 10, 20, 20, 30, 30, 40, 40};
    EXPECT_EQ(Resampled(src, 8, 1, ResampleFilterId::None).Pixels(), doubled);
    EXPECT_EQ(Resampled(src, 8, 1, ResampleFilterId::Nearest).Pixels(), doubled);
}

TEST(Resample, LinearInterpolationsRampBetweenSamples) {
    Image src(2, 2, PixelKind::Grey8);
    src.Row(0)[0] = src.Row(1)[0] = 0;
    src.Row(0)[1] = src.Row(1)[1] = 200;
    for (auto id : {ResampleFilterId::Linear, ResampleFilterId::FastLinear,
                    ResampleFilterId::Bilinear, ResampleFilterId::Triangle}) {
        const Image out = Resampled(src, 8, 2, id);
        // Output pixel centres lie 0.25 source pixels apart, from 0.375 before the first
        // sample's centre; beyond the outer samples the edge value holds.
        const int expected[] = {0, 0, 25, 75, 125, 175, 200, 200};
        for (int x = 0; x < 8; ++x) EXPECT_NEAR(out.Row(0)[x], expected[x], 1) << x;
    }
}

TEST(Resample, EnlargingAPhotoWithEveryFilterStaysCloseToIt) {
    // Down by 2 then up by 2 loses detail but never the picture: a broken axis or channel order
    // would fall far below this.
    const Image photo = MakePhoto(120, 90);
    for (const auto& f : ResampleFilters()) {
        const Image back = Resampled(Resampled(photo, 60, 45, f.id), 120, 90, f.id);
        EXPECT_GT(test::Psnr(photo, back), 24.0) << f.name;
    }
}

TEST(Resample, RefusesImpossibleSizes) {
    const Image src = MakeSolid(4, 4, PixelKind::Rgb8, 1, 2, 3);
    EXPECT_THROW(Resampled(src, 0, 4, ResampleFilterId::Triangle), TavrikError);
    EXPECT_THROW(Resampled(src, 4, -3, ResampleFilterId::Triangle), TavrikError);
    EXPECT_THROW(Resampled(src, 70000, 4, ResampleFilterId::Triangle), TavrikError);
    EXPECT_THROW(Resampled(src, 60000, 60000, ResampleFilterId::Triangle), TavrikError);
    EXPECT_THROW(Resampled(src, 4, 4, static_cast<ResampleFilterId>(12)), TavrikError);
}

TEST(ResampleTargetSize, AppliesTheRulesForZeroAndNegativeSides) {
    struct Case {
        const char* name;
        PixelSize requested, expected;
    };
    const PixelSize current{640, 480};
    const Case cases[] = {
        {"plain", {320, 100}, {320, 100}},
        {"zero keeps the width", {0, 100}, {640, 100}},
        {"zero keeps both", {0, 0}, {640, 480}},
        {"minus one derives the width", {-1, 240}, {320, 240}},
        {"minus one derives the height, truncating", {100, -1}, {100, 75}},
        {"minus one derives from an absolute side", {-1, -120}, {160, 120}},
        {"both minus one keep the size", {-1, -1}, {640, 480}},
        {"other negatives count as positive", {-50, -7}, {50, 7}},
        {"a derived side below one becomes one", {1, -1}, {1, 1}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ResampleTargetSize(current, c.requested), c.expected) << c.name;
}

}  // namespace
}  // namespace tavrik
