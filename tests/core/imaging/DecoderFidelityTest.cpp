// Files that other decoders read, decoded by ours to the same pixels. Each fixture (made by
// tests/fixtures/imaging/make_fixtures.py) is one class of file; it is compared with
// ImageMagick and Pillow where they read it alike, and with the one of them that reads it
// correctly where the other does not. A reference tool that is not installed is skipped.
#include <gtest/gtest.h>

#include <cstdlib>

#include "TestFiles.h"
#include "base/Errors.h"
#include "imaging/Codecs.h"

namespace tavrik {
namespace {

enum Reference : unsigned { kImageMagick = 1, kPillow = 2, kBoth = 3 };

// A picture as width, height and 8-bit R, G, B, A samples.
struct Rgba {
    int width = 0;
    int height = 0;
    std::string samples;
};

Rgba RgbaOf(const Image& image) {
    Rgba out{image.Width(), image.Height(), {}};
    for (int y = 0; y < image.Height(); ++y) {
        for (int x = 0; x < image.Width(); ++x) {
            for (int c = 0; c < 3; ++c) {
                out.samples.push_back(static_cast<char>(
                    image.Kind() == PixelKind::Rgb8 ? image.Row(y)[x * 3 + c] : image.Row(y)[x]));
            }
            out.samples.push_back(static_cast<char>(image.HasAlpha() ? image.AlphaRow(y)[x] : 255));
        }
    }
    return out;
}

std::string Fixture(const std::string& name) {
    return std::string(TAVRIK_FIXTURES_DIR) + "/imaging/" + name;
}

// The Python that has Pillow: the one on the path, or the system's.
const char* PillowPython() {
    static const char* python = []() -> const char* {
        for (const char* candidate : {"python3", "/usr/bin/python3"}) {
            if (test::RunCommand(std::string(candidate) + " -c 'import PIL' >/dev/null 2>&1") ==
                0) {
                return candidate;
            }
        }
        return nullptr;
    }();
    return python;
}

// Pillow applies a TIFF's orientation as it loads it; CIELab goes through its colour
// management.
constexpr const char* kPillowScript = R"(
import sys
from PIL import Image
im = Image.open(sys.argv[1])
im.load()
if im.mode == "LAB":
    from PIL import ImageCms
    im = ImageCms.applyTransform(im, ImageCms.buildTransform(
        ImageCms.createProfile("LAB"), ImageCms.createProfile("sRGB"), "LAB", "RGB"))
im = im.convert("RGBA")
with open(sys.argv[2], "wb") as f:
    f.write(b"%d %d\n" % im.size + im.tobytes())
)";

// The picture as the tool decodes it; width 0 when the tool is missing or refuses the file.
Rgba Decode(Reference tool, const std::string& file, const test::TempDir& dir) {
    Rgba out;
    const std::string raw = dir / "reference.raw";
    if (tool == kImageMagick) {
        if (test::RunCommand("convert " + test::ShellQuote(file) + " -auto-orient -depth 8 rgba:" +
                             test::ShellQuote(raw) + " >/dev/null 2>&1") != 0) {
            return out;
        }
        const std::string size = dir / "size.txt";
        if (test::RunCommand("convert " + test::ShellQuote(file) +
                             " -auto-orient -format '%w %h' info:" + test::ShellQuote(size) +
                             " 2>/dev/null") != 0) {
            return out;
        }
        std::sscanf(test::ReadFile(size).c_str(), "%d %d", &out.width, &out.height);
        out.samples = test::ReadFile(raw);
        return out;
    }
    if (!PillowPython()) return out;
    const std::string script = dir / "decode.py";
    test::WriteFile(script, kPillowScript);
    if (test::RunCommand(std::string(PillowPython()) + " " + test::ShellQuote(script) + " " +
                         test::ShellQuote(file) + " " + test::ShellQuote(raw) +
                         " >/dev/null 2>&1") != 0) {
        return out;
    }
    const std::string bytes = test::ReadFile(raw);
    const size_t line = bytes.find('\n');
    std::sscanf(bytes.c_str(), "%d %d", &out.width, &out.height);
    out.samples = bytes.substr(line + 1);
    return out;
}

// Largest difference of any sample; the colour of pixels transparent in both is not compared.
int Difference(const Rgba& a, const Rgba& b) {
    if (a.width != b.width || a.height != b.height || a.samples.size() != b.samples.size()) {
        return 256;
    }
    int worst = 0;
    for (size_t i = 0; i + 3 < a.samples.size(); i += 4) {
        const auto at = [](const Rgba& p, size_t k) { return static_cast<uint8_t>(p.samples[k]); };
        const bool hidden = at(a, i + 3) == 0 && at(b, i + 3) == 0;
        for (size_t k = hidden ? 3 : 0; k < 4; ++k) {
            worst = std::max(worst, std::abs(at(a, i + k) - at(b, i + k)));
        }
    }
    return worst;
}

struct FidelityCase {
    const char* file;
    unsigned references;
    int tolerance;  // largest sample difference allowed
};

class DecoderFidelityTest : public ::testing::TestWithParam<FidelityCase> {};

TEST_P(DecoderFidelityTest, DecodesLikeTheOtherDecoders) {
    const FidelityCase& c = GetParam();
    const std::string file = Fixture(c.file);
    const Rgba ours = RgbaOf(LoadImage(file));
    test::TempDir dir;
    int compared = 0;
    for (Reference tool : {kImageMagick, kPillow}) {
        if (!(c.references & tool)) continue;
        const Rgba theirs = Decode(tool, file, dir);
        if (theirs.width == 0) continue;
        ++compared;
        EXPECT_LE(Difference(ours, theirs), c.tolerance)
            << (tool == kImageMagick ? "ImageMagick" : "Pillow");
    }
    if (compared == 0) GTEST_SKIP() << "no reference decoder installed";
}

INSTANTIATE_TEST_SUITE_P(
    Classes, DecoderFidelityTest,
    ::testing::Values(
        // TIFF orientations, the transposing ones (5 to 8) among them.
        FidelityCase{"tif_orientation1.tif", kBoth, 0},
        FidelityCase{"tif_orientation2.tif", kBoth, 0},
        FidelityCase{"tif_orientation3.tif", kBoth, 0},
        FidelityCase{"tif_orientation4.tif", kBoth, 0},
        FidelityCase{"tif_orientation5.tif", kBoth, 0},
        FidelityCase{"tif_orientation6.tif", kBoth, 0},
        FidelityCase{"tif_orientation7.tif", kBoth, 0},
        FidelityCase{"tif_orientation8.tif", kBoth, 0},
        // Premultiplied alpha (Pillow truncates where ImageMagick rounds, hence 1), and a
        // fourth sample without an ExtraSamples field.
        FidelityCase{"tif_assoc_alpha8.tif", kBoth, 1},
        FidelityCase{"tif_assoc_alpha8_tiled.tif", kBoth, 1},
        FidelityCase{"tif_assoc_alpha8_planar.tif", kImageMagick, 1},
        FidelityCase{"tif_assoc_alpha16_planar.tif", kImageMagick, 1},
        FidelityCase{"tif_assoc_alpha16_planar_tiled.tif", kImageMagick, 1},
        FidelityCase{"tif_undeclared_alpha.tif", kBoth, 0},
        // CIELab: ImageMagick converts by the same formulas; Pillow's colour management
        // adapts D50 to D65 and lands a few steps away.
        FidelityCase{"tif_cielab8.tif", kImageMagick, 1},
        FidelityCase{"tif_cielab8.tif", kPillow, 20},
        // (The same colours at 16 bits: ImageMagick lands up to 2 steps from its own 8-bit
        // reading of them; ours gives the same pixels for both.)
        FidelityCase{"tif_cielab16.tif", kImageMagick, 2},
        // Samples beyond unsigned 8 and 16 bits (Pillow hands these over unscaled).
        FidelityCase{"tif_signed16.tif", kImageMagick, 1},
        FidelityCase{"tif_float32.tif", kImageMagick, 1},
        FidelityCase{"tif_uint32.tif", kImageMagick, 1},
        FidelityCase{"tif_grey12.tif", kImageMagick, 1},
        FidelityCase{"tif_miniswhite16.tif", kImageMagick, 1},
        FidelityCase{"tif_cmyk_jpeg.tif", kBoth, 1}, FidelityCase{"tif_cmyk16.tif", kBoth, 1},
        FidelityCase{"tif_bigtiff.tif", kBoth, 0},
        // Targa alpha: Pillow ignores the 16-bit attribute bit and ImageMagick 6 misreads
        // grey with alpha, so those two are checked against the other one.
        FidelityCase{"tga_alpha32.tga", kBoth, 0}, FidelityCase{"tga_alpha32_rle.tga", kBoth, 0},
        FidelityCase{"tga_alpha16.tga", kImageMagick, 0},
        FidelityCase{"tga_grey_alpha.tga", kPillow, 0},
        // GIF without a colour table (ImageMagick makes it black) or without its trailer.
        FidelityCase{"gif_no_colour_table.gif", kPillow, 0},
        FidelityCase{"gif_no_trailer.gif", kBoth, 0},
        // BMP ending inside the last row's padding (ImageMagick refuses its header's size).
        FidelityCase{"bmp_short_padding.bmp", kPillow, 0}),
    [](const auto& info) {
        std::string name = info.param.file;
        for (char& ch : name) {
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        }
        return name + (info.param.references == kPillow ? "_pillow" : "");
    });

// Each orientation gives the picture as shown, and a rewrite stores it as shown with
// orientation 1, so it looks the same in any viewer afterwards.
TEST(TiffOrientationTest, RewriteStoresThePictureAsShown) {
    const Image upright = LoadImage(Fixture("tif_orientation1.tif"));
    for (int o = 2; o <= 8; ++o) {
        SCOPED_TRACE(o);
        const Image shown = LoadImage(Fixture("tif_orientation" + std::to_string(o) + ".tif"));
        const bool transposed = o >= 5;
        EXPECT_EQ(shown.Width(), transposed ? upright.Height() : upright.Width());
        const Image rewritten = DecodeImage(EncodeImage(shown, ImageFormat::Tif), "rewritten.tif");
        EXPECT_EQ(rewritten.Pixels(), shown.Pixels());
    }
}

TEST(TruncatedDataTest, JpegAndJpeg2000AreRefusedSayingWhy) {
    for (ImageFormat format : {ImageFormat::Jpg, ImageFormat::Jp2}) {
        Image picture(64, 48, PixelKind::Rgb8);
        for (size_t i = 0; i < picture.Pixels().size(); ++i) picture.Pixels()[i] = i * 7 % 251;
        std::string bytes = EncodeImage(picture, format);
        bytes.resize(bytes.size() * 2 / 3);
        try {
            DecodeImage(bytes, "cut");
            ADD_FAILURE() << "a cut file was read";
        } catch (const TavrikError& e) {
            EXPECT_NE(std::string(e.what()).find("partial pictures are not read"),
                      std::string::npos)
                << e.what();
        }
    }
}

}  // namespace
}  // namespace tavrik
