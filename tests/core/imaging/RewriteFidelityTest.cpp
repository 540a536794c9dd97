// Rewrites keep what the file held: 16-bit samples stay 16 bits through flips, turns, clips
// and conversions between formats that hold them, and the colour and descriptive metadata of
// PNG and TIFF files stays with the picture.
#include <gtest/gtest.h>

#include <algorithm>

#include "TestFiles.h"
#include "imaging/Canvas.h"
#include "imaging/Codecs.h"
#include "imaging/Transforms.h"

namespace tavrik {
namespace {

std::string Fixture(const std::string& name) {
    return std::string(TAVRIK_FIXTURES_DIR) + "/imaging/" + name;
}

// A 16-bit picture whose low bytes differ from pixel to pixel, so any drop to 8 bits shows.
Image MakeDeep(PixelKind kind, bool alpha) {
    Image image(7, 5, kind, alpha);
    image.AddSamples16();
    uint32_t seed = 99;
    for (uint16_t& v : image.Samples16()) v = static_cast<uint16_t>(seed = seed * 69069u + 1u);
    for (uint16_t& v : image.Alpha16()) v = static_cast<uint16_t>(seed = seed * 69069u + 1u);
    image.Update8From16();
    image.Params().bitsPerSample = 16;
    return image;
}

// Sample c of pixel (x, y): colour samples first, alpha last.
uint16_t Sample16(const Image& image, int x, int y, int c) {
    return c < image.Channels() ? image.Row16(y)[x * image.Channels() + c] : image.AlphaRow16(y)[x];
}

bool HaveImageMagick() {
    return test::RunCommand("identify -version >/dev/null 2>&1") == 0;
}

// ImageMagick's reading of a file property, e.g. "%z" for the depth.
std::string Identify(const std::string& format, const std::string& file) {
    std::string out;
    test::RunCommand("identify -format " + test::ShellQuote(format) + " " + test::ShellQuote(file) +
                         " 2>/dev/null",
                     &out);
    return out;
}

struct DeepCase {
    const char* file;
    PixelKind kind;
    bool alpha;
};

class SixteenBitRewriteTest : public ::testing::TestWithParam<DeepCase> {};

// A quarter turn in place: every 16-bit sample lands where it should, and the file says 16 bits.
TEST_P(SixteenBitRewriteTest, TurnKeepsEverySample) {
    const DeepCase& c = GetParam();
    test::TempDir dir;
    const std::string path = dir / c.file;
    const Image original = MakeDeep(c.kind, c.alpha);
    SaveImage(original, path);
    TransformImageFile(path, Transform::Rotate90Cw);
    const Image turned = LoadImage(path);
    ASSERT_TRUE(turned.HasSamples16());
    EXPECT_EQ(turned.Params().bitsPerSample, 16);
    ASSERT_EQ(turned.Width(), original.Height());
    const int samples = original.Channels() + (c.alpha ? 1 : 0);
    for (int y = 0; y < turned.Height(); ++y) {
        for (int x = 0; x < turned.Width(); ++x) {
            for (int s = 0; s < samples; ++s) {
                // Clockwise: shown (x, y) comes from source (y, height - 1 - x).
                ASSERT_EQ(Sample16(turned, x, y, s),
                          Sample16(original, y, original.Height() - 1 - x, s))
                    << x << "," << y << " sample " << s;
            }
        }
    }
    if (HaveImageMagick()) EXPECT_EQ(Identify("%z", path), "16");
}

INSTANTIATE_TEST_SUITE_P(Formats, SixteenBitRewriteTest,
                         ::testing::Values(DeepCase{"grey.png", PixelKind::Grey8, false},
                                           DeepCase{"grey_alpha.png", PixelKind::Grey8, true},
                                           DeepCase{"rgb.png", PixelKind::Rgb8, false},
                                           DeepCase{"rgba.png", PixelKind::Rgb8, true},
                                           DeepCase{"grey.tif", PixelKind::Grey8, false},
                                           DeepCase{"grey_alpha.tif", PixelKind::Grey8, true},
                                           DeepCase{"rgba.tif", PixelKind::Rgb8, true},
                                           DeepCase{"grey.pgm", PixelKind::Grey8, false},
                                           DeepCase{"rgb.ppm", PixelKind::Rgb8, false},
                                           DeepCase{"rgb.pnm", PixelKind::Rgb8, false},
                                           DeepCase{"rgba.jp2", PixelKind::Rgb8, true},
                                           DeepCase{"grey.j2k", PixelKind::Grey8, false}),
                         [](const auto& info) {
                             std::string name = info.param.file;
                             std::replace(name.begin(), name.end(), '.', '_');
                             return name;
                         });

// Conversions between formats that hold 16 bits keep them; a clip keeps them too.
TEST(SixteenBitRewriteTest, ConversionsAndClipsKeepSixteenBits) {
    test::TempDir dir;
    const Image original = MakeDeep(PixelKind::Rgb8, false);
    const char* chain[] = {"a.png", "b.tif", "c.ppm", "d.jp2", "e.png"};
    Image current = original;
    for (const char* name : chain) {
        SaveImage(current, dir / name);
        current = LoadImage(dir / name);
        ASSERT_TRUE(current.HasSamples16()) << name;
        EXPECT_EQ(current.Samples16(), original.Samples16()) << name;
    }
    // Two columns off the left edge.
    ResizeCanvas(current, current.Width() - 2, current.Height(), HorizontalAnchor::Right,
                 VerticalAnchor::Top);
    SaveImage(current, dir / "clipped.png");
    const Image clipped = LoadImage(dir / "clipped.png");
    ASSERT_TRUE(clipped.HasSamples16());
    for (int y = 0; y < clipped.Height(); ++y) {
        for (int x = 0; x < clipped.Width(); ++x) {
            EXPECT_EQ(Sample16(clipped, x, y, 1), Sample16(original, x + 2, y, 1));
        }
    }
}

// An edit that knows only the 8-bit rows makes them the picture: the writer must not put the
// stale 16-bit samples back.
TEST(SixteenBitRewriteTest, AnEditOfThe8BitRowsIsWrittenAsSuch) {
    Image image = MakeDeep(PixelKind::Rgb8, false);
    image.Pixels()[4] = static_cast<uint8_t>(image.Pixels()[4] ^ 0x80);
    const Image written = DecodeImage(EncodeImage(image, ImageFormat::Png), "edited.png");
    EXPECT_FALSE(written.HasSamples16());
    EXPECT_EQ(written.Pixels(), image.Pixels());
}

// The chunk types of a PNG file in order, with the data of each.
std::vector<std::pair<std::string, std::string>> Chunks(const std::string& png) {
    std::vector<std::pair<std::string, std::string>> chunks;
    for (size_t pos = 8; pos + 12 <= png.size();) {
        const auto u = [&](size_t i) {
            return static_cast<uint32_t>(static_cast<uint8_t>(png[i]));
        };
        const uint32_t length =
            (u(pos) << 24) | (u(pos + 1) << 16) | (u(pos + 2) << 8) | u(pos + 3);
        chunks.emplace_back(png.substr(pos + 4, 4), png.substr(pos + 8, length));
        pos += 12 + length;
    }
    return chunks;
}

TEST(PngMetadataTest, FlipKeepsColourAndTextChunks) {
    test::TempDir dir;
    const std::string path = dir / "photo.png";
    test::WriteFile(path, test::ReadFile(Fixture("png_16bit_metadata.png")));
    const auto before = Chunks(test::ReadFile(path));
    TransformImageFile(path, Transform::FlipHorizontal);
    const std::string after = test::ReadFile(path);
    const auto chunks = Chunks(after);
    std::vector<std::string> types;
    for (const auto& [type, data] : chunks) types.push_back(type);
    for (const char* kept : {"gAMA", "cHRM", "iCCP", "pHYs", "zTXt", "iTXt"}) {
        EXPECT_EQ(std::count(types.begin(), types.end(), kept), 1) << kept;
    }
    EXPECT_EQ(std::count(types.begin(), types.end(), "tEXt"), 2);
    EXPECT_EQ(std::count(types.begin(), types.end(), "tIME"), 0) << "stale after a change";
    // The colour chunks come before the image data, the late text after it.
    const auto at = [&](const std::string& t) {
        return std::find(types.begin(), types.end(), t) - types.begin();
    };
    EXPECT_LT(at("gAMA"), at("IDAT"));
    EXPECT_LT(at("iCCP"), at("IDAT"));
    EXPECT_EQ(types[types.size() - 2], "tEXt");
    EXPECT_EQ(chunks[at("gAMA")].second, before[1].second);
    EXPECT_EQ(static_cast<int>(chunks[0].second[8]), 16) << "bit depth";

    if (!HaveImageMagick()) return;
    EXPECT_EQ(Identify("%z %[gamma] %[comment]", path), "16 0.45455 kept through rewrites");
    EXPECT_NE(Identify("%[profiles]", path).find("icc"), std::string::npos);
}

TEST(TiffMetadataTest, TurnKeepsResolutionProfileAndDescription) {
    test::TempDir dir;
    const std::string path = dir / "scan.tif";
    test::WriteFile(path, test::ReadFile(Fixture("tif_16bit_metadata.tif")));
    const Image original = LoadImage(path);
    ASSERT_FALSE(original.Params().iccProfile.empty());
    TransformImageFile(path, Transform::Rotate90Cw);
    const Image turned = LoadImage(path);
    EXPECT_EQ(turned.Params().bitsPerSample, 16);
    EXPECT_EQ(turned.Params().iccProfile, original.Params().iccProfile);
    // Turned a quarter, the horizontal and vertical resolutions swap.
    EXPECT_DOUBLE_EQ(turned.Params().dpiX, 150);
    EXPECT_DOUBLE_EQ(turned.Params().dpiY, 300);
    const auto fieldsOf = [](const Image& image) {
        std::vector<std::pair<uint32_t, std::string>> fields;
        for (const TiffField& f : image.Params().tiffFields) fields.emplace_back(f.tag, f.data);
        return fields;
    };
    const auto fields = fieldsOf(turned);
    ASSERT_EQ(fields.size(), 3u);
    EXPECT_EQ(fields[0], std::make_pair(uint32_t{270}, std::string("Harbour at dusk")));
    EXPECT_EQ(fields[1], std::make_pair(uint32_t{315}, std::string("Tavrik")));
    EXPECT_EQ(fields[2].first, 700u);  // XMP
    EXPECT_EQ(fields, fieldsOf(original));

    if (!HaveImageMagick()) return;
    EXPECT_EQ(Identify("%z %x %y", path), "16 150 300");
}

// A conversion carries the ICC profile and the resolution to formats that hold them,
// JPEG among them and back.
TEST(ConversionMetadataTest, ProfileAndResolutionFollowThePicture) {
    test::TempDir dir;
    const Image source = LoadImage(Fixture("png_16bit_metadata.png"));
    ASSERT_FALSE(source.Params().iccProfile.empty());
    Image current = source;
    for (const char* name : {"a.tif", "b.jpg", "c.png"}) {
        SaveImage(current, dir / name);
        current = LoadImage(dir / name);
        EXPECT_EQ(current.Params().iccProfile, source.Params().iccProfile) << name;
        EXPECT_NEAR(current.Params().dpiX, 300, 0.5) << name;
        EXPECT_NEAR(current.Params().dpiY, 150, 0.5) << name;
    }
}

}  // namespace
}  // namespace tavrik
