// The PNG writer's own row filtering and framing: adaptive filters chosen row by row as libpng
// chooses them, 8-bit pictures with and without alpha, and the kept chunks around the image
// data.
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <set>
#include <string>
#include <vector>

#include "imaging/Codecs.h"

namespace tavrik {
namespace {

struct Chunk {
    std::string type, data;
    uint32_t crc = 0;
};

uint32_t BigEndian(const std::string& s, size_t at) {
    auto u = [&](size_t i) { return static_cast<uint32_t>(static_cast<uint8_t>(s[at + i])); };
    return (u(0) << 24) | (u(1) << 16) | (u(2) << 8) | u(3);
}

std::vector<Chunk> Chunks(const std::string& png) {
    std::vector<Chunk> chunks;
    for (size_t pos = 8; pos + 12 <= png.size();) {
        const uint32_t length = BigEndian(png, pos);
        if (length > png.size() - pos - 12) break;
        chunks.push_back({png.substr(pos + 4, 4), png.substr(pos + 8, length),
                          BigEndian(png, pos + 8 + length)});
        pos += 12 + length;
    }
    return chunks;
}

uint32_t Crc(const Chunk& chunk) {
    const std::string covered = chunk.type + chunk.data;
    return static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(covered.data()),
                                       static_cast<uInt>(covered.size())));
}

// The image data inflated: each row's filter byte followed by its filtered bytes.
std::string FilteredRows(const std::string& png) {
    std::string packed;
    for (const Chunk& chunk : Chunks(png)) {
        if (chunk.type == "IDAT") packed += chunk.data;
    }
    std::string rows(64 << 10, '\0');
    z_stream z{};
    EXPECT_EQ(inflateInit(&z), Z_OK);
    z.next_in = reinterpret_cast<Bytef*>(packed.data());
    z.avail_in = static_cast<uInt>(packed.size());
    size_t produced = 0;
    int status = Z_OK;
    while (status == Z_OK) {
        if (produced == rows.size()) rows.resize(rows.size() * 2);
        z.next_out = reinterpret_cast<Bytef*>(rows.data() + produced);
        z.avail_out = static_cast<uInt>(rows.size() - produced);
        status = inflate(&z, Z_NO_FLUSH);
        produced = rows.size() - z.avail_out;
    }
    inflateEnd(&z);
    EXPECT_EQ(status, Z_STREAM_END);
    rows.resize(produced);
    return rows;
}

// The picture as libpng writes it with every filter allowed: the reference for the choices.
std::string LibpngAdaptive(const Image& image) {
    const int channels = image.Channels() + (image.HasAlpha() ? 1 : 0);
    const size_t rowBytes = static_cast<size_t>(image.Width()) * channels;
    std::vector<uint8_t> pixels(rowBytes * image.Height());
    for (int y = 0; y < image.Height(); ++y) {
        for (int x = 0; x < image.Width(); ++x) {
            uint8_t* p = pixels.data() + rowBytes * y + static_cast<size_t>(x) * channels;
            for (int c = 0; c < image.Channels(); ++c)
                p[c] = image.Row(y)[x * image.Channels() + c];
            if (image.HasAlpha()) p[channels - 1] = image.AlphaRow(y)[x];
        }
    }
    std::vector<png_bytep> rows;
    for (int y = 0; y < image.Height(); ++y) rows.push_back(pixels.data() + rowBytes * y);
    const int colourType = (image.Channels() == 3 ? PNG_COLOR_MASK_COLOR : 0) |
                           (image.HasAlpha() ? PNG_COLOR_MASK_ALPHA : 0);

    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        ADD_FAILURE() << "libpng could not write the reference";
        return {};
    }
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, png_size_t length) {
            static_cast<std::string*>(png_get_io_ptr(p))
                ->append(reinterpret_cast<char*>(data), length);
        },
        nullptr);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.Width()),
                 static_cast<png_uint_32>(image.Height()), 8, colourType, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_ALL_FILTERS);
    png_write_info(png, info);
    png_write_image(png, rows.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

enum class Content { Mixed, Noise };

// Rows of different character, so each filter wins somewhere: flat, a ramp (Sub), a copy of
// the row above (Up), a smooth surface (Average, Paeth) and noise (None).
Image MakeRows(int width, int height, PixelKind kind, bool alpha, Content content) {
    Image image(width, height, kind, alpha);
    uint32_t seed = 99;
    auto noise = [&] {
        seed = seed * 1103515245u + 12345u;
        return static_cast<uint8_t>(seed >> 16);
    };
    for (int y = 0; y < height; ++y) {
        uint8_t* row = image.Row(y);
        const size_t stride = image.Stride();
        const int kindOfRow = content == Content::Noise ? 4 : y % 5;
        for (size_t i = 0; i < stride; ++i) {
            switch (kindOfRow) {
                case 0:
                    row[i] = 200;
                    break;
                case 1:
                    row[i] = static_cast<uint8_t>(i * 3);
                    break;
                case 2:
                    row[i] = y > 0 ? image.Row(y - 1)[i] : 17;
                    break;
                case 3:
                    row[i] = static_cast<uint8_t>((i * i) / 7 + y * 5);
                    break;
                default:
                    row[i] = noise();
            }
        }
        if (alpha) {
            for (int x = 0; x < width; ++x) {
                image.AlphaRow(y)[x] = kindOfRow == 4 ? noise() : static_cast<uint8_t>(x * 9 + y);
            }
        }
    }
    return image;
}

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
