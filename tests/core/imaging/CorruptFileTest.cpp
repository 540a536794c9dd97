/*
 * Checks that the image decoders and the file transform fail only by throwing TavrikError when
 * their input is cut short, damaged at random, or carries impossible header values. Each
 * parameterised test first encodes a 67x45 test photo in one of the formats in kFormats and then
 * cuts or damages those bytes. Cut input must name the path it was given in the error. Damaged
 * input may decode or throw, but a decode that succeeds must not give an empty image. A failed
 * rotate must leave the file on disk byte for byte as it was.
 */
#include <gtest/gtest.h>

#include "TestFiles.h"
#include "TestImages.h"
#include "base/Errors.h"
#include "imaging/Codecs.h"
#include "imaging/Transforms.h"

namespace tavrik {
namespace {

// One encoding to test; Tga and Pcx appear twice, differing only in rle, so both their run-length
// and plain paths are exercised.
struct FormatCase {
    // Used as the test-name suffix, so each entry needs a distinct name made of identifier
    // characters.
    const char* name;
    ImageFormat format;
    // File name for the transform test, whose extension must match format.
    const char* file;
    bool rle;
};

const FormatCase kFormats[] = {
    {"jpg", ImageFormat::Jpg, "x.jpg", false},       {"png", ImageFormat::Png, "x.png", false},
    {"gif", ImageFormat::Gif, "x.gif", false},       {"bmp", ImageFormat::Bmp, "x.bmp", false},
    {"tif", ImageFormat::Tif, "x.tif", false},       {"tga", ImageFormat::Tga, "x.tga", false},
    {"tga_rle", ImageFormat::Tga, "x.tga", true},    {"pcx", ImageFormat::Pcx, "x.pcx", true},
    {"pcx_plain", ImageFormat::Pcx, "x.pcx", false}, {"pxm", ImageFormat::Pxm, "x.pxm", false},
    {"pgm", ImageFormat::Pgm, "x.pgm", false},       {"pbm", ImageFormat::Pbm, "x.pbm", false},
    {"jp2", ImageFormat::Jp2, "x.jp2", false},       {"j2k", ImageFormat::J2k, "x.j2k", false},
};

// The 67x45 size is odd in both directions; rle reaches the encoder only through SaveParams.
std::string Encoded(const FormatCase& c) {
    SaveParams params;
    params.rle = c.rle;
    return EncodeImage(test::MakePhoto(67, 45), c.format, params);
}

class CorruptFileTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(CorruptFileTest, TruncatedFileGivesAnErrorNamingIt) {
    const std::string bytes = Encoded(GetParam());
    for (double fraction : {0.0, 0.05, 0.3, 0.6, 0.9}) {
        // The length is truncated toward zero: for 1000 bytes, 0.05 keeps 50 and 0.0 keeps none,
        // so an empty input is tried as well.
        const std::string cut = bytes.substr(0, static_cast<size_t>(bytes.size() * fraction));
        try {
            DecodeImage(cut, "/pictures/cut.file");
            // Reached only if DecodeImage returned normally for the cut bytes.
            ADD_FAILURE() << "no error at " << fraction;
        } catch (const TavrikError& e) {
            // The error text must contain the path passed to DecodeImage.
            EXPECT_NE(std::string(e.what()).find("/pictures/cut.file"), std::string::npos)
                << e.what();
        }
    }
}

// Damaged bytes anywhere may decode to something or fail, but only with a TavrikError.
TEST_P(CorruptFileTest, DamagedBytesNeverCrash) {
    const std::string bytes = Encoded(GetParam());
    // A fixed seed makes every run damage the same bytes, so any failure can be reproduced.
    uint32_t seed = 2024;
    for (int round = 0; round < 150; ++round) {
        std::string damaged = bytes;
        // Rounds 0, 1, 2 and 3 change 1, 2, 3 and 4 bytes, and the cycle repeats.
        const int hits = 1 + round % 4;
        for (int i = 0; i < hits; ++i) {
            // A linear congruential step modulo 2^32, from unsigned wraparound.
            seed = seed * 1664525u + 1013904223u;
            // Half of the hits land in the first 64 bytes, where the header fields live.
            const size_t limit =
                (seed >> 31) ? std::min<size_t>(64, damaged.size()) : damaged.size();
            // Shifting by 8 drops the weakest low bits before the modulo: with 1000 bytes, pos
            // lies in 0..63 or 0..999.
            const size_t pos = (seed >> 8) % limit;
            seed = seed * 1664525u + 1013904223u;
            // A second step gives the new byte, its top 8 bits, so the value does not depend on
            // the position.
            damaged[pos] = static_cast<char>(seed >> 24);
        }
        try {
            const Image image = DecodeImage(damaged, "damaged");
            // A decode that does not throw must still give a non-empty picture; a TavrikError is
            // also accepted.
            EXPECT_FALSE(image.Empty());
        } catch (const TavrikError&) {
        }
    }
}

TEST_P(CorruptFileTest, TransformOfATruncatedFileLeavesItUntouched) {
    test::TempDir dir;
    const std::string path = dir / GetParam().file;
    const std::string bytes = Encoded(GetParam());
    // For a 1000-byte file the first 500 bytes are kept.
    const std::string cut = bytes.substr(0, bytes.size() / 2);
    test::WriteFile(path, cut);
    EXPECT_THROW(TransformImageFile(path, Transform::Rotate90Cw), TavrikError);
    // The file must match the cut bytes exactly, so a failed transform must not write a partial
    // result over it.
    EXPECT_EQ(test::ReadFile(path), cut);
}

// Test names become, for example, Formats/CorruptFileTest/tga_rle.
INSTANTIATE_TEST_SUITE_P(Formats, CorruptFileTest, ::testing::ValuesIn(kFormats),
                         [](const auto& info) { return std::string(info.param.name); });

// Headers that lie about their size are refused before anything is allocated for them.
TEST(CorruptHeaderTest, ImpossibleSizesAreRefused) {
    struct Row {
        const char* name;
        std::string bytes;
    };
    std::string bmp = EncodeImage(test::MakePattern(4, 4, PixelKind::Rgb8), ImageFormat::Bmp);
    // Bytes 18 to 21 become FF FF FF 7F, the case the row named bmp huge width expects to be
    // refused.
    bmp[18] = bmp[19] = bmp[20] = static_cast<char>(0xFF);
    bmp[21] = 0x7F;
    std::string tga = EncodeImage(test::MakePattern(4, 4, PixelKind::Rgb8), ImageFormat::Tga);
    tga[12] = tga[13] = tga[14] = tga[15] = static_cast<char>(0xFF);
    // Run-length files whose few bytes could never fill the size they claim (16000 x 16000,
    // within the size limit): refused without making the 768 MB buffer first.
    std::string tgaRle = std::string("\0\0\x0A", 3) + std::string(9, '\0') +
                         std::string("\x80\x3E\x80\x3E\x18\0", 6) + std::string(40, '\x85');
    std::string pcxRle = std::string("\x0A\x05\x01\x08\0\0\0\0\x7F\x3E\x7F\x3E", 12) +
                         std::string(53, '\0') + std::string("\x03\x80\x3E", 3) +
                         std::string(60, '\0') + std::string(100, '\xFF');
    // Each row must be refused, from crafted headers down to plain text and empty input.
    const Row rows[] = {
        {"tga rle claiming more than it holds", tgaRle},
        {"pcx rle claiming more than it holds", pcxRle},
        {"bmp huge width", bmp},
        {"tga huge and short", tga},
        {"pnm zero width", "P6\n0 5\n255\n"},
        {"pnm width beyond limit", "P5\n99999999 1\n255\nx"},
        {"pnm bad maxval", "P5\n1 1\n0\nx"},
        {"pnm junk in header", "P2\n2 x\n255\n"},
        {"pcx inverted window",
         std::string("\x0A\x05\x01\x08\x10\0\x10\0\x01\0\x01\0", 12) + std::string(116, '\x01')},
        {"plain text", "hello, world"},
        {"empty", ""},
    };
    for (const Row& row : rows) {
        // The row name is also the path given to the decoder, and it is printed on failure.
        EXPECT_THROW(DecodeImage(row.bytes, row.name), TavrikError) << row.name;
    }
}

}  // namespace
}  // namespace tavrik
