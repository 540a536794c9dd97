// Properties every effect must have, checked over a table of effects and a table of pictures:
// the identity settings change nothing, and with a selection only the selected pixels change.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "TestImages.h"
#include "base/Errors.h"
#include "imaging/Selection.h"
#include "imaging/effects/BrightnessContrast.h"
#include "imaging/effects/ColourAdjust.h"
#include "imaging/effects/Distortions.h"
#include "imaging/effects/Equalization.h"
#include "imaging/effects/FrequencyFilter.h"
#include "imaging/effects/Morphology.h"
#include "imaging/effects/RotateAnyAngle.h"
#include "imaging/effects/UserFilter.h"

namespace tavrik {
namespace {

using test::MakePattern;
using test::MakePhoto;

using Effect = std::function<Image(const Image&, const SelectionMask*)>;

// An entry whose active is empty is left out of the selection test.
struct EffectCase {
    const char* name;
    Effect identity;  // the effect with its identity settings
    Effect active;    // the effect with settings that change a typical picture
};

// gtest prints a failing parameter through this, so it shows the effect's name instead of raw
// bytes.
void PrintTo(const EffectCase& effect, std::ostream* out) {
    *out << effect.name;
}

// Settings is deduced from active. The identity callable always uses Settings::Identity(), so
// every settings type passed here must provide it. Both lambdas hold their own copy of function.
template <typename Settings, typename Function>
EffectCase Case(const char* name, Function function, Settings active) {
    return {name,
            [function](const Image& image, const SelectionMask* mask) {
                return function(image, Settings::Identity(), mask);
            },
            [function, active](const Image& image, const SelectionMask* mask) {
                return function(image, active, mask);
            }};
}

// An unknown preset records a test failure and returns default settings, so the remaining cases
// still run.
UserFilterSettings Preset(const char* name) {
    for (const UserFilterPreset& preset : UserFilterPresets()) {
        if (std::string(preset.name) == name) return preset.settings;
    }
    ADD_FAILURE() << name;
    return {};
}

std::vector<EffectCase> Effects() {
    // Keeps only the region from 0.4 to 0.6 in each direction.
    FftSettings lowPass{FrequencyRegionMode::Keep, 0.4, 0.4, 0.6, 0.6};
    return {
        Case("Contrast", AdjustContrast, ContrastSettings{20, 40}),
        Case("HSV", AdjustHsv, HsvSettings{40, 30, -20}),
        Case("HSL", AdjustHsl, HslSettings{-70, -30, 20}),
        Case("RGB", AdjustRgb, RgbSettings{30, 30, 30}),
        Case("Equalization", Equalize, EqualizationSettings{100, true}),
        Case("FFT", ApplyFrequencyFilter, lowPass),
        Case("UserFilterBlur", ApplyUserFilter, Preset("Blur")),
        Case("UserFilterEmboss", ApplyUserFilter, Preset("Emboss")),
        Case("BumpMap", ApplyBumpMap, BumpMapSettings{}),
        Case("Lens", ApplyLens, LensSettings{0.5, 0.5, 0.5, 80}),
        Case("Wave", ApplyWave, WaveSettings{3, 9, 30, true}),
        Case("Erode", MorphFilter, MorphSettings{MorphOperation::Erode, 3}),
        Case("Dilate", MorphFilter, MorphSettings{MorphOperation::Dilate, 5}),
        Case("Open", MorphFilter, MorphSettings{MorphOperation::Open, 3}),
        Case("Close", MorphFilter, MorphSettings{MorphOperation::Close, 3}),
        Case("Median", MorphFilter, MorphSettings{MorphOperation::Median, 3}),
        {"Rotate",
         [](const Image& image, const SelectionMask*) {
             // The mask argument is ignored, and active is left empty below.
             return RotateAnyAngle(image, RotateSettings::Identity());
         },
         nullptr},  // a selection does not apply
    };
}

// The effects that honour a selection (all but the turn of the whole picture).
std::vector<EffectCase> SelectableEffects() {
    std::vector<EffectCase> effects = Effects();
    // Removes every case whose active callable is empty, which in Effects() is only Rotate.
    std::erase_if(effects, [](const EffectCase& effect) { return !effect.active; });
    return effects;
}

// Pictures of every kind: colour with alpha, grey, a single column, a single pixel.
std::vector<Image> Pictures() {
    // Odd sizes, a 1x9 column and a 1x1 pixel exercise edge handling; two pictures carry alpha.
    return {MakePhoto(37, 23), MakePattern(37, 23, PixelKind::Rgb8, true),
            MakePattern(32, 32, PixelKind::Grey8), MakePattern(1, 9, PixelKind::Rgb8),
            MakePattern(1, 1, PixelKind::Grey8, true)};
}

class EffectIdentityTest : public ::testing::TestWithParam<EffectCase> {};
class EffectSelectionTest : public ::testing::TestWithParam<EffectCase> {};

TEST_P(EffectIdentityTest, IdentitySettingsGiveTheIdenticalPicture) {
    for (const Image& picture : Pictures()) {
        const Image result = GetParam().identity(picture, nullptr);
        // Asserted, not expected: comparing the pixel buffers only means something when the sizes
        // agree.
        ASSERT_EQ(result.Width(), picture.Width());
        ASSERT_EQ(result.Height(), picture.Height());
        EXPECT_EQ(result.Kind(), picture.Kind());
        EXPECT_EQ(result.Pixels(), picture.Pixels()) << picture.Width() << "x" << picture.Height();
        EXPECT_EQ(result.Alpha(), picture.Alpha());
    }
}

TEST_P(EffectSelectionTest, OnlySelectedPixelsChange) {
    int changed = 0;
    // A colour picture without alpha and a grey picture with alpha, so both layouts are checked
    // against the mask.
    for (const Image& picture : {MakePhoto(37, 23), MakePattern(37, 23, PixelKind::Grey8, true)}) {
        SelectionMask mask(picture.Width(), picture.Height());
        mask.SelectRectangle({5, 3, 12, 10});
        // The second call passes true. The mask is then only queried through Contains, so the
        // checks below hold however the two rectangles combine.
        mask.SelectRectangle({25, 12, 8, 8}, true);
        const Image whole = GetParam().active(picture, nullptr);
        // The same settings are applied with and without the mask, so each pixel inside the mask
        // can be compared with the unmasked result.
        const Image limited = GetParam().active(picture, &mask);
        ASSERT_EQ(limited.Width(), picture.Width());
        const int channels = picture.Channels();
        for (int y = 0; y < picture.Height(); ++y) {
            for (int x = 0; x < picture.Width(); ++x) {
                for (int c = 0; c < channels; ++c) {
                    // Rows are interleaved by channel: with 3 channels, x = 2 and c = 1 give
                    // offset 7.
                    const size_t i = static_cast<size_t>(x) * channels + c;
                    // Outside: untouched. Inside: what the effect gives without a selection
                    // (equalization counts only the selected pixels, so it may differ there).
                    if (!mask.Contains(x, y)) {
                        ASSERT_EQ(limited.Row(y)[i], picture.Row(y)[i]) << x << "," << y;
                    } else if (std::string(GetParam().name) != "Equalization") {
                        // Equalization is exempt here only; pixels outside the mask are still
                        // checked for it.
                        ASSERT_EQ(limited.Row(y)[i], whole.Row(y)[i]) << x << "," << y;
                    }
                    // Counted over both pictures and all channels, so settings that change nothing
                    // would fail the final check.
                    changed += limited.Row(y)[i] != picture.Row(y)[i];
                }
            }
        }
        // Alpha is checked only outside the mask; inside, an effect may change it.
        if (picture.HasAlpha()) {
            for (int y = 0; y < picture.Height(); ++y) {
                for (int x = 0; x < picture.Width(); ++x) {
                    if (!mask.Contains(x, y))
                        ASSERT_EQ(limited.AlphaRow(y)[x], picture.AlphaRow(y)[x]);
                }
            }
        }
        // A mask made for another picture size is refused, not read past its end.
        SelectionMask wrong(picture.Width() - 1, picture.Height());
        wrong.Invert();
        // The size mismatch alone must make the effect throw.
        EXPECT_THROW(GetParam().active(picture, &wrong), TavrikError);
    }
    // Shows that the active settings do change something, so the checks above are not passing by
    // doing nothing.
    EXPECT_GT(changed, 0) << "the settings should change the pictures";
}

// Shared by both suites, so each test is named after its effect.
auto EffectName = [](const auto& info) { return std::string(info.param.name); };
INSTANTIATE_TEST_SUITE_P(Effects, EffectIdentityTest, ::testing::ValuesIn(Effects()), EffectName);
// Only the cases that honour a selection are instantiated here.
INSTANTIATE_TEST_SUITE_P(Effects, EffectSelectionTest, ::testing::ValuesIn(SelectableEffects()),
                         EffectName);

}  // namespace
}  // namespace tavrik
