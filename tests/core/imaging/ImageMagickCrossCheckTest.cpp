// Our files against ImageMagick: what we write it reads to the same pixels, and what it writes
// we read to the same pixels. Skipped where ImageMagick is not installed.
#include <gtest/gtest.h>

#include "TestFiles.h"
#include "TestImages.h"
#include "base/Errors.h"
#include "imaging/Codecs.h"
#include "imaging/Transforms.h"

namespace tavrik {
namespace {

// Runs convert -version with its output discarded. Exit status 0 means a convert command can be
// run. Each ImageMagick test calls this first and skips if it fails.
bool HaveImageMagick() {
    return test::RunCommand("convert -version >/dev/null 2>&1") == 0;
}

// The picture as raw 8-bit RGB (grey repeated), ImageMagick's "rgb:" layout.
std::string RawRgb(const Image& image) {
    std::string raw;
    // Reserves exactly width x height x 3 bytes. The width is widened to size_t before
    // multiplying.
    raw.reserve(static_cast<size_t>(image.Width()) * image.Height() * 3);
    for (int y = 0; y < image.Height(); ++y) {
        const uint8_t* row = image.Row(y);
        for (int x = 0; x < image.Width(); ++x) {
            for (int c = 0; c < 3; ++c) {
                // Only Rgb8 is read as three samples a pixel. Any other kind is read as one byte a
                // pixel, repeated into R, G and B.
                raw.push_back(
                    static_cast<char>(image.Kind() == PixelKind::Rgb8 ? row[x * 3 + c] : row[x]));
            }
        }
    }
    return raw;
}

size_t CountDifferentBytes(const std::string& a, const std::string& b) {
    // Strings of different length count as wholly different, at the longer length. A missing or
    // cut-short output therefore can never score 0.
    if (a.size() != b.size()) return std::max(a.size(), b.size());
    size_t count = 0;
    // Each differing position adds 1, the bool converting to 0 or 1.
    for (size_t i = 0; i < a.size(); ++i) count += a[i] != b[i];
    return count;
}

// Make returns a 37 x 23 picture of each content. The 37 x 23 size is also passed to convert in
// ImageMagickFilesTest.
enum class Content { Colour, Grey, Bilevel, Paletted };

Image Make(Content content) {
    switch (content) {
        case Content::Colour:
            return test::MakePattern(37, 23, PixelKind::Rgb8);
        case Content::Grey:
            return test::MakePattern(37, 23, PixelKind::Grey8);
        case Content::Bilevel:
            return test::MakeBilevel(37, 23);
        case Content::Paletted:
            return test::MakePaletted(37, 23);
    }
    // Reached only for a value outside the four enumerators; it returns an empty Image.
    return {};
}

struct OursCase {
    const char* name;
    const char* file;
    Content content;
    SaveParams params;
};

// Returns default SaveParams changed by a function. The captureless lambdas in the case list
// convert to this function pointer.
SaveParams With(void (*set)(SaveParams&)) {
    SaveParams p;
    set(p);
    return p;
}

class OurFilesInImageMagickTest : public ::testing::TestWithParam<OursCase> {};

TEST_P(OurFilesInImageMagickTest, ImageMagickReadsTheSamePixels) {
    if (!HaveImageMagick()) GTEST_SKIP() << "ImageMagick is not installed";
    const OursCase& c = GetParam();
    test::TempDir dir;
    const Image image = Make(c.content);
    const std::string file = dir / c.file;
    // Only pxm_bilevel sets a format in the params. The other cases differ only in file extension
    // and the switches they set.
    SaveImage(image, file, c.params);
    std::string output;
    // convert writes the picture to out.rgb as headerless samples in the layout RawRgb makes. Its
    // messages are captured in output and printed if it exits non-zero.
    const std::string raw = dir / "out.rgb";
    // ImageMagick 6 leaves bottom-up Targa rows as stored unless asked to orient them.
    ASSERT_EQ(test::RunCommand("convert " + test::ShellQuote(file) +
                                   " -auto-orient -depth 8 rgb:" + test::ShellQuote(raw) + " 2>&1",
                               &output),
              0)
        << output;
    // The raw bytes are compared with the in-memory test picture, not with our own reading of the
    // file. A matching fault in our writer and reader could not hide here.
    EXPECT_EQ(CountDifferentBytes(test::ReadFile(raw), RawRgb(image)), 0u);
}

// Each case saves one content in one format and variant. The case name becomes the test name's
// suffix.
INSTANTIATE_TEST_SUITE_P(
    Formats, OurFilesInImageMagickTest,
    ::testing::Values(
        OursCase{"bmp_colour", "a.bmp", Content::Colour, {}},
        OursCase{"bmp_grey", "a.bmp", Content::Grey, {}},
        OursCase{"bmp_bilevel", "a.bmp", Content::Bilevel, {}},
        OursCase{"bmp_paletted", "a.bmp", Content::Paletted, {}},
        OursCase{"bmp_os2", "a.bmp", Content::Colour,
                 With([](SaveParams& p) { p.os2Bitmap = true; })},
        OursCase{"tga_colour", "a.tga", Content::Colour, {}},
        OursCase{"tga_rle_colour", "a.tga", Content::Paletted,
                 With([](SaveParams& p) { p.rle = true; })},
        OursCase{"tga_rle_grey", "a.tga", Content::Grey, With([](SaveParams& p) { p.rle = true; })},
        OursCase{"pcx_rle_colour", "a.pcx", Content::Colour,
                 With([](SaveParams& p) { p.rle = true; })},
        OursCase{"pcx_plain_colour", "a.pcx", Content::Colour,
                 With([](SaveParams& p) { p.rle = false; })},
        OursCase{"pcx_grey", "a.pcx", Content::Grey, {}},
        // (A one-bit PCX is left out: ImageMagick 6 reads its bits the other way round from
        // the ZSoft convention of 0 black, 1 white that we and other readers follow.)
        OursCase{"pcx_paletted", "a.pcx", Content::Paletted, {}},
        OursCase{"ppm", "a.ppm", Content::Colour, {}}, OursCase{"pgm", "a.pgm", Content::Grey, {}},
        OursCase{"pbm", "a.pbm", Content::Bilevel, {}},
        OursCase{"pxm_bilevel", "a.pxm", Content::Bilevel,
                 With([](SaveParams& p) { p.format = ImageFormat::Pxm; })},
        OursCase{"gif", "a.gif", Content::Paletted,
                 With([](SaveParams& p) { p.interlaced = true; })},
        OursCase{"tif_colour", "a.tif", Content::Colour, {}},
        OursCase{"tif_g4", "a.tif", Content::Bilevel,
                 With([](SaveParams& p) { p.tiffCompression = 4; })},
        OursCase{"png_bilevel_interlaced", "a.png", Content::Bilevel,
                 With([](SaveParams& p) { p.interlaced = true; })},
        OursCase{"png_paletted", "a.png", Content::Paletted, {}},
        OursCase{"jp2", "a.jp2", Content::Colour, {}}, OursCase{"j2k", "a.j2k", Content::Grey, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// One file written by convert from our raw samples. The options and the output's prefix choose the
// format variant.
struct TheirsCase {
    const char* name;
    Content content;
    const char* options;  // between the raw input and the output name
    const char* output;   // with ImageMagick's format prefix where needed
};

class ImageMagickFilesTest : public ::testing::TestWithParam<TheirsCase> {};

TEST_P(ImageMagickFilesTest, WeReadTheSamePixels) {
    if (!HaveImageMagick()) GTEST_SKIP() << "ImageMagick is not installed";
    const TheirsCase& c = GetParam();
    test::TempDir dir;
    const Image image = Make(c.content);
    const std::string raw = dir / "in.rgb";
    test::WriteFile(raw, RawRgb(image));
    std::string out = c.output;
    // An output such as bmp3:a.bmp is split at its first colon. The file lands in the temporary
    // directory as a.bmp, and convert is given bmp3: followed by that full path. An output with no
    // colon serves as both file name and target.
    const size_t colon = out.find(':');
    const std::string path = dir / (colon == std::string::npos ? out : out.substr(colon + 1));
    const std::string target = colon == std::string::npos ? path : out.substr(0, colon + 1) + path;
    std::string output;
    // -size 37x23 -depth 8 tell convert how to read the headerless input, matching Make's
    // pictures. The case options come after the input, so they apply to the output.
    ASSERT_EQ(test::RunCommand("convert -size 37x23 -depth 8 rgb:" + test::ShellQuote(raw) + " " +
                                   c.options + " " + test::ShellQuote(target) + " 2>&1",
                               &output),
              0)
        << output;
    // The loaded picture also goes through RawRgb. A file read back as Rgb8 or as one sample a
    // pixel still compares equal when the colours match.
    const Image loaded = LoadImage(path);
    EXPECT_EQ(CountDifferentBytes(RawRgb(loaded), RawRgb(image)), 0u);
}

// The 16-bit cases pass only if their samples read back to the same 8-bit values.
INSTANTIATE_TEST_SUITE_P(
    Formats, ImageMagickFilesTest,
    ::testing::Values(
        TheirsCase{"bmp_v5", Content::Colour, "", "a.bmp"},
        TheirsCase{"bmp3", Content::Colour, "", "bmp3:a.bmp"},
        TheirsCase{"bmp_os2", Content::Colour, "", "bmp2:a.bmp"},
        TheirsCase{"bmp_rle8", Content::Paletted, "-type Palette -compress RLE", "bmp3:a.bmp"},
        TheirsCase{"bmp_4bit", Content::Paletted, "-colors 16 -type Palette", "bmp3:a.bmp"},
        TheirsCase{"bmp_bilevel", Content::Bilevel, "-type Bilevel", "bmp3:a.bmp"},
        // ImageMagick 6 stores Targa rows top first but flags them bottom-up unless told.
        TheirsCase{"tga", Content::Colour, "-orient TopLeft", "a.tga"},
        TheirsCase{"tga_rle", Content::Paletted, "-orient TopLeft -compress RLE", "a.tga"},
        TheirsCase{"pcx", Content::Colour, "", "a.pcx"},
        TheirsCase{"pcx_paletted", Content::Paletted, "-type Palette", "a.pcx"},
        TheirsCase{"pcx_bilevel", Content::Bilevel, "-type Bilevel", "a.pcx"},
        TheirsCase{"ppm_ascii", Content::Colour, "-compress none", "a.ppm"},
        TheirsCase{"ppm_16bit", Content::Colour, "-depth 16", "a.ppm"},
        TheirsCase{"pgm_ascii", Content::Grey, "-colorspace Gray -compress none", "a.pgm"},
        TheirsCase{"pbm_ascii", Content::Bilevel, "-compress none", "a.pbm"},
        TheirsCase{"pbm", Content::Bilevel, "", "a.pbm"},
        TheirsCase{"gif", Content::Paletted, "", "a.gif"},
        TheirsCase{"tif_lzw", Content::Colour, "-compress LZW", "a.tif"},
        TheirsCase{"tif_zip_tiled", Content::Colour,
                   "-compress Zip -define tiff:tile-geometry=16x16", "a.tif"},
        TheirsCase{"tif_planar", Content::Colour, "-interlace Plane", "a.tif"},
        TheirsCase{"tif_16bit", Content::Colour, "-depth 16", "a.tif"},
        TheirsCase{"png_16bit", Content::Colour, "-depth 16", "a.png"},
        TheirsCase{"png_interlaced", Content::Colour, "-interlace PNG", "a.png"},
        TheirsCase{"jp2", Content::Colour, "-quality 100", "a.jp2"},
        TheirsCase{"j2k", Content::Colour, "-quality 100", "a.j2k"}),
    [](const auto& info) { return std::string(info.param.name); });

// An animation or a multi-page document loads as its first picture, but is never rewritten
// with only that picture: the other frames or pages would be lost.
TEST(ImageMagickFilesTest, FilesOfSeveralPicturesAreNotRewritten) {
    // convert builds each file from three 12 x 8 solid frames (red, blue, green), giving a
    // three-frame GIF or a three-page TIFF.
    if (!HaveImageMagick()) GTEST_SKIP() << "ImageMagick is not installed";
    test::TempDir dir;
    for (const char* name : {"anim.gif", "pages.tif"}) {
        const std::string path = dir / name;
        ASSERT_EQ(test::RunCommand("convert -size 12x8 xc:red xc:blue xc:green " +
                                   test::ShellQuote(path) + " 2>&1"),
                  0);
        const Image first = LoadImage(path);
        // frameCount counts all three frames, while the pixels are those of the first, red, frame.
        EXPECT_EQ(first.Params().frameCount, 3) << name;
        EXPECT_EQ(first.Row(0)[0], 255) << name;  // red
        // The bytes are read before the rotation so the file can be checked afterwards for any
        // write, even a partial one.
        const std::string before = test::ReadFile(path);
        EXPECT_THROW(TransformImageFile(path, Transform::Rotate90Cw), TavrikError) << name;
        EXPECT_EQ(test::ReadFile(path), before) << name;
    }
}

}  // namespace
}  // namespace tavrik
