/*
 * Round-trips generated images through every image writer and reader, then checks the format table
 * and the format description texts. Each table row pairs a source image and writer settings with
 * what the reload must show. The parameterised test encodes the source, decodes the bytes and
 * compares size, pixel kind, bit depth, samples and alpha against a copy of the source converted
 * the way the format requires. The remaining tests check that a load reports the settings the
 * writer used and that rewriting keeps them. They also cover metadata markers, transparency,
 * scaled decoding, choosing a writer by file extension, and how errors are reported.
 */
#include <gtest/gtest.h>

#include <functional>

#include "TestFiles.h"
#include "TestImages.h"
#include "base/Errors.h"
#include "imaging/Codecs.h"

namespace tavrik {
namespace {

using test::MakeBilevel;
using test::MakePaletted;
using test::MakePattern;
using test::MakePhoto;
using test::MaxDifference;
using test::MeanDifference;

// Content families for the round trips; each one maps to exactly one generator call in MakeSource.
enum class Source { Photo, Colour, Grey, Bilevel, Paletted, ColourAlpha, GreyAlpha };

// The 67x45 photo and 37x23 patterns give widths that are not multiples of 4 or 8, so a writer
// that mishandles row padding or packed bits shows up as a pixel mismatch.
Image MakeSource(Source source) {
    // Odd sizes so row padding and partial bytes are exercised.
    switch (source) {
        case Source::Photo:
            return MakePhoto(67, 45);
        case Source::Colour:
            return MakePattern(37, 23, PixelKind::Rgb8);
        case Source::Grey:
            return MakePattern(37, 23, PixelKind::Grey8);
        case Source::Bilevel:
            return MakeBilevel(37, 23);
        case Source::Paletted:
            return MakePaletted(37, 23);
        case Source::ColourAlpha:
            return MakePattern(37, 23, PixelKind::Rgb8, true);
        case Source::GreyAlpha:
            return MakePattern(37, 23, PixelKind::Grey8, true);
    }
    // Only reached for a value outside the enum, which returns an empty image.
    return {};
}

// One row of the round-trip table; name doubles as the gtest case suffix and as the name passed to
// DecodeImage.
struct RoundTrip {
    const char* name;
    ImageFormat format;
    Source source;
    // Applied to a default SaveParams before encoding; rows without options use Plain.
    std::function<void(SaveParams&)> settings;
    double tolerance;  // 0: exact; otherwise the allowed mean sample difference
    PixelKind kind;    // kind after the reload
    // A 1-bit result is still reported as Grey8, so both kind and bits are needed to tell a
    // bilevel reload from an 8-bit grey one.
    int bits;          // bits per sample after the reload
};

// No-op settings for rows that test the writer's defaults.
void Plain(SaveParams&) {}

class CodecRoundTripTest : public ::testing::TestWithParam<RoundTrip> {};

TEST_P(CodecRoundTripTest, WriteThenReadKeepsPixelsAndKind) {
    const RoundTrip& row = GetParam();
    const Image source = MakeSource(row.source);
    SaveParams params;
    // The row starts from a default-constructed SaveParams, so any field it does not set keeps its
    // default.
    row.settings(params);
    const std::string bytes = EncodeImage(source, row.format, params);
    const Image back = DecodeImage(bytes, row.name);

    EXPECT_EQ(back.Width(), source.Width());
    EXPECT_EQ(back.Height(), source.Height());
    EXPECT_EQ(back.Kind(), row.kind);
    EXPECT_EQ(back.Params().bitsPerSample, row.bits);
    // The expectation is built from the source rather than stored, so formats that change layout
    // are compared like for like: a Grey source saved as PPM is converted to Rgb8 before
    // comparing.
    Image expected = source;
    if (expected.Kind() != row.kind) expected.ConvertTo(row.kind);
    // PBM holds only one bit, so an 8-bit grey source is thresholded at 128: a sample of 127 is
    // expected back as 0 and 128 as 255. Sources that are already 1-bit skip this step.
    if (row.format == ImageFormat::Pbm && source.Params().bitsPerSample != 1) {
        for (uint8_t& v : expected.Pixels()) v = v >= 128 ? 255 : 0;
    }
    // Lossless rows must match every sample exactly; lossy rows only bound the average error, so a
    // few large outliers still pass.
    if (row.tolerance == 0) {
        EXPECT_EQ(MaxDifference(back, expected), 0);
    } else {
        const double mean = MeanDifference(back, expected);
        EXPECT_GE(mean, 0);
        EXPECT_LE(mean, row.tolerance);
    }
    // Every row with alpha uses a writer that keeps it.
    EXPECT_EQ(back.HasAlpha(), source.HasAlpha());
    // Guarded by both flags so that a missing alpha plane is reported only once, by the check
    // above, and Alpha() is not read from an image that lacks one.
    if (back.HasAlpha() && source.HasAlpha()) EXPECT_EQ(back.Alpha(), source.Alpha());
}

// Rows: format, content and writer settings, with what the reload must show.
const RoundTrip kRoundTrips[] = {
    {"jpeg_photo_q90", ImageFormat::Jpg, Source::Photo, [](SaveParams& p) { p.quality = 90; }, 3,
     PixelKind::Rgb8, 8},
    {"jpeg_progressive_smoothed", ImageFormat::Jpg, Source::Photo,
     [](SaveParams& p) { p.quality = 80, p.progressive = true, p.smoothing = 30; }, 4,
     PixelKind::Rgb8, 8},
    {"jpeg_grey_stays_grey", ImageFormat::Jpg, Source::Grey, Plain, 40, PixelKind::Grey8, 8},
    {"png_colour", ImageFormat::Png, Source::Colour, Plain, 0, PixelKind::Rgb8, 8},
    {"png_interlaced_paeth_9", ImageFormat::Png, Source::Colour,
     [](SaveParams& p) { p.interlaced = true, p.pngFilter = PngFilter::Paeth, p.deflateLevel = 9; },
     0, PixelKind::Rgb8, 8},
    {"png_sub_level_0", ImageFormat::Png, Source::Grey,
     [](SaveParams& p) { p.pngFilter = PngFilter::Sub, p.deflateLevel = 0; }, 0, PixelKind::Grey8,
     8},
    {"png_bilevel", ImageFormat::Png, Source::Bilevel, Plain, 0, PixelKind::Grey8, 1},
    {"png_paletted", ImageFormat::Png, Source::Paletted, Plain, 0, PixelKind::Rgb8, 8},
    {"png_alpha", ImageFormat::Png, Source::ColourAlpha, Plain, 0, PixelKind::Rgb8, 8},
    {"png_grey_alpha", ImageFormat::Png, Source::GreyAlpha, Plain, 0, PixelKind::Grey8, 8},
    {"gif_paletted_exact", ImageFormat::Gif, Source::Paletted, Plain, 0, PixelKind::Rgb8, 8},
    {"gif_interlaced", ImageFormat::Gif, Source::Paletted,
     [](SaveParams& p) { p.interlaced = true; }, 0, PixelKind::Rgb8, 8},
    {"gif_photo_quantised", ImageFormat::Gif, Source::Photo, Plain, 8, PixelKind::Rgb8, 8},
    {"bmp_colour", ImageFormat::Bmp, Source::Colour, Plain, 0, PixelKind::Rgb8, 8},
    {"bmp_grey", ImageFormat::Bmp, Source::Grey, Plain, 0, PixelKind::Grey8, 8},
    {"bmp_bilevel", ImageFormat::Bmp, Source::Bilevel, Plain, 0, PixelKind::Grey8, 1},
    {"bmp_paletted", ImageFormat::Bmp, Source::Paletted, Plain, 0, PixelKind::Rgb8, 8},
    {"bmp_alpha", ImageFormat::Bmp, Source::ColourAlpha, Plain, 0, PixelKind::Rgb8, 8},
    {"bmp_os2", ImageFormat::Bmp, Source::Colour, [](SaveParams& p) { p.os2Bitmap = true; }, 0,
     PixelKind::Rgb8, 8},
    {"tiff_colour", ImageFormat::Tif, Source::Colour, Plain, 0, PixelKind::Rgb8, 8},
    {"tiff_lzw_grey", ImageFormat::Tif, Source::Grey, [](SaveParams& p) { p.tiffCompression = 5; },
     0, PixelKind::Grey8, 8},
    {"tiff_g4_bilevel", ImageFormat::Tif, Source::Bilevel,
     [](SaveParams& p) { p.tiffCompression = 4; }, 0, PixelKind::Grey8, 1},
    {"tiff_alpha", ImageFormat::Tif, Source::ColourAlpha, Plain, 0, PixelKind::Rgb8, 8},
    {"tga_colour", ImageFormat::Tga, Source::Colour, Plain, 0, PixelKind::Rgb8, 8},
    {"tga_rle_paletted", ImageFormat::Tga, Source::Paletted, [](SaveParams& p) { p.rle = true; }, 0,
     PixelKind::Rgb8, 8},
    {"tga_rle_grey", ImageFormat::Tga, Source::Grey, [](SaveParams& p) { p.rle = true; }, 0,
     PixelKind::Grey8, 8},
    {"tga_alpha", ImageFormat::Tga, Source::ColourAlpha, Plain, 0, PixelKind::Rgb8, 8},
    {"pcx_rle_colour", ImageFormat::Pcx, Source::Colour, [](SaveParams& p) { p.rle = true; }, 0,
     PixelKind::Rgb8, 8},
    {"pcx_uncompressed_colour", ImageFormat::Pcx, Source::Colour,
     [](SaveParams& p) { p.rle = false; }, 0, PixelKind::Rgb8, 8},
    {"pcx_grey", ImageFormat::Pcx, Source::Grey, Plain, 0, PixelKind::Grey8, 8},
    {"pcx_bilevel", ImageFormat::Pcx, Source::Bilevel, Plain, 0, PixelKind::Grey8, 1},
    {"pcx_paletted", ImageFormat::Pcx, Source::Paletted, Plain, 0, PixelKind::Rgb8, 8},
    {"pxm_colour", ImageFormat::Pxm, Source::Colour, Plain, 0, PixelKind::Rgb8, 8},
    {"pxm_grey", ImageFormat::Pxm, Source::Grey, Plain, 0, PixelKind::Grey8, 8},
    {"pxm_bilevel", ImageFormat::Pxm, Source::Bilevel, Plain, 0, PixelKind::Grey8, 1},
    {"ppm_from_grey", ImageFormat::Ppm, Source::Grey, Plain, 0, PixelKind::Rgb8, 8},
    {"pgm_from_colour", ImageFormat::Pgm, Source::Colour, Plain, 0, PixelKind::Grey8, 8},
    {"pbm_from_grey", ImageFormat::Pbm, Source::Grey, Plain, 0, PixelKind::Grey8, 1},
    {"jp2_lossless", ImageFormat::Jp2, Source::Colour, Plain, 0, PixelKind::Rgb8, 8},
    {"jp2_rate_tenth_rlcp", ImageFormat::Jp2, Source::Photo,
     [](SaveParams& p) { p.rate = 0.1, p.progression = 1; }, 6, PixelKind::Rgb8, 8},
    {"j2k_grey", ImageFormat::J2k, Source::Grey, Plain, 0, PixelKind::Grey8, 8},
    {"j2k_alpha", ImageFormat::J2k, Source::ColourAlpha, Plain, 0, PixelKind::Rgb8, 8},
};

// The generator turns each row's name into the test name, so names must stay unique and contain
// only letters, digits and underscores, as gtest requires.
INSTANTIATE_TEST_SUITE_P(Formats, CodecRoundTripTest, ::testing::ValuesIn(kRoundTrips),
                         [](const auto& info) { return std::string(info.param.name); });

// The parameters a load leaves are those the writer used, so a rewrite keeps them.
TEST(CodecParametersTest, LoadReportsTheWriterSettings) {
    const Image photo = MakePhoto(64, 48);
    struct Row {
        const char* name;
        ImageFormat format;
        std::function<void(SaveParams&)> settings;
        std::function<void(const ImageParams&)> check;
    };
    const Row rows[] = {
        {"jpeg quality 75", ImageFormat::Jpg, [](SaveParams& p) { p.quality = 75; },
         [](const ImageParams& s) {
             EXPECT_EQ(s.jpegQuality, 75);
             EXPECT_FALSE(s.jpegProgressive);
         }},
        {"jpeg quality 30 progressive", ImageFormat::Jpg,
         [](SaveParams& p) { p.quality = 30, p.progressive = true; },
         [](const ImageParams& s) {
             EXPECT_EQ(s.jpegQuality, 30);
             EXPECT_TRUE(s.jpegProgressive);
         }},
        {"png interlaced level 9 paeth", ImageFormat::Png,
         [](SaveParams& p) {
             p.interlaced = true, p.deflateLevel = 9, p.pngFilter = PngFilter::Paeth;
         },
         [](const ImageParams& s) {
             EXPECT_TRUE(s.pngInterlaced);
             EXPECT_EQ(s.pngDeflateLevel, 9);
         }},
        {"png sub level 6", ImageFormat::Png,
         [](SaveParams& p) { p.deflateLevel = 6, p.pngFilter = PngFilter::Sub; },
         [](const ImageParams& s) {
             EXPECT_FALSE(s.pngInterlaced);
             EXPECT_EQ(s.pngDeflateLevel, 6);
             EXPECT_EQ(s.pngFilter, PngFilter::Sub);
         }},
        {"png no filter", ImageFormat::Png, [](SaveParams& p) { p.pngFilter = PngFilter::None; },
         [](const ImageParams& s) { EXPECT_EQ(s.pngFilter, PngFilter::None); }},
        {"gif transparent interlaced", ImageFormat::Gif,
         [](SaveParams& p) {
             p.transparent = true, p.transparentColor = 0x00FF00, p.interlaced = true;
         },
         [](const ImageParams& s) {
             EXPECT_TRUE(s.gifTransparent);
             EXPECT_EQ(s.gifTransparentColor, 0x00FF00u);
             EXPECT_TRUE(s.gifInterlaced);
         }},
        {"tga rle", ImageFormat::Tga, [](SaveParams& p) { p.rle = true; },
         [](const ImageParams& s) { EXPECT_TRUE(s.tgaRle); }},
        {"pcx uncompressed", ImageFormat::Pcx, [](SaveParams& p) { p.rle = false; },
         [](const ImageParams& s) { EXPECT_FALSE(s.pcxRle); }},
        {"tiff lzw", ImageFormat::Tif, [](SaveParams& p) { p.tiffCompression = 5; },
         [](const ImageParams& s) { EXPECT_EQ(s.tiffCompression, 5); }},
        {"jp2 rlcp lossy", ImageFormat::Jp2, [](SaveParams& p) { p.rate = 0.2, p.progression = 1; },
         [](const ImageParams& s) {
             EXPECT_EQ(s.jp2Progression, 1);
             EXPECT_LT(s.jp2Rate, 0.5);
         }},
        {"jp2 lrcp lossless", ImageFormat::Jp2,
         [](SaveParams& p) { p.rate = 1, p.progression = 0; },
         [](const ImageParams& s) {
             EXPECT_EQ(s.jp2Progression, 0);
             EXPECT_EQ(s.jp2Rate, 1.0);
         }},
        {"bmp os2", ImageFormat::Bmp, [](SaveParams& p) { p.os2Bitmap = true; },
         [](const ImageParams& s) { EXPECT_TRUE(s.bmpOs2); }},
    };
    for (const Row& row : rows) {
        // Tags every failure inside the loop with the row name, since all rows share one test.
        SCOPED_TRACE(row.name);
        SaveParams params;
        row.settings(params);
        // The encode and decode happen in memory; no file is written.
        const Image back = DecodeImage(EncodeImage(photo, row.format, params), row.name);
        EXPECT_EQ(back.Params().format, row.format);
        // Lossy JPEG 2000 is only checked to report a rate below 0.5 after asking for 0.2, so the
        // reader may recover an approximate rate. The lossless row, by contrast, must report
        // exactly 1.0.
        row.check(back.Params());
    }
}

// A rewrite without settings keeps what the load found: quality, one bit, grey, palette.
TEST(CodecParametersTest, RewriteWithLoadParametersKeepsThem) {
    // Each block writes a file, loads it, saves the loaded image back to the same path without
    // SaveParams, and reloads it. A rewrite must therefore take its settings from the image's own
    // parameters.
    test::TempDir dir;
    const std::string jpeg = dir / "photo.jpg";
    SaveParams q75;
    q75.quality = 75;
    SaveImage(MakePhoto(96, 64), jpeg, q75);
    Image loaded = LoadImage(jpeg);
    SaveImage(loaded, jpeg);
    // The reloaded quality may differ from 75 by one.
    EXPECT_NEAR(LoadImage(jpeg).Params().jpegQuality, 75, 1);

    const std::string bilevel = dir / "scan.png";
    SaveImage(MakeBilevel(40, 30), bilevel);
    SaveImage(LoadImage(bilevel), bilevel);
    EXPECT_EQ(LoadImage(bilevel).Params().bitsPerSample, 1);

    const std::string grey = dir / "grey.png";
    SaveImage(MakePattern(20, 10, PixelKind::Grey8), grey);
    SaveImage(LoadImage(grey), grey);
    EXPECT_EQ(LoadImage(grey).Kind(), PixelKind::Grey8);

    const std::string paletted = dir / "flat.png";
    SaveImage(MakePaletted(20, 10), paletted);
    Image reloaded = LoadImage(paletted);
    // The indexed flag is checked after the first load as well as after the rewrite, so a failure
    // shows whether the reader or the writer lost it.
    EXPECT_TRUE(reloaded.Params().indexed);
    SaveImage(reloaded, paletted);
    EXPECT_TRUE(LoadImage(paletted).Params().indexed);
}

TEST(CodecParametersTest, JpegMarkersSurviveARewrite) {
    Image photo = MakePhoto(50, 40);
    // The explicit-length constructor keeps the embedded NUL bytes; building these from a plain
    // literal would cut the string at the first NUL.
    const std::string exif = std::string("Exif\0\0", 6) + std::string(300, 'e');
    const std::string icc = std::string("ICC_PROFILE\0\1\1", 14) + std::string(200, 'i');
    const std::string xmp = "http://ns.adobe.com/xap/1.0/" + std::string(1, '\0') + "<x:xmpmeta/>";
    // Two entries share marker 0xE1, so the writer must keep duplicates and their order rather
    // than merging by marker number.
    photo.Params().jpegMarkers = {{0xE1, exif}, {0xE2, icc}, {0xE1, xmp}, {0xFE, "a comment"}};
    Image back = DecodeImage(EncodeImage(photo, ImageFormat::Jpg), "markers.jpg");
    // ASSERT stops the test before the indexed reads below could go out of range.
    ASSERT_EQ(back.Params().jpegMarkers.size(), 4u);
    EXPECT_EQ(back.Params().jpegMarkers[0].data, exif);
    EXPECT_EQ(back.Params().jpegMarkers[1].data, icc);
    EXPECT_EQ(back.Params().jpegMarkers[2].data, xmp);
    EXPECT_EQ(back.Params().jpegMarkers[3].marker, 0xFE);
    // And through a second generation.
    Image again = DecodeImage(EncodeImage(back, ImageFormat::Jpg), "markers.jpg");
    EXPECT_EQ(again.Params().jpegMarkers.size(), 4u);
}

TEST(CodecParametersTest, GifTransparencyBecomesAlphaAndBack) {
    // The transparent colour is given as a packed value, and the loop treats a pixel as
    // transparent exactly when its bytes are R=0, G=0, B=255. The decoder must turn that colour
    // into alpha 0 and every other pixel into 255.
    Image picture = MakePaletted(30, 20);
    SaveParams params;
    params.transparent = true;
    params.transparentColor = 0x0000FF;
    Image back = DecodeImage(EncodeImage(picture, ImageFormat::Gif, params), "t.gif");
    ASSERT_TRUE(back.HasAlpha());
    for (int y = 0; y < back.Height(); ++y) {
        for (int x = 0; x < back.Width(); ++x) {
            // Reads the source as three bytes per pixel, which assumes MakePaletted returns Rgb8
            // samples.
            const uint8_t* p = picture.Row(y) + x * 3;
            const bool blue = p[0] == 0 && p[1] == 0 && p[2] == 255;
            // ASSERT ends the scan at the first wrong pixel instead of printing one failure per
            // pixel.
            ASSERT_EQ(back.AlphaRow(y)[x], blue ? 0 : 255) << x << "," << y;
        }
    }
}

// The rows show that the decoder picks the smallest scale among 1/8, 1/4, 1/2 and 1 whose result
// meets both minimums, with 0 meaning no limit. For 800x600, 100x75 is exactly 1/8. A minimum
// width of 101 rules out 1/8, whose width is 100, so 1/4 gives 200x150. A minimum height of 300
// needs 1/2, giving 400x300. A minimum width of 790 forces full size.
TEST(CodecParametersTest, JpegDctScalingKeepsAtLeastTheAskedSize) {
    const std::string bytes = EncodeImage(MakePhoto(800, 600), ImageFormat::Jpg);
    struct Row {
        int minWidth, minHeight, width, height;
    };
    for (const Row& row : {Row{0, 0, 800, 600}, Row{100, 75, 100, 75}, Row{101, 0, 200, 150},
                           Row{0, 300, 400, 300}, Row{790, 10, 800, 600}}) {
        LoadOptions options;
        options.minWidth = row.minWidth;
        options.minHeight = row.minHeight;
        const Image image = DecodeImage(bytes, "scaled.jpg", options);
        EXPECT_EQ(image.Width(), row.width) << row.minWidth << "x" << row.minHeight;
        EXPECT_EQ(image.Height(), row.height) << row.minWidth << "x" << row.minHeight;
    }
}

// The extension match ignores case (JPG, Tiff) and accepts jpeg and tiff as aliases. A .pbm file
// is expected to be recognised as the Pxm family rather than Pbm.
TEST(CodecFilesTest, SaveChoosesTheWriterByExtension) {
    test::TempDir dir;
    const Image picture = MakePattern(16, 9, PixelKind::Rgb8);
    struct Row {
        const char* file;
        ImageFormat format;
    };
    for (const Row& row : {Row{"a.JPG", ImageFormat::Jpg}, Row{"a.jpeg", ImageFormat::Jpg},
                           Row{"b.png", ImageFormat::Png}, Row{"c.Tiff", ImageFormat::Tif},
                           Row{"d.pbm", ImageFormat::Pxm}, Row{"e.j2k", ImageFormat::J2k},
                           Row{"f.jp2", ImageFormat::Jp2}, Row{"g.tga", ImageFormat::Tga},
                           Row{"h.pcx", ImageFormat::Pcx}, Row{"i.gif", ImageFormat::Gif},
                           Row{"j.bmp", ImageFormat::Bmp}}) {
        SaveImage(picture, dir / row.file);
        EXPECT_EQ(SniffImageFormat(dir / row.file), row.format) << row.file;
        // The reload width confirms that the written file can be read back, not just recognised.
        EXPECT_EQ(LoadImage(dir / row.file).Width(), 16) << row.file;
    }
}

// Both refusals must happen before the target is opened. The unknown extension must leave no file
// behind, and the empty image must leave an existing file's contents untouched.
TEST(CodecFilesTest, UnknownExtensionOrEmptyImageIsRefusedAndNothingIsWritten) {
    test::TempDir dir;
    const std::string target = dir / "picture.xyz";
    EXPECT_THROW(SaveImage(MakePattern(4, 4, PixelKind::Rgb8), target), TavrikError);
    EXPECT_FALSE(test::Exists(target));
    const std::string png = dir / "empty.png";
    test::WriteFile(png, "keep");
    EXPECT_THROW(SaveImage(Image(), png), TavrikError);
    EXPECT_EQ(test::ReadFile(png), "keep");
}

TEST(CodecFilesTest, MissingFileNamesItself) {
    try {
        LoadImage("/nonexistent/folder/photo.jpg");
        // FAIL inside the try turns a load that returns normally into a failure; only a
        // TavrikError reaches the catch.
        FAIL() << "no error";
    } catch (const TavrikError& e) {
        // The message must contain the full path as given, not just the file name.
        EXPECT_NE(std::string(e.what()).find("/nonexistent/folder/photo.jpg"), std::string::npos);
    }
}

TEST(FormatTableTest, CodesExtensionsAndListTextsMatch) {
    // The table must list 13 formats, with each id equal to its index, so
    // ImageFormats()[static_cast<size_t>(id)] is a valid lookup.
    ASSERT_EQ(ImageFormats().size(), 13u);
    for (size_t i = 0; i < ImageFormats().size(); ++i) {
        const FormatInfo& info = ImageFormats()[i];
        EXPECT_EQ(static_cast<size_t>(info.id), i);
        std::string lower = info.code;
        // The cast to unsigned char keeps std::tolower defined for bytes above 127.
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        EXPECT_EQ(std::string(info.extension), "." + lower);
        EXPECT_EQ(FormatFromCode(info.code), info.id);
        EXPECT_EQ(FormatFromExtension(info.extension), info.id);
        // Each list text must contain its code in parentheses, as in "(JPG)".
        EXPECT_NE(std::string(info.listText).find(std::string("(") + info.code + ")"),
                  std::string::npos);
    }
    // Code lookup does not accept the lowercase "jpg". Extension lookup works with or without the
    // dot, accepts the uppercase alias JPEG, and maps an empty string to Unknown.
    EXPECT_EQ(FormatFromCode("jpg"), ImageFormat::Unknown);
    EXPECT_EQ(FormatFromExtension("JPEG"), ImageFormat::Jpg);
    EXPECT_EQ(FormatFromExtension(".doc"), ImageFormat::Unknown);
    EXPECT_EQ(FormatFromExtension(""), ImageFormat::Unknown);
}

}  // namespace
}  // namespace tavrik

