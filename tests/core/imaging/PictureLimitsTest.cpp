#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <thread>

#include "TestFiles.h"
#include "TestImages.h"
#include "base/Errors.h"
#include "base/RunBuffers.h"
#include "engine/MemoryBudget.h"
#include "imaging/Codecs.h"
#include "imaging/JpegEighth.h"
#include "imaging/PictureLimits.h"
#include "imaging/Transforms.h"

namespace tavrik {
namespace {

constexpr uint64_t kMB = uint64_t{1} << 20;

// Sets the limits for one test and puts the defaults back after it.
class ScopedLimits {
public:
    explicit ScopedLimits(PictureLimits limits) { SetPictureLimits(limits); }
    ~ScopedLimits() { SetPictureLimits({}); }
};

// What a forked child that ran some work left: its peak resident memory above that of a
// child that does nothing (both start with this process's pages), and the TavrikError it
// threw, if any (its first 400 bytes).
struct ChildRun {
    uint64_t extraPeak = 0;
    bool threw = false;
    std::string error;
};

uint64_t ChildPeak(const std::function<void()>& work, bool& threw, std::string& error) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return 0;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(pipeFds[0]);
        int code = 0;
        try {
            work();
        } catch (const TavrikError& e) {
            const size_t n = std::min<size_t>(std::strlen(e.what()), 400);
            code = ::write(pipeFds[1], e.what(), n) < 0 ? 3 : 2;
        } catch (...) {
            code = 3;
        }
        ::_exit(code);
    }
    ::close(pipeFds[1]);
    char buffer[512];
    ssize_t n = 0;
    error.clear();
    while ((n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0) error.append(buffer, n);
    ::close(pipeFds[0]);
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    threw = WIFEXITED(status) && WEXITSTATUS(status) == 2;
    return static_cast<uint64_t>(usage.ru_maxrss) * 1024;
}

ChildRun RunInChild(const std::function<void()>& work) {
    ChildRun run;
    bool idleThrew = false;
    std::string idleError;
    const uint64_t idle = ChildPeak([] {}, idleThrew, idleError);
    const uint64_t peak = ChildPeak(work, run.threw, run.error);
    run.extraPeak = peak > idle ? peak - idle : 0;
    return run;
}

void PutBe32(std::string& bytes, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(v >> (24 - 8 * i));
}

std::string PngChunk(const char* type, const std::string& data) {
    std::string chunk(4, '\0');
    PutBe32(chunk, 0, static_cast<uint32_t>(data.size()));
    chunk += type;
    chunk += data;
    const uint32_t crc = static_cast<uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(chunk.data() + 4), chunk.size() - 4));
    chunk += std::string(4, '\0');
    PutBe32(chunk, chunk.size() - 4, crc);
    return chunk;
}

// A PNG header for width x height at `depth` bits and colour type `colour`, with `idat`.
std::string Png(uint32_t width, uint32_t height, int depth, int colour, const std::string& idat,
                const std::string& text = {}) {
    std::string ihdr(13, '\0');
    PutBe32(ihdr, 0, width);
    PutBe32(ihdr, 4, height);
    ihdr[8] = static_cast<char>(depth);
    ihdr[9] = static_cast<char>(colour);
    std::string png = "\x89PNG\r\n\x1A\n" + PngChunk("IHDR", ihdr);
    if (!text.empty()) png += PngChunk("tEXt", text);
    return png + PngChunk("IDAT", idat) + PngChunk("IEND", "");
}

std::string Deflated(const std::string& data) {
    uLongf size = compressBound(data.size());
    std::string out(size, '\0');
    compress2(reinterpret_cast<Bytef*>(out.data()), &size,
              reinterpret_cast<const Bytef*>(data.data()), data.size(), 9);
    out.resize(size);
    return out;
}

