// The PNG writer's own row filtering and framing: adaptive filters chosen row by row as libpng
// chooses them, 8-bit pictures with and without alpha, and the kept chunks around the image
// data.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "PngTestFiles.h"
#include "imaging/Codecs.h"

namespace tavrik {
namespace {

using namespace test::png;

struct AdaptiveCase {
    const char* name;
    int width, height;
    PixelKind kind;
    bool alpha;
    Content content;
};

const AdaptiveCase kAdaptiveCases[] = {
    {"rgb_mixed", 61, 40, PixelKind::Rgb8, false, Content::Mixed},
    {"grey_mixed", 61, 40, PixelKind::Grey8, false, Content::Mixed},
    {"rgba_mixed", 61, 40, PixelKind::Rgb8, true, Content::Mixed},
    {"grey_alpha_mixed", 61, 40, PixelKind::Grey8, true, Content::Mixed},
    {"rgb_noise", 33, 9, PixelKind::Rgb8, false, Content::Noise},
    {"rgb_one_pixel", 1, 1, PixelKind::Rgb8, false, Content::Mixed},
    {"rgb_one_column", 1, 12, PixelKind::Rgb8, false, Content::Mixed},
    {"grey_alpha_one_row", 13, 1, PixelKind::Grey8, true, Content::Mixed},
    {"grey_two_wide", 2, 11, PixelKind::Grey8, false, Content::Mixed},
    {"rgba_odd", 7, 5, PixelKind::Rgb8, true, Content::Mixed},
};

class PngAdaptiveTest : public ::testing::TestWithParam<AdaptiveCase> {};

// The rows are filtered exactly as libpng filters them, so the files stay as small as those it
// writes, and every reader gets the pixels back.
TEST_P(PngAdaptiveTest, FiltersAsLibpngAndReadsBackExactly) {
    const AdaptiveCase& c = GetParam();
    const Image image = MakeRows(c.width, c.height, c.kind, c.alpha, c.content);
    SaveParams params;
    params.pngFilter = PngFilter::Adaptive;
    params.deflateLevel = 9;
    const std::string written = EncodeImage(image, ImageFormat::Png, params);

    const auto chunks = Chunks(written);
    ASSERT_GE(chunks.size(), 3u);
    EXPECT_EQ(chunks.front().type, "IHDR");
    EXPECT_EQ(chunks.back().type, "IEND");
    for (const Chunk& chunk : chunks) EXPECT_EQ(chunk.crc, Crc(chunk)) << chunk.type;

    const std::string reference = LibpngAdaptive(image);
    EXPECT_EQ(chunks.front().data, Chunks(reference).front().data) << "IHDR";
    EXPECT_EQ(FilteredRows(written), FilteredRows(reference));

    for (const std::string* file : {&written, &reference}) {
        const Image back = DecodeImage(*file, "back.png");
        EXPECT_EQ(back.Kind(), image.Kind());
        EXPECT_EQ(back.Pixels(), image.Pixels());
        ASSERT_EQ(back.HasAlpha(), image.HasAlpha());
        if (image.HasAlpha()) {
            EXPECT_EQ(back.Alpha(), image.Alpha());
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Pictures, PngAdaptiveTest, ::testing::ValuesIn(kAdaptiveCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The mixed picture makes the choice matter: libpng picks several filters for it.
TEST(PngAdaptiveTest, MixedRowsTakeSeveralFilters) {
    const std::string rows =
        FilteredRows(LibpngAdaptive(MakeRows(61, 40, PixelKind::Rgb8, false, Content::Mixed)));
    std::set<int> filters;
    for (size_t at = 0; at < rows.size(); at += 61 * 3 + 1) filters.insert(rows[at]);
    EXPECT_GE(filters.size(), 4u);
}

// The fixed filters and the picture's settings read back as written.
TEST(PngWriterTest, FixedFiltersWithAlphaRoundTrip) {
    const Image image = MakeRows(29, 17, PixelKind::Rgb8, true, Content::Mixed);
    for (PngFilter filter : {PngFilter::None, PngFilter::Sub, PngFilter::Paeth}) {
        SaveParams params;
        params.pngFilter = filter;
        const Image back = DecodeImage(EncodeImage(image, ImageFormat::Png, params), "f.png");
        EXPECT_EQ(back.Pixels(), image.Pixels());
        EXPECT_EQ(back.Alpha(), image.Alpha());
        EXPECT_EQ(back.Params().pngFilter, filter);
    }
}

// Image data beyond 1 MB is cut into consecutive IDAT chunks of at most 1 MB.
TEST(PngWriterTest, LargeImageDataComesInChunksOfAtMostOneMegabyte) {
    const Image image = MakeRows(1000, 800, PixelKind::Rgb8, false, Content::Noise);
    const std::string written = EncodeImage(image, ImageFormat::Png);
    const std::vector<Chunk> chunks = Chunks(written);
    std::vector<std::string> runs;  // the chunk types, a run of equal ones once
    for (const Chunk& chunk : chunks) {
        if (runs.empty() || runs.back() != chunk.type) runs.push_back(chunk.type);
        EXPECT_EQ(chunk.crc, Crc(chunk)) << chunk.type;
        if (chunk.type == "IDAT") {
            EXPECT_LE(chunk.data.size(), 1u << 20);
        }
    }
    EXPECT_EQ(runs, (std::vector<std::string>{"IHDR", "IDAT", "IEND"}));
    EXPECT_GE(std::count_if(chunks.begin(), chunks.end(),
                            [](const Chunk& c) { return c.type == "IDAT"; }),
              3);
    EXPECT_EQ(DecodeImage(written, "large.png").Pixels(), image.Pixels());
}

// A rewrite carries the kept chunks in their places: colour chunks and the profile after the
// header, the resolution and early text before the image data, late text after it.
TEST(PngWriterTest, KeptChunksAndResolutionSurroundTheImageData) {
    Image image = MakeRows(20, 10, PixelKind::Rgb8, true, Content::Mixed);
    ImageParams& p = image.Params();
    p.pngChunks = {{"gAMA", std::string("\0\0\xB1\x8F", 4), false},
                   {"tEXt", std::string("Title\0early", 11), false},
                   {"tEXt", std::string("Comment\0late", 12), true}};
    p.iccProfile = LoadImage(std::string(TAVRIK_FIXTURES_DIR) + "/imaging/png_16bit_metadata.png")
                       .Params()
                       .iccProfile;
    ASSERT_FALSE(p.iccProfile.empty());
    p.dpiX = 300;
    p.dpiY = 150;
    p.pngFilter = PngFilter::Adaptive;
    const std::string written = EncodeImage(image, ImageFormat::Png);

    std::vector<std::string> types;
    for (const Chunk& chunk : Chunks(written)) {
        types.push_back(chunk.type);
        EXPECT_EQ(chunk.crc, Crc(chunk)) << chunk.type;
    }
    const std::vector<std::string> expected = {"IHDR", "iCCP", "gAMA", "pHYs",
                                               "tEXt", "IDAT", "tEXt", "IEND"};
    EXPECT_EQ(types, expected);

    const Image back = DecodeImage(written, "kept.png");
    EXPECT_EQ(back.Pixels(), image.Pixels());
    EXPECT_EQ(back.Params().iccProfile, p.iccProfile);
    EXPECT_NEAR(back.Params().dpiX, 300, 0.05);  // stored per metre
    EXPECT_NEAR(back.Params().dpiY, 150, 0.05);
    ASSERT_EQ(back.Params().pngChunks.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(back.Params().pngChunks[i].type, p.pngChunks[i].type);
        EXPECT_EQ(back.Params().pngChunks[i].data, p.pngChunks[i].data);
        EXPECT_EQ(back.Params().pngChunks[i].afterImage, p.pngChunks[i].afterImage);
    }
}

}  // namespace
}  // namespace tavrik