namespace tavrik {
namespace {

// Each row sets a format and a few parameters and expects the list text followed by the main
// settings, separated by commas. One row shows that the OS/2 flag replaces the bitmap's name
// instead of appending to it.
TEST(DescribeImageFormatTest, NamesTheFormatAndItsMainSettings) {
    struct Row {
        const char* name;
        ImageFormat format;
        std::function<void(ImageParams&)> set;
        const char* text;
    };
    const Row rows[] = {
        {"jpeg", ImageFormat::Jpg,
         [](ImageParams& p) { p.jpegQuality = 85, p.jpegProgressive = true; },
         "JPEG Bitmap (JPG), quality 85, progressive"},
        {"os2 bitmap", ImageFormat::Bmp, [](ImageParams& p) { p.bmpOs2 = true; },
         "OS/2 Bitmap (BMP)"},
        {"g4 fax", ImageFormat::Tif,
         [](ImageParams& p) { p.bitsPerSample = 1, p.samplesPerPixel = 1, p.tiffCompression = 4; },
         "TIFF Bitmap (TIF), 1 bit, CCITT Group 4"},
        {"gif", ImageFormat::Gif, [](ImageParams& p) { p.indexed = true, p.gifTransparent = true; },
         "Compuserve GIF (GIF), palette, transparent"},
        {"jp2 lossy", ImageFormat::Jp2, [](ImageParams& p) { p.jp2Rate = 0.25; },
         "JPEG2000 (JP2), rate 0.25"},
        {"pcx plain grey", ImageFormat::Pcx,
         [](ImageParams& p) { p.pcxRle = false, p.samplesPerPixel = 1; },
         "PaintBrush (PCX), grey, uncompressed"},
    };
    for (const Row& row : rows) {
        ImageParams params;
        params.format = row.format;
        row.set(params);
        EXPECT_EQ(DescribeImageFormat(params), row.text) << row.name;
    }
    // Default parameters must describe as an empty string.
    EXPECT_EQ(DescribeImageFormat(ImageParams{}), "");
}

}  // namespace
}  // namespace tavrik