// 16384 x 16384 RGBA at 16 bits, every row zero: 2 GB of samples in about 2 MB. One block of
// rows is compressed with a full flush (it refers to nothing before it) and repeated.
std::string ZeroRowsPng() {
    constexpr uint32_t kSide = 16384, kRowsABlock = 1024;
    const std::string rows(size_t{kSide * 8 + 1} * kRowsABlock, '\0');
    z_stream z{};
    deflateInit2(&z, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
    std::string block(deflateBound(&z, rows.size()) + 64, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(rows.data()));
    z.avail_in = static_cast<uInt>(rows.size());
    z.next_out = reinterpret_cast<Bytef*>(block.data());
    z.avail_out = static_cast<uInt>(block.size());
    deflate(&z, Z_FULL_FLUSH);
    block.resize(block.size() - z.avail_out);
    deflateEnd(&z);
    const uLong blockAdler =
        adler32(adler32(0, nullptr, 0), reinterpret_cast<const Bytef*>(rows.data()), rows.size());
    std::string stream = "\x78\xDA";
    uLong adler = adler32(0, nullptr, 0);
    for (uint32_t i = 0; i < kSide / kRowsABlock; ++i) {
        stream += block;
        adler = adler32_combine(adler, blockAdler, static_cast<z_off_t>(rows.size()));
    }
    stream += std::string("\x03\x00", 2);  // an empty final block
    std::string tail(4, '\0');
    PutBe32(tail, 0, static_cast<uint32_t>(adler));
    return Png(kSide, kSide, 16, 6, stream + tail);
}

// A 142-byte PNG declaring 16384 x 16384 RGBA at 16 bits (a text chunk brings it to size).
std::string TinyPng(uint32_t width, uint32_t height) {
    const std::string idat = Deflated(std::string(64, '\0'));
    const size_t bare = Png(width, height, 16, 6, idat).size();
    return Png(width, height, 16, 6, idat,
               "Comment" + std::string(1, '\0') + std::string(142 - bare - 12 - 8, 'x'));
}

// A baseline JPEG declaring width x height in three components, with a scan of a few bytes
// closed by EOI: a reader that does not notice fills the picture with grey.
std::string TinyJpeg(int width, int height) {
    std::string j = "\xFF\xD8";
    j += std::string("\xFF\xDB\x00\x43\x00", 5) + std::string(64, '\x01');
    j += std::string("\xFF\xC0\x00\x11\x08", 5);
    j += static_cast<char>(height >> 8);
    j += static_cast<char>(height & 0xFF);
    j += static_cast<char>(width >> 8);
    j += static_cast<char>(width & 0xFF);
    j += std::string("\x03\x01\x11\x00\x02\x11\x00\x03\x11\x00", 10);
    const std::string table = std::string(1, '\x01') + std::string(15, '\0') + '\0';
    j += std::string("\xFF\xC4\x00\x14\x00", 5) + table;
    j += std::string("\xFF\xC4\x00\x14\x10", 5) + table;
    j += std::string("\xFF\xDA\x00\x0C\x03\x01\x00\x02\x00\x03\x00\x00\x3F\x00", 14);
    j += std::string(8, '\0') + "\xFF\xD9";
    return j + std::string(j.size() < 210 ? 210 - j.size() : 0, '\0');
}

// A 258-byte little-endian TIFF: one uncompressed strip of 8 bytes for width x height RGB.
std::string TinyTiff(uint32_t width, uint32_t height) {
    struct Entry {
        uint16_t tag, type;
        uint32_t value;
    };
    const Entry entries[] = {{256, 4, width}, {257, 4, height}, {258, 3, 8},
                             {259, 3, 1},     {262, 3, 2},      {273, 4, 8 + 2 + 12 * 9 + 4},
                             {277, 3, 3},     {278, 4, height}, {279, 4, 8}};
    std::string t("II*\0\x08\0\0\0", 8);
    auto le = [&t](uint32_t v, int n) {
        for (int i = 0; i < n; ++i) t += static_cast<char>(v >> (8 * i));
    };
    le(9, 2);
    for (const Entry& e : entries) {
        le(e.tag, 2);
        le(e.type, 2);
        le(1, 4);
        le(e.value, 4);
    }
    le(0, 4);
    t += std::string(8, '\0');
    return t + std::string(258 - t.size(), '\0');
}

struct BombCase {
    const char* name;
    const char* file;
    std::function<std::string()> make;
    const char* size;  // "W x H" as the refusal gives it
};

void PrintTo(const BombCase& c, std::ostream* os) {
    *os << c.name;
}

class PictureBombTest : public ::testing::TestWithParam<BombCase> {};

// Each bomb is refused from its header, within a little memory, and the file stays as it was.
TEST_P(PictureBombTest, RefusedBeforeAllocatingAndFileUntouched) {
    const BombCase& c = GetParam();
    test::TempDir dir;
    const std::string path = dir / c.file;
    const std::string bytes = c.make();
    test::WriteFile(path, bytes);
    // A small budget makes the memory check mean something on any machine.
    ScopedLimits limits({DefaultPictureLimits().maxPixels, 512 * kMB});
    const ChildRun run = RunInChild([&] { TransformImageFile(path, Transform::Rotate90Cw); });
    EXPECT_TRUE(run.threw) << run.error;
    EXPECT_EQ(run.error.rfind(path + " is " + c.size + " (", 0), 0u) << run.error;
    EXPECT_NE(run.error.find("); the limit is 128 megapixels (Options / --max-pixels, "
                             "--memory-limit)"),
              std::string::npos)
        << run.error;
    EXPECT_LT(run.extraPeak, 512 * kMB + 100 * kMB);
    EXPECT_LT(run.extraPeak, 100 * kMB) << "refused from the header, nothing allocated";
    EXPECT_EQ(test::ReadFile(path), bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Bombs, PictureBombTest,
    ::testing::Values(
        BombCase{"zero_rows_png", "zeros.png", ZeroRowsPng, "16384 x 16384"},
        BombCase{"tiny_png", "tiny.png", [] { return TinyPng(16384, 16384); }, "16384 x 16384"},
        BombCase{"huge_png", "huge.png", [] { return TinyPng(65535, 65535); }, "65535 x 65535"},
        BombCase{"tiny_jpeg", "tiny.jpg", [] { return TinyJpeg(16384, 16384); }, "16384 x 16384"},
        BombCase{"tiny_tiff", "tiny.tif", [] { return TinyTiff(16384, 16384); }, "16384 x 16384"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PictureLimitsTest, BombSizesAreWhatTheIssueDescribes) {
    EXPECT_EQ(TinyPng(16384, 16384).size(), 142u);
    EXPECT_EQ(TinyJpeg(16384, 16384).size(), 210u);
    EXPECT_EQ(TinyTiff(16384, 16384).size(), 258u);
}

// The memory budget refuses what fits the area limit but not the memory, naming the budget.
TEST(PictureLimitsTest, MemoryBudgetRefusalNamesTheBudget) {
    ScopedLimits limits({DefaultPictureLimits().maxPixels, 100 * kMB});
    // 8000 x 8000 at 16 bits RGBA: 12 bytes a pixel, three times over.
    const std::string bytes = TinyPng(8000, 8000);
    try {
        DecodeImage(bytes, "/p/big.png");
        ADD_FAILURE() << "not refused";
    } catch (const TavrikError& e) {
        EXPECT_STREQ(e.what(),
                     "/p/big.png is 8000 x 8000 (64 megapixels, about 2198 MB to open); the "
                     "limit is a memory budget of 100 MB (Options / --max-pixels, "
                     "--memory-limit)");
    }
}

// What a picture will take once decoded, from its header: the 8-bit planes, alpha, and the
// 16-bit samples kept beside them.
TEST(PictureLimitsTest, FootprintFollowsTheHeadersLayout) {
    struct Case {
        const char* name;
        std::string bytes;
        int bytesPerPixel;
    };
    const Image grey = test::MakePattern(40, 30, PixelKind::Grey8);
    const Image rgba = test::MakePattern(40, 30, PixelKind::Rgb8, true);
    Image deep = test::MakePattern(40, 30, PixelKind::Rgb8);
    deep.AddSamples16();
    deep.Params().bitsPerSample = 16;
    const Case cases[] = {
        {"png grey", EncodeImage(grey, ImageFormat::Png), 1},
        {"png rgba", EncodeImage(rgba, ImageFormat::Png), 4},
        {"png rgba 16", TinyPng(40, 30), 12},
        {"jpeg grey", EncodeImage(grey, ImageFormat::Jpg), 1},
        {"jpeg colour", EncodeImage(rgba, ImageFormat::Jpg), 3},
        {"tiff rgb", EncodeImage(test::MakePhoto(40, 30), ImageFormat::Tif), 3},
        {"tiff rgb 16", EncodeImage(deep, ImageFormat::Tif), 9},
        {"bmp (not said)", EncodeImage(grey, ImageFormat::Bmp), 4},
    };
    for (const Case& c : cases) {
        const PictureFootprint f = FootprintOf(c.bytes);
        EXPECT_EQ(f.width, 40) << c.name;
        EXPECT_EQ(f.height, 30) << c.name;
        EXPECT_EQ(f.bytesPerPixel, c.bytesPerPixel) << c.name;
        EXPECT_EQ(f.WorkingSet(), 40u * 30u * c.bytesPerPixel * 3) << c.name;
    }
    EXPECT_EQ(FootprintOf("not a picture").width, 0);
}

TEST(PictureLimitsTest, AreaLimitFollowsTheSetting) {
    const std::string photo = EncodeImage(test::MakePhoto(400, 300), ImageFormat::Png);
    {
        ScopedLimits limits({100'000, 0});
        EXPECT_THROW(DecodeImage(photo, "p.png"), TavrikError);
    }
    ScopedLimits limits({120'000, 0});
    EXPECT_EQ(DecodeImage(photo, "p.png").Width(), 400);
}

TEST(PictureLimitsTest, DefaultsAreTheDocumentedOnes) {
    const PictureLimits d = DefaultPictureLimits();
    EXPECT_EQ(d.maxPixels, 128'000'000u);
    const uint64_t memory = static_cast<uint64_t>(::sysconf(_SC_PHYS_PAGES)) *
                            static_cast<uint64_t>(::sysconf(_SC_PAGE_SIZE));
    EXPECT_EQ(d.memoryBudget, memory / 3);
    SetPictureLimits({});
    EXPECT_EQ(CurrentPictureLimits().maxPixels, d.maxPixels);
    EXPECT_EQ(CurrentPictureLimits().memoryBudget, d.memoryBudget);
}

TEST(PictureLimitsTest, SizesAndCountsParse) {
    struct Case {
        const char* text;
        std::optional<uint64_t> bytes;
        std::optional<uint64_t> pixels;
    };
    const Case cases[] = {
        {"2G", uint64_t{2} << 30, 2'000'000'000},
        {"512M", uint64_t{512} << 20, 512'000'000},
        {"512MB", uint64_t{512} << 20, std::nullopt},
        {"1.5GiB", uint64_t{3} << 29, std::nullopt},
        {"64k", uint64_t{64} << 10, 64'000},
        {"300000000", 300'000'000, 300'000'000},
        {"0", std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt},
        {"-1G", std::nullopt, std::nullopt},
        {"1e9", std::nullopt, std::nullopt},
        {"G", std::nullopt, std::nullopt},
        {"1.2.3M", std::nullopt, std::nullopt},
        {"inf", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ParseByteSize(c.text), c.bytes) << c.text;
        EXPECT_EQ(ParsePixelCount(c.text), c.pixels) << c.text;
    }
}

void PutLe(std::string& bytes, size_t at, uint32_t v, int n) {
    for (int i = 0; i < n; ++i) bytes[at + i] = static_cast<char>(v >> (8 * i));
}

// Small files whose headers declare 10000 x 10000 (within the limits) with next to no data.
struct LyingCase {
    const char* name;
    std::function<std::string()> make;
};

void PrintTo(const LyingCase& c, std::ostream* os) {
    *os << c.name;
}

std::string LyingBmp() {
    std::string b(54 + 30, '\0');
    b[0] = 'B';
    b[1] = 'M';
    PutLe(b, 2, static_cast<uint32_t>(b.size()), 4);
    PutLe(b, 10, 54, 4);
    PutLe(b, 14, 40, 4);
    PutLe(b, 18, 10000, 4);
    PutLe(b, 22, 10000, 4);
    PutLe(b, 26, 1, 2);
    PutLe(b, 28, 24, 2);
    return b;
}

std::string LyingTga(bool rle) {
    std::string t(18, '\0');
    t[2] = static_cast<char>(rle ? 10 : 2);
    PutLe(t, 12, 10000, 2);
    PutLe(t, 14, 10000, 2);
    t[16] = 24;
    // Run packets of 128 pixels each, far too few.
    for (int i = 0; i < 10; ++i) t += std::string("\xFF\x10\x20\x30", 4);
    return t;
}

std::string LyingPcx() {
    std::string p(128, '\0');
    p[0] = 0x0A;
    p[1] = 5;
    p[2] = 1;
    p[3] = 8;
    PutLe(p, 8, 9999, 2);
    PutLe(p, 10, 9999, 2);
    p[65] = 3;
    PutLe(p, 66, 10000, 2);
    for (int i = 0; i < 10; ++i) p += std::string("\xFF\x80", 2);
    return p;
}

std::string LyingGif() {
    std::string g = "GIF89a";
    g += std::string(7, '\0');
    PutLe(g, 6, 10000, 2);
    PutLe(g, 8, 10000, 2);
    g += std::string("\x2C\0\0\0\0", 5) + std::string(4, '\0') + '\0';
    PutLe(g, 13 + 5, 10000, 2);
    PutLe(g, 13 + 7, 10000, 2);
    // LZW with 8-bit codes: a clear code and a few pixels, then the end of the frame.
    g += std::string("\x08\x04\x00\x01\x02\x03\x00\x3B", 8);
    return g;
}

std::string LyingJ2k() {
    std::string j = EncodeImage(test::MakePhoto(64, 64), ImageFormat::J2k);
    // The SIZ segment: Xsiz and Ysiz after its marker, length and capabilities; one tile.
    PutBe32(j, 8, 10000);
    PutBe32(j, 12, 10000);
    PutBe32(j, 24, 10000);
    PutBe32(j, 28, 10000);
    return j;
}

class LyingHeaderTest : public ::testing::TestWithParam<LyingCase> {};

// A header that promises far more than the data holds costs little before it fails: buffers
// grow with what is decoded (or the data is measured against the size first).
TEST_P(LyingHeaderTest, FailsWithinLittleMemory) {
    const std::string bytes = GetParam().make();
    ScopedLimits limits({200'000'000, uint64_t{16} << 30});
    const ChildRun run = RunInChild([&] { DecodeImage(bytes, "/p/lying"); });
    EXPECT_TRUE(run.threw) << "decoded without the data";
    EXPECT_EQ(run.error.rfind("Cannot read image /p/lying: ", 0), 0u) << run.error;
    EXPECT_LT(run.extraPeak, 64 * kMB) << run.error;
}

INSTANTIATE_TEST_SUITE_P(
    Formats, LyingHeaderTest,
    ::testing::Values(LyingCase{"png", [] { return TinyPng(10000, 10000); }},
                      LyingCase{"jpeg", [] { return TinyJpeg(10000, 10000); }},
                      LyingCase{"tiff", [] { return TinyTiff(10000, 10000); }},
                      LyingCase{"bmp", LyingBmp}, LyingCase{"tga", [] { return LyingTga(false); }},
                      LyingCase{"tga_rle", [] { return LyingTga(true); }},
                      LyingCase{"pcx", LyingPcx}, LyingCase{"gif", LyingGif},
                      LyingCase{"ppm",
                                [] {
                                    return std::string("P6\n10000 10000\n255\n") +
                                           std::string(30, '\x40');
                                }},
                      LyingCase{"pgm_text",
                                [] {
                                    return std::string("P2\n10000 10000\n255\n") +
                                           std::string("1 2 3 4 5 6 7 8 9\n");
                                }},
                      LyingCase{"j2k", LyingJ2k}),
    [](const auto& info) { return std::string(info.param.name); });

// A file written for 64 x 32 whose header is then made to say 64 x 64: its data closes
// properly (end markers, trailers) but stops halfway down the picture.
struct ShortDataCase {
    const char* name;
    ImageFormat format;
    std::function<void(std::string&)> makeTaller;
};

void PrintTo(const ShortDataCase& c, std::ostream* os) {
    *os << c.name;
}

void TallerPng(std::string& png) {
    PutBe32(png, 20, 64);
    PutBe32(png, 29,
            static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(png.data() + 12), 17)));
}

void TallerJpeg(std::string& jpeg) {
    for (size_t pos = 2; pos + 9 < jpeg.size();) {
        const uint8_t marker = static_cast<uint8_t>(jpeg[pos + 1]);
        if (marker >= 0xC0 && marker <= 0xC2) {
            jpeg[pos + 5] = 0;
            jpeg[pos + 6] = 64;
            return;
        }
        pos +=
            2 + ((static_cast<uint8_t>(jpeg[pos + 2]) << 8) | static_cast<uint8_t>(jpeg[pos + 3]));
    }
    FAIL() << "no frame header";
}

void TallerGif(std::string& gif) {
    PutLe(gif, 8, 64, 2);
    size_t pos = 13;
    if (gif[10] & 0x80) pos += 3u << ((gif[10] & 7) + 1);
    while (pos < gif.size() && gif[pos] == '\x21') {  // extensions: label, then sub-blocks
        pos += 2;
        while (gif[pos] != 0) pos += 1 + static_cast<uint8_t>(gif[pos]);
        ++pos;
    }
    ASSERT_EQ(gif[pos], '\x2C');
    PutLe(gif, pos + 7, 64, 2);
}

void TallerTiff(std::string& tiff) {
    ASSERT_EQ(tiff.substr(0, 2), "II");
    const uint32_t ifd = static_cast<uint8_t>(tiff[4]) | (static_cast<uint8_t>(tiff[5]) << 8);
    const int entries =
        static_cast<uint8_t>(tiff[ifd]) | (static_cast<uint8_t>(tiff[ifd + 1]) << 8);
    for (int i = 0; i < entries; ++i) {
        const size_t at = ifd + 2 + 12 * static_cast<size_t>(i);
        const int tag = static_cast<uint8_t>(tiff[at]) | (static_cast<uint8_t>(tiff[at + 1]) << 8);
        const int type = static_cast<uint8_t>(tiff[at + 2]);
        if (tag == 257) PutLe(tiff, at + 8, 64, type == 3 ? 2 : 4);
    }
}

void TallerBmp(std::string& bmp) {
    PutLe(bmp, 22, 64, 4);
}

void TallerTga(std::string& tga) {
    PutLe(tga, 14, 64, 2);
}

void TallerPcx(std::string& pcx) {
    PutLe(pcx, 10, 63, 2);
}

void TallerPnm(std::string& pnm) {
    pnm.replace(pnm.find(" 32"), 3, " 64");
}

void TallerJ2k(std::string& j2k) {
    PutBe32(j2k, 12, 64);
}

class ShortDataTest : public ::testing::TestWithParam<ShortDataCase> {};

// Every decoder refuses a picture whose data ends before its last row; none makes up the rest.
TEST_P(ShortDataTest, DataEndingBeforeThePictureIsCompleteFails) {
    const ShortDataCase& c = GetParam();
    std::string bytes = EncodeImage(test::MakePhoto(64, 32), c.format);
    c.makeTaller(bytes);
    EXPECT_THROW(DecodeImage(bytes, "short"), TavrikError);
    {
        // During a run PNG goes through the fast reader.
        RunBuffers run;
        EXPECT_THROW(DecodeImage(bytes, "short"), TavrikError);
    }
    if (c.format == ImageFormat::Jpg) EXPECT_FALSE(DecodeJpegEighth(bytes));
}

INSTANTIATE_TEST_SUITE_P(Formats, ShortDataTest,
                         ::testing::Values(ShortDataCase{"png", ImageFormat::Png, TallerPng},
                                           ShortDataCase{"jpeg", ImageFormat::Jpg, TallerJpeg},
                                           ShortDataCase{"gif", ImageFormat::Gif, TallerGif},
                                           ShortDataCase{"tiff", ImageFormat::Tif, TallerTiff},
                                           ShortDataCase{"bmp", ImageFormat::Bmp, TallerBmp},
                                           ShortDataCase{"tga", ImageFormat::Tga, TallerTga},
                                           ShortDataCase{"pcx", ImageFormat::Pcx, TallerPcx},
                                           ShortDataCase{"ppm", ImageFormat::Ppm, TallerPnm},
                                           ShortDataCase{"j2k", ImageFormat::J2k, TallerJ2k}),
                         [](const auto& info) { return std::string(info.param.name); });

// A JPEG whose scan stops at EOI long before the last row: refused, never turned into a grey
// picture, and a rotation leaves the file alone.
TEST(PictureLimitsTest, JpegEndingBeforeThePictureIsCompleteIsRefused) {
    test::TempDir dir;
    const std::string path = dir / "short.jpg";
    const std::string bytes = TinyJpeg(2048, 1536);
    test::WriteFile(path, bytes);
    EXPECT_THROW(DecodeImage(bytes, path), TavrikError);
    EXPECT_THROW(TransformImageFile(path, Transform::Rotate90Cw), TavrikError);
    EXPECT_THROW(TransformImageFile(path, Transform::Invert), TavrikError);
    EXPECT_EQ(test::ReadFile(path), bytes);
}

// A piece of work that needs room held by another waits until the other is done; one that
// fits alone always runs, even when it is most of the budget.
TEST(PictureLimitsTest, WorkersShareTheBudgetAndWaitForRoom) {
    const PictureFootprint big{6000, 6000, 3};  // 324 MB of working set
    ScopedLimits limits({DefaultPictureLimits().maxPixels, 400 * kMB});
    std::atomic<bool> firstHolds{false}, releaseFirst{false}, secondIn{false};
    std::thread first([&] {
        WorkScope scope;
        ClaimPictureRoom(big, "first.png");
        firstHolds = true;
        while (!releaseFirst) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    while (!firstHolds) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::thread second([&] {
        WorkScope scope;
        ClaimPictureRoom(big, "second.png");
        secondIn = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(secondIn) << "two pictures over the budget at once";
    releaseFirst = true;
    first.join();
    second.join();
    EXPECT_TRUE(secondIn);
    EXPECT_EQ(SharedRoomInUse(), 0u);
}

// Outside a run's pieces of work (the desktop's editor) nothing is held; within one, further
// room is taken at once, so a worker never waits on itself.
TEST(PictureLimitsTest, RoomIsTakenOnlyWithinWorkAndNeverTwiceWaitedFor) {
    const PictureFootprint big{6000, 6000, 3};
    ScopedLimits limits({DefaultPictureLimits().maxPixels, 400 * kMB});
    ClaimPictureRoom(big, "editor.png");
    EXPECT_EQ(SharedRoomInUse(), 0u);
    {
        WorkScope scope;
        ClaimPictureRoom(big, "a.png");
        ClaimPictureRoom(big, "b.png");
        EXPECT_EQ(SharedRoomInUse(), 2 * big.WorkingSet());
    }
    EXPECT_EQ(SharedRoomInUse(), 0u);
}

}  // namespace
}  // namespace tavrik
