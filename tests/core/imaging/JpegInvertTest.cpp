#include <gtest/gtest.h>
#include <turbojpeg.h>

#include <cstring>
#include <string>
#include <vector>

#include "TestFiles.h"
#include "TestImages.h"
#include "imaging/Codecs.h"
#include "imaging/Transforms.h"

namespace tavrik {
namespace {

// Every quantised DCT coefficient of a JPEG, component after component, as TurboJPEG reads them.
std::vector<short> Coefficients(const std::string& bytes) {
    std::vector<short> all;
    tjhandle handle = tjInitTransform();
    tjtransform xform;
    std::memset(&xform, 0, sizeof xform);
    xform.op = TJXOP_NONE;
    xform.options = TJXOPT_NOOUTPUT;
    xform.data = &all;
    xform.customFilter = [](short* coeffs, tjregion region, tjregion, int, int,
                            tjtransform* t) -> int {
        auto* out = static_cast<std::vector<short>*>(t->data);
        out->insert(out->end(), coeffs, coeffs + static_cast<size_t>(region.w) * region.h);
        return 0;
    };
    unsigned char* out = nullptr;
    unsigned long outSize = 0;
    const int rc = tjTransform(handle, reinterpret_cast<const unsigned char*>(bytes.data()),
                               bytes.size(), 1, &out, &outSize, &xform, 0);
    if (out) tjFree(out);
    tjDestroy(handle);
    EXPECT_EQ(rc, 0) << tjGetErrorStr();
    return all;
}

Image Negative(Image image) {
    for (uint8_t& v : image.Pixels()) v = static_cast<uint8_t>(255 - v);
    return image;
}

struct InvertCase {
    const char* name;
    int quality;
    int dcQuantiser;  // the luma DC quantiser that quality gives
    bool grey;
    bool progressive;
    int width, height;  // odd sizes have partial blocks at the edges
};

class JpegInvertTest : public ::testing::TestWithParam<InvertCase> {};

// The negative is made on the coefficients: close to the exact negative of the decoded
// picture, markers and quality kept, and a second negative gives back the original
// coefficients (nothing re-encoded, no generation lost).
TEST_P(JpegInvertTest, NegatesTheCoefficientsWithoutLosingAGeneration) {
    const InvertCase& c = GetParam();
    test::TempDir dir;
    const std::string path = dir / "photo.jpg";
    Image photo = test::MakePhoto(c.width, c.height);
    if (c.grey) photo = test::MakePattern(c.width, c.height, PixelKind::Grey8);
    photo.Params().jpegMarkers = {{0xFE, "kept"}};
    SaveParams params;
    params.quality = c.quality;
    params.progressive = c.progressive;
    SaveImage(photo, path, params);
    const std::string original = test::ReadFile(path);
    const Image before = LoadImage(path);

    TransformImageFile(path, Transform::Invert);
    const Image inverted = LoadImage(path);
    // Grey samples come within one level. Colour adds the decoder's own rounding of chroma
    // upsampling and of the colour conversion, which is not symmetric around the middle.
    EXPECT_LE(test::MaxDifference(inverted, Negative(before)), c.grey ? 1 : 3);
    // A DC quantiser that does not divide 8 moves every block by up to one level.
    EXPECT_LT(test::MeanDifference(inverted, Negative(before)), 8 % c.dcQuantiser ? 1.2 : 0.6);
    EXPECT_EQ(inverted.Params().jpegQuality, before.Params().jpegQuality);
    ASSERT_EQ(inverted.Params().jpegMarkers.size(), 1u);
    EXPECT_EQ(inverted.Params().jpegMarkers[0].data, "kept");

    TransformImageFile(path, Transform::Invert);
    EXPECT_EQ(Coefficients(test::ReadFile(path)), Coefficients(original));
    EXPECT_EQ(test::MaxDifference(LoadImage(path), before), 0);
}

const InvertCase kInvertCases[] = {
    {"colour_q100", 100, 1, false, false, 64, 48},
    {"colour_q75", 75, 8, false, false, 61, 35},
    {"colour_q90_progressive", 90, 3, false, true, 64, 48},
    {"colour_q50", 50, 16, false, false, 40, 24},
    {"grey_q75", 75, 8, true, false, 37, 23},
    {"grey_q90", 90, 3, true, false, 32, 32},
};

INSTANTIATE_TEST_SUITE_P(Qualities, JpegInvertTest, ::testing::ValuesIn(kInvertCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tavrik
