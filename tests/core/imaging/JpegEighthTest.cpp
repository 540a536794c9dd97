#include <gtest/gtest.h>
#include <jpeglib.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "TestImages.h"
#include "imaging/Codecs.h"
#include "imaging/JpegEighth.h"
#include "imaging/Resample.h"

namespace tavrik {
namespace {

struct Encoding {
    const char* name;
    int width, height;
    bool grey;
    int lumaH, lumaV;  // the luma component's sampling; chroma is 1 x 1
    int restartRows;   // restart interval in MCU rows; 0: none
    bool progressive;
};

// Encodes a smooth photo with libjpeg as the encoding says.
std::string Encode(const Encoding& e) {
    const Image photo = test::MakePhoto(e.width, e.height);
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr jerr{};
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &out, &size);
    cinfo.image_width = static_cast<JDIMENSION>(e.width);
    cinfo.image_height = static_cast<JDIMENSION>(e.height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 90, TRUE);
    if (e.grey) {
        jpeg_set_colorspace(&cinfo, JCS_GRAYSCALE);
    } else {
        cinfo.comp_info[0].h_samp_factor = e.lumaH;
        cinfo.comp_info[0].v_samp_factor = e.lumaV;
    }
    cinfo.restart_in_rows = e.restartRows;
    if (e.progressive) jpeg_simple_progression(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<uint8_t*>(photo.Row(static_cast<int>(cinfo.next_scanline)));
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::string bytes(reinterpret_cast<const char*>(out), size);
    std::free(out);
    return bytes;
}

// The full decoder's picture at one eighth: what the DC-only decode must look like.
Image EighthByFullDecoder(const std::string& bytes) {
    LoadOptions options;
    options.minWidth = 1;
    options.minHeight = 1;
    options.keepMarkers = false;
    return DecodeImage(bytes, "test.jpg", options);
}

TEST(JpegEighthTest, MatchesTheFullDecodersEighthForEveryLayout) {
    const Encoding cases[] = {
        {"4:4:4", 640, 480, false, 1, 1, 0, false},
        {"4:2:2", 640, 480, false, 2, 1, 0, false},
        {"4:2:0 odd size", 333, 251, false, 2, 2, 0, false},
        {"4:2:0 restarts", 640, 480, false, 2, 2, 1, false},
        {"4:4:4 restarts odd size", 101, 77, false, 1, 1, 2, false},
        {"grey", 333, 251, true, 1, 1, 0, false},
        {"grey restarts", 640, 480, true, 1, 1, 3, false},
    };
    for (const Encoding& e : cases) {
        const std::string bytes = Encode(e);
        const std::optional<Image> eighth = DecodeJpegEighth(bytes);
        ASSERT_TRUE(eighth.has_value()) << e.name;
        const Image expected = EighthByFullDecoder(bytes);
        ASSERT_EQ(eighth->Width(), expected.Width()) << e.name;
        ASSERT_EQ(eighth->Height(), expected.Height()) << e.name;
        ASSERT_EQ(eighth->Kind(), expected.Kind()) << e.name;
        // Luma is the same DC arithmetic. Subsampled chroma comes from the DC terms alone here,
        // from a few AC terms too in the full decoder: the colours agree at the chroma blocks'
        // own resolution, half the eighth's, which is where a thumbnail takes them from.
        const bool subsampled = !e.grey && (e.lumaH > 1 || e.lumaV > 1);
        Image ours = *eighth;
        Image theirs = expected;
        if (subsampled) {
            const int w = (ours.Width() + e.lumaH - 1) / e.lumaH;
            const int h = (ours.Height() + e.lumaV - 1) / e.lumaV;
            Resample(ours, w, h, ResampleFilterId::Triangle);
            Resample(theirs, w, h, ResampleFilterId::Triangle);
        }
        EXPECT_LE(test::MaxDifference(ours, theirs), subsampled ? 12 : 1) << e.name;
        EXPECT_LE(test::MeanDifference(ours, theirs), subsampled ? 2.5 : 0.5) << e.name;
    }
}

TEST(JpegEighthTest, LeavesToTheFullDecoderWhatItDoesNotRead) {
    const std::string good = Encode({"4:2:0", 320, 240, false, 2, 2, 0, false});
    const std::string withRestarts = Encode({"4:2:0 restarts", 320, 240, false, 2, 2, 1, false});
    // The second restart marker turned into stuffed data: a segment goes missing.
    std::string lostRestart = withRestarts;
    const size_t scan = lostRestart.find("\xFF\xDA");
    const size_t rst0 = lostRestart.find("\xFF\xD0", scan);
    ASSERT_NE(rst0, std::string::npos);
    lostRestart.erase(rst0, 2);
    // The scan names the third component twice and the second not at all: the second is then
    // carried by no scan.
    std::string twiceNamed = good;
    const size_t sos = twiceNamed.find("\xFF\xDA");
    ASSERT_EQ(twiceNamed[sos + 4], 3);  // three components in the scan
    twiceNamed[sos + 7] = twiceNamed[sos + 9];
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"a scan naming a component twice", twiceNamed},
        {"progressive", Encode({"progressive", 320, 240, false, 2, 2, 0, true})},
        {"cut in the scan", good.substr(0, good.size() / 2)},
        {"no scan", good.substr(0, good.find("\xFF\xDA"))},
        {"a restart marker missing", lostRestart},
        {"not a JPEG", "\x89PNG\r\n\x1A\n"},
        {"empty", ""},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(DecodeJpegEighth(c.bytes).has_value()) << c.name;
    }
}

}  // namespace
}  // namespace tavrik
