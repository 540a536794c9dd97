// The PNG reader's fast path, taken during a run: plain 8-bit files read as libpng reads them,
// and everything else (damage included) left to libpng, with the same pixels or the same error.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "PngTestFiles.h"
#include "TestFiles.h"
#include "TestImages.h"
#include "base/Errors.h"
#include "base/RunBuffers.h"
#include "imaging/Codecs.h"
#include "imaging/PngFastDecode.h"

namespace tavrik {
namespace {

using namespace test::png;

struct Outcome {
    std::string error;
    Image image;
};

// Turns a thrown `TavrikError` into its message, so failed reads compare as strings; an empty
// `error` means the read succeeded and `image` holds the picture.
Outcome Decode(const std::string& bytes) {
    try {
        return {"", DecodeImage(bytes, "/pictures/t.png")};
    } catch (const TavrikError& e) {
        return {e.what(), Image()};
    }
}

// Compares everything a read yields: the error text, geometry, kind, pixels, alpha and the read
// parameters. Kept chunks are compared by type and order only, and `ASSERT_EQ` on their counts
// stops the test before the loop could index past the shorter list.
void ExpectSame(const Outcome& fast, const Outcome& libpng) {
    EXPECT_EQ(fast.error, libpng.error);
    const Image& a = fast.image;
    const Image& b = libpng.image;
    EXPECT_EQ(a.Width(), b.Width());
    EXPECT_EQ(a.Height(), b.Height());
    EXPECT_EQ(a.Kind(), b.Kind());
    EXPECT_EQ(a.Pixels(), b.Pixels());
    EXPECT_EQ(a.Alpha(), b.Alpha());
    const ImageParams &p = a.Params(), &q = b.Params();
    EXPECT_EQ(p.format, q.format);
    EXPECT_EQ(p.bitsPerSample, q.bitsPerSample);
    EXPECT_EQ(p.samplesPerPixel, q.samplesPerPixel);
    EXPECT_EQ(p.indexed, q.indexed);
    EXPECT_EQ(p.pngInterlaced, q.pngInterlaced);
    EXPECT_EQ(p.pngFilter, q.pngFilter);
    EXPECT_EQ(p.pngDeflateLevel, q.pngDeflateLevel);
    EXPECT_EQ(p.dpiX, q.dpiX);
    EXPECT_EQ(p.dpiY, q.dpiY);
    EXPECT_EQ(p.iccProfile, q.iccProfile);
    ASSERT_EQ(p.pngChunks.size(), q.pngChunks.size());
    for (size_t i = 0; i < p.pngChunks.size(); ++i) {
        EXPECT_EQ(p.pngChunks[i].type, q.pngChunks[i].type);
    }
}

// A small picture as libpng writes it, taken apart.
struct Parts {
    Chunk header;
    std::string rows;  // inflated, filter bytes included
    // 23 RGB pixels of 3 bytes plus the filter byte: 23 * 3 + 1 = 70.
    size_t rowBytes = 0;
};

// Built once on first call and shared by every case, so each case changes one thing in the same
// libpng-written picture.
const Parts& Base() {
    static const Parts parts = [] {
        const std::string file =
            LibpngAdaptive(MakeRows(23, 11, PixelKind::Rgb8, false, Content::Mixed));
        // The first chunk of a libpng file is its header, reused unchanged by `FileOf`.
        return Parts{Chunks(file).front(), FilteredRows(file), 23 * 3 + 1};
    }();
    return parts;
}

// Header, then the `before` chunks, then all rows deflated into a single `IDAT`, then `IEND`
// unless `withEnd` is false; `Framed` gives every chunk its right CRC, so the only damage is what
// the caller adds.
std::string FileOf(const std::string& rows, std::vector<Chunk> before = {}, bool withEnd = true) {
    std::vector<Chunk> chunks = {Base().header};
    chunks.insert(chunks.end(), before.begin(), before.end());
    chunks.push_back({"IDAT", Deflated(rows)});
    if (withEnd) chunks.push_back({"IEND", ""});
    return Framed(chunks);
}

// Breaks the CRC of the chunk of this type.
std::string WithBadCrc(std::string file, const std::string& type) {
    // `at` points at the type; the length sits in the 4 bytes before it, and the CRC starts after
    // type and data. For a `tEXt` chunk with 12 data bytes the flipped byte is at `at + 16`.
    const size_t at = file.find(type);
    file[at + 4 + BigEndian(file, at - 4)] ^= 1;
    return file;
}

std::string PhysChunkData() {
    std::string d = "\0\0\x0B\x13\0\0\x05\x89\x01";  // 2835 x 1417 a metre
    return std::string(d.data(), 9);
}

// Built with an explicit length of 12 so the null between keyword and text is kept: 5 + 1 + 6
// bytes.
const std::string kText("Title\0a text", 12);

struct ReadCase {
    const char* name;
    std::function<std::string()> file;
    bool fast;  // read by the fast path rather than left to libpng
};

// The first three files must be taken by the fast path; every later one differs in one respect and
// must be declined, leaving libpng to give the same pixels or the same error.
const ReadCase kReadCases[] = {
    {"libpng_written", [] { return FileOf(Base().rows); }, true},
    {"resolution_and_text",
     [] {
         return FileOf(Base().rows, {{"pHYs", PhysChunkData()}, {"tEXt", kText}});
     },
     true},
    {"image_data_in_pieces",
     [] {
         const std::string packed = Deflated(Base().rows);
         // An empty `IDAT` first, then 50-byte slices with a shorter last one, so the reader must
         // join the pieces and accept an empty one.
         std::vector<Chunk> chunks = {Base().header, {"IDAT", ""}};
         for (size_t at = 0; at < packed.size(); at += 50) {
             chunks.push_back({"IDAT", packed.substr(at, 50)});
         }
         chunks.push_back({"IEND", ""});
         return Framed(chunks);
     },
     true},
    {"ancillary_crc_wrong",
     [] {
         return WithBadCrc(FileOf(Base().rows, {{"tEXt", kText}}), "tEXt");
     },
     false},
    {"image_data_crc_wrong", [] { return WithBadCrc(FileOf(Base().rows), "IDAT"); }, false},
    {"unknown_filter_number",
     [] {
         std::string rows = Base().rows;
         // The filter byte of the fourth row; 5 is one past the highest PNG filter type, 4.
         rows[3 * Base().rowBytes] = 5;
         return FileOf(rows);
     },
     false},
    {"image_data_short",
     [] { return FileOf(Base().rows.substr(0, Base().rows.size() - Base().rowBytes)); }, false},
    {"image_data_long", [] { return FileOf(Base().rows + std::string(10, '\0')); }, false},
    {"bytes_after_the_stream",
     [] {
         // The bytes follow the end of the deflate stream inside the same `IDAT`.
         return Framed({Base().header, {"IDAT", Deflated(Base().rows) + "junk"}, {"IEND", ""}});
     },
     false},
    {"no_end", [] { return FileOf(Base().rows, {}, false); }, false},
    {"resolution_after_the_image",
     [] {
         return Framed({Base().header,
                        {"IDAT", Deflated(Base().rows)},
                        {"pHYs", PhysChunkData()},
                        {"IEND", ""}});
     },
     false},
    {"transparency",
     [] {
         // Three 16-bit samples, as RGB transparency takes.
         return FileOf(Base().rows, {{"tRNS", std::string("\0\x10\0\x20\0\x30", 6)}});
     },
     false},
    {"palette", [] { return EncodeImage(test::MakePaletted(17, 9), ImageFormat::Png); }, false},
    {"interlaced",
     [] {
         SaveParams params;
         params.interlaced = true;
         return EncodeImage(test::MakePattern(17, 9, PixelKind::Rgb8), ImageFormat::Png, params);
     },
     false},
    {"sixteen_bit_with_profile",
     [] {
         return test::ReadFile(std::string(TAVRIK_FIXTURES_DIR) +
                               "/imaging/png_16bit_metadata.png");
     },
     false},
};

class PngReaderTest : public ::testing::TestWithParam<ReadCase> {};

TEST_P(PngReaderTest, DuringARunReadsAsLibpngDoes) {
    const std::string file = GetParam().file();
    const Outcome libpng = Decode(file);  // outside a run: libpng alone
    Image probe;
    // The return value says whether the fast path took the file; the decoded `probe` is not
    // checked.
    EXPECT_EQ(codec::png::FastDecodePng(file, probe), GetParam().fast);
    // Lives to the end of the test, so the `Decode` below reads during a run.
    const RunBuffers run;
    ExpectSame(Decode(file), libpng);
}

INSTANTIATE_TEST_SUITE_P(Files, PngReaderTest, ::testing::ValuesIn(kReadCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Every filter, alpha and grey, and the narrow and flat sizes where the filters have no
// neighbours to look at.
TEST(PngReaderTest, FilteredPicturesOfEveryLayoutReadAsLibpngReadsThem) {
    struct Shape {
        int width, height;
        PixelKind kind;
        bool alpha;
    };
    // Widths 1 and 2 leave little or nothing to the left for Sub, Average and Paeth, and height 1
    // leaves no row above for Up, Average and Paeth.
    for (const Shape& s :
         {Shape{61, 40, PixelKind::Rgb8, true}, Shape{61, 40, PixelKind::Grey8, true},
          Shape{61, 40, PixelKind::Grey8, false}, Shape{1, 9, PixelKind::Rgb8, false},
          Shape{2, 9, PixelKind::Rgb8, true}, Shape{9, 1, PixelKind::Grey8, false}}) {
        SCOPED_TRACE(testing::Message() << s.width << "x" << s.height << " alpha " << s.alpha);
        const std::string file =
            LibpngAdaptive(MakeRows(s.width, s.height, s.kind, s.alpha, Content::Mixed));
        const Outcome libpng = Decode(file);
        Image probe;
        // Unlike the table's cases, every shape here must be taken by the fast path.
        EXPECT_TRUE(codec::png::FastDecodePng(file, probe));
        const RunBuffers run;
        ExpectSame(Decode(file), libpng);
    }
}

// Random damage read during a run fails only with an error naming the file: damage to the
// file (which the CRCs catch) and to the compressed data under right CRCs.
TEST(PngReaderTest, DamagedFilesDuringARunNeverCrash) {
    const std::string file =
        LibpngAdaptive(MakeRows(40, 30, PixelKind::Rgb8, true, Content::Mixed));
    std::vector<Chunk> chunks = Chunks(file);
    const std::string packed = Deflated(FilteredRows(file));
    const RunBuffers run;
    uint32_t seed = 7;
    for (int round = 0; round < 300; ++round) {
        // A linear congruential step from a fixed seed, so every run damages the same bytes.
        seed = seed * 1664525u + 1013904223u;
        // The top four bits plus one give 1 to 16, never 0, so each round really changes a byte.
        const char flip = static_cast<char>(1 + (seed >> 28));
        std::string damaged;
        if (round % 2 == 0) {
            damaged = file;
            // The index runs from 8 to the last byte, so the signature stays whole and the chunks'
            // CRCs catch the damage.
            damaged[8 + (seed >> 8) % (damaged.size() - 8)] ^= flip;
        } else {
            std::string data = packed;
            data[(seed >> 8) % data.size()] ^= flip;
            // Damage goes into the compressed stream before framing, so the CRCs are right and
            // only inflating or unfiltering can catch it.
            damaged = Framed({chunks.front(), {"IDAT", data}, {"IEND", ""}});
        }
        try {
            // A flip that still reads must give a non-empty picture; exceptions of other types
            // escape and fail the test.
            EXPECT_FALSE(DecodeImage(damaged, "/pictures/t.png").Empty());
        } catch (const TavrikError& e) {
            EXPECT_NE(std::string(e.what()).find("/pictures/t.png"), std::string::npos);
        }
    }
}

// The file pass reads and writes several pictures at once: each thread gets its own pixels
// back, in and out of the run's shared buffers.
TEST(PngReaderTest, PicturesOnSeveralThreadsAtOnce) {
    // One run's buffers shared by all four threads while they encode and decode.
    const RunBuffers run;
    std::vector<Image> pictures;
    for (int i = 0; i < 4; ++i) {
        // Widths 300, 307, 314 and 321; Rgb8 and Grey8 alternate, and pictures 2 and 3 have alpha.
        pictures.push_back(MakeRows(300 + i * 7, 200, i % 2 ? PixelKind::Grey8 : PixelKind::Rgb8,
                                    i >= 2, Content::Mixed));
    }
    // Each thread writes only its own element, and all are joined before the check, so no lock is
    // needed.
    std::vector<int> matches(pictures.size(), 0);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < pictures.size(); ++t) {
        threads.emplace_back([&, t] {
            SaveParams params;
            params.pngFilter = PngFilter::Adaptive;
            for (int round = 0; round < 5; ++round) {
                const Image back =
                    DecodeImage(EncodeImage(pictures[t], ImageFormat::Png, params), "threaded.png");
                // The `bool` adds 1 only when both pixels and alpha come back equal.
                matches[t] +=
                    back.Pixels() == pictures[t].Pixels() && back.Alpha() == pictures[t].Alpha();
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(matches, std::vector<int>(pictures.size(), 5));
}

}  // namespace
}  // namespace tavrik
