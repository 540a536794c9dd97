// JPEG 2000 file format (JP2) and bare code stream (J2K) on OpenJPEG, through memory streams.
#include <openjpeg.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "imaging/CodecSupport.h"

namespace tavrik::codec {

namespace {

// State shared by the OpenJPEG stream callbacks and the message handlers of one call. Decoding
// sets `input`; encoding sets `output`, whose presence switches the callbacks to write mode.
// `position` is the cursor for both.
struct Jp2Stream {
    std::string_view input;
    std::string* output = nullptr;
    uint64_t position = 0;
    // Only the first error message is kept, trimmed of trailing newlines and spaces.
    std::string error;
    bool shortStream = false;
    // Tiles OpenJPEG reported decoded ("Tile n/m has been decoded.").
    uint64_t tilesDecoded = 0;

    // While encoding this is the bytes written so far; otherwise it is the input length.
    uint64_t Size() const { return output ? output->size() : input.size(); }
};

// At or past the end, this returns -1 cast to OPJ_SIZE_T, which OpenJPEG takes as end of stream.
// Otherwise it copies what is left up to `size`: with 100 bytes of input, position 90 and size 64,
// it copies 10.
OPJ_SIZE_T StreamRead(void* buffer, OPJ_SIZE_T size, void* user) {
    auto* s = static_cast<Jp2Stream*>(user);
    if (s->position >= s->input.size()) return static_cast<OPJ_SIZE_T>(-1);
    const uint64_t n = std::min<uint64_t>(size, s->input.size() - s->position);
    std::memcpy(buffer, s->input.data() + s->position, n);
    s->position += n;
    return static_cast<OPJ_SIZE_T>(n);
}

// The string grows to cover the write. A write after a backward seek overwrites bytes; a write at
// the end extends the output.
OPJ_SIZE_T StreamWrite(void* buffer, OPJ_SIZE_T size, void* user) {
    auto* s = static_cast<Jp2Stream*>(user);
    const uint64_t end = s->position + size;
    if (end > s->output->size()) s->output->resize(end);
    std::memcpy(s->output->data() + s->position, buffer, size);
    s->position = end;
    return size;
}

// Skipping back before the start fails. While reading, a forward skip past the end stops at the
// end and returns the bytes actually skipped. While writing, a skip pads the output by resizing
// it.
OPJ_OFF_T StreamSkip(OPJ_OFF_T count, void* user) {
    auto* s = static_cast<Jp2Stream*>(user);
    if (count < 0 && static_cast<uint64_t>(-count) > s->position) return -1;
    if (!s->output && count > 0 && s->position + count > s->input.size()) {
        const OPJ_OFF_T skipped = static_cast<OPJ_OFF_T>(s->input.size() - s->position);
        s->position = s->input.size();
        return skipped;
    }
    s->position += count;
    if (s->output && s->position > s->output->size()) s->output->resize(s->position);
    return count;
}

// While reading, seeking exactly to the end is allowed, but not beyond it. While writing, a seek
// past the end pads the output so later writes land at the right offset.
OPJ_BOOL StreamSeek(OPJ_OFF_T offset, void* user) {
    auto* s = static_cast<Jp2Stream*>(user);
    if (offset < 0 || (!s->output && static_cast<uint64_t>(offset) > s->input.size())) {
        return OPJ_FALSE;
    }
    s->position = static_cast<uint64_t>(offset);
    if (s->output && s->position > s->output->size()) s->output->resize(s->position);
    return OPJ_TRUE;
}

// Keeping only the first message means the root cause, not a later follow-on error, reaches
// `Corrupt` or `WriteFailed`.
void OnError(const char* message, void* user) {
    auto* s = static_cast<Jp2Stream*>(user);
    // A tile part that reaches past the end of the data: the file was cut.
    if (message && std::strstr(message, "inconsistent with stream length")) s->shortStream = true;
    if (s->error.empty() && message) {
        s->error = message;
        while (!s->error.empty() && (s->error.back() == '\n' || s->error.back() == ' ')) {
            s->error.pop_back();
        }
    }
}

// Matching "runcated" catches the word both capitalised and in lower case.
void OnWarning(const char* message, void* user) {
    // OpenJPEG decodes what it can of a cut-off stream and only warns; a short stream is
    // missing picture data, so it counts as an error here.
    if (message && (std::strstr(message, "too short") || std::strstr(message, "runcated"))) {
        static_cast<Jp2Stream*>(user)->shortStream = true;
    }
}

// OpenJPEG leaves a tile the stream never reached as zeros and says nothing of it; only its
// progress messages tell which tiles it did decode.
void OnInfo(const char* message, void* user) {
    if (message && std::strncmp(message, "Tile ", 5) == 0 &&
        std::strstr(message, "has been decoded")) {
        ++static_cast<Jp2Stream*>(user)->tilesDecoded;
    }
}

// The buffer is 64 KB. Input streams are told the data length and get a read function; output
// streams get only a write function. The user data has no free function, so the caller owns `s`,
// and it must outlive the stream.
opj_stream_t* MakeStream(Jp2Stream& s, bool input) {
    opj_stream_t* stream = opj_stream_create(1 << 16, input ? OPJ_TRUE : OPJ_FALSE);
    if (!stream) return nullptr;
    opj_stream_set_user_data(stream, &s, nullptr);
    if (input) {
        opj_stream_set_user_data_length(stream, s.input.size());
        opj_stream_set_read_function(stream, StreamRead);
    } else {
        opj_stream_set_write_function(stream, StreamWrite);
    }
    opj_stream_set_skip_function(stream, StreamSkip);
    opj_stream_set_seek_function(stream, StreamSeek);
    return stream;
}

// Releases the OpenJPEG objects of one call on every path.
struct Jp2Objects {
    opj_codec_t* codec = nullptr;
    opj_stream_t* stream = nullptr;
    opj_image_t* image = nullptr;
    // The image is destroyed first, then the stream, then the codec.
    ~Jp2Objects() {
        if (image) opj_image_destroy(image);
        if (stream) opj_stream_destroy(stream);
        if (codec) opj_destroy_codec(codec);
    }
};

// All three handlers write into the same `Jp2Stream`. They are set before setup and reading so
// that messages from header parsing are captured too.
void SetHandlers(opj_codec_t* codec, Jp2Stream& s) {
    opj_set_error_handler(codec, OnError, &s);
    opj_set_warning_handler(codec, OnWarning, &s);
    opj_set_info_handler(codec, OnInfo, &s);
}

// A component sample as 8 bits.
inline int To8Bit(int v, const opj_image_comp_t& c) {
    if (c.sgnd) v += 1 << (c.prec - 1);
    if (c.prec > 8)
        v >>= (c.prec - 8);
    else if (c.prec < 8)
        v = v * 255 / ((1 << c.prec) - 1);
    return std::clamp(v, 0, 255);
}

}  // namespace

Image DecodeJpeg2000(std::string_view bytes, const std::string& name) {
    // Data starting with the bytes 0xFF 0x4F is decoded as a bare code stream; anything else as a
    // JP2 file.
    const bool codestream = bytes.size() >= 2 && static_cast<uint8_t>(bytes[0]) == 0xFF &&
                            static_cast<uint8_t>(bytes[1]) == 0x4F;
    Jp2Stream s;
    s.input = bytes;
    Jp2Objects o;
    o.codec = opj_create_decompress(codestream ? OPJ_CODEC_J2K : OPJ_CODEC_JP2);
    if (!o.codec) Corrupt(name, "decoder error");
    SetHandlers(o.codec, s);
    opj_dparameters_t dparams;
    opj_set_default_decoder_parameters(&dparams);
    if (!opj_setup_decoder(o.codec, &dparams)) Corrupt(name, "decoder error");
    o.stream = MakeStream(s, true);
    if (!o.stream) Corrupt(name, "out of memory");
    // The message prefers truncation, then the library's first error, then the caller's fallback
    // text.
    auto fail = [&](const char* fallback) {
        Corrupt(name, s.shortStream      ? std::string(kTruncatedPicture)
                      : !s.error.empty() ? s.error
                                         : std::string(fallback));
    };
    if (!opj_read_header(o.stream, o.codec, &o.image) || !o.image) fail("corrupt header");
    // The size is computed in 64 bits so that x0 > x1 gives a negative size for `CheckDimensions`
    // instead of wrapping.
    const int64_t width = static_cast<int64_t>(o.image->x1) - o.image->x0;
    const int64_t height = static_cast<int64_t>(o.image->y1) - o.image->y0;
    CheckDimensions(width, height, name);
    if (o.image->numcomps == 0) Corrupt(name, "no colour components");

    ImageParams params;
    params.format = codestream ? ImageFormat::J2k : ImageFormat::Jp2;
    uint64_t tiles = 0;
    if (opj_codestream_info_v2_t* info = opj_get_cstr_info(o.codec)) {
        // The tile count is widened before multiplying so a large tile grid cannot overflow 32
        // bits.
        tiles = uint64_t{info->tw} * info->th;
        // RLCP is stored as 1 and every other order as 0, matching the encoder, which writes RLCP
        // for 1 and LRCP otherwise.
        params.jp2Progression = info->m_default_tile_info.prg == OPJ_RLCP ? 1 : 0;
        const bool reversible = info->m_default_tile_info.tccp_info &&
                                info->m_default_tile_info.tccp_info[0].qmfbid == 1;
        // The reversible wavelet counts as lossless, with rate 1. Otherwise the rate is file bytes
        // over raw samples: a 1000x1000 three-component image in 300,000 bytes gives 0.1, which
        // the encoder turns back into ratio 10.
        const double raw = static_cast<double>(width) * height * info->nbcomps;
        params.jp2Rate = reversible ? 1.0 : std::clamp(bytes.size() / raw, 0.001, 1.0);
        opj_destroy_cstr_info(&info);
    }
    if (!opj_decode(o.codec, o.stream, o.image) || !opj_end_decompress(o.codec, o.stream)) {
        fail("corrupt file");
    }
    // A warning can mark the stream short even when decoding reported success.
    if (s.shortStream) Corrupt(name, kTruncatedPicture);
    // A code stream that ends, properly closed, before its last tile is as incomplete as a cut
    // one. (No progress messages at all: a library that does not report them; nothing known.)
    if (s.tilesDecoded > 0 && s.tilesDecoded < tiles) Corrupt(name, kTruncatedPicture);

    const unsigned comps = o.image->numcomps;
    for (unsigned c = 0; c < comps; ++c) {
        const opj_image_comp_t& comp = o.image->comps[c];
        // These checks keep the sampling lambdas from dividing by zero or indexing with `comp.w -
        // 1` when it would underflow. They also keep the precision shifts within range.
        if (!comp.data || comp.w == 0 || comp.h == 0 || comp.dx == 0 || comp.dy == 0 ||
            comp.prec < 1 || comp.prec > 31) {
            Corrupt(name, "bad colour component");
        }
    }
    // One component is grey and two is grey with alpha. Three is colour; four or more is colour
    // with alpha. Components past the fourth are not read.
    const bool grey = comps < 3;
    const bool alpha = comps == 2 || comps >= 4;
    const int w = static_cast<int>(width), h = static_cast<int>(height);
    Image image(w, h, grey ? PixelKind::Grey8 : PixelKind::Rgb8, alpha);
    const bool sycc = o.image->color_space == OPJ_CLRSPC_SYCC;
    auto sample = [&](unsigned c, int x, int y) {
        const opj_image_comp_t& comp = o.image->comps[c];
        // Subsampled components are spread over their pixels.
        const uint32_t cx = std::min<uint32_t>(static_cast<uint32_t>(x) / comp.dx, comp.w - 1);
        const uint32_t cy = std::min<uint32_t>(static_cast<uint32_t>(y) / comp.dy, comp.h - 1);
        return To8Bit(comp.data[static_cast<size_t>(cy) * comp.w + cx], comp);
    };
    const unsigned alphaComp = grey ? 1 : 3;
    unsigned maxPrecision = 0;
    for (unsigned c = 0; c < comps; ++c)
        maxPrecision = std::max(maxPrecision, o.image->comps[c].prec);
    if (o.image->icc_profile_buf && o.image->icc_profile_len > 0) {
        params.iccProfile.assign(reinterpret_cast<const char*>(o.image->icc_profile_buf),
                                 o.image->icc_profile_len);
    }
    // sYCC pictures always take the 8-bit path below, where the YCbCr conversion is done.
    if (maxPrecision > 8 && !sycc) {
        // More than 8 bits: kept at 16 bits, the 8-bit rows derived.
        image.AddSamples16();
        auto sample16 = [&](unsigned c, int x, int y) {
            const opj_image_comp_t& comp = o.image->comps[c];
            const uint32_t cx = std::min<uint32_t>(static_cast<uint32_t>(x) / comp.dx, comp.w - 1);
            const uint32_t cy = std::min<uint32_t>(static_cast<uint32_t>(y) / comp.dy, comp.h - 1);
            int64_t v = comp.data[static_cast<size_t>(cy) * comp.w + cx];
            if (comp.sgnd) v += int64_t{1} << (comp.prec - 1);
            const int64_t max = (int64_t{1} << comp.prec) - 1;
            // Rescales to the full 16-bit range with rounding: with prec 12, 4095 gives 65535 and
            // 0 gives 0; prec 16 keeps values unchanged.
            return static_cast<uint16_t>((std::clamp<int64_t>(v, 0, max) * 65535 + max / 2) / max);
        };
        const int colours = image.Channels();
        for (int y = 0; y < h; ++y) {
            uint16_t* dst = image.Row16(y);
            for (int x = 0; x < w; ++x) {
                for (int c = 0; c < colours; ++c) *dst++ = sample16(static_cast<unsigned>(c), x, y);
                if (alpha) image.AlphaRow16(y)[x] = sample16(alphaComp, x, y);
            }
        }
        image.Update8From16();
        params.bitsPerSample = 16;
        // The sample count includes alpha, e.g. 3 for grey with alpha... for RGB with alpha it is
        // 4.
        params.samplesPerPixel = image.Channels() + (alpha ? 1 : 0);
        image.Params() = std::move(params);
        return image;
    }
    for (int y = 0; y < h; ++y) {
        uint8_t* dst = image.Row(y);
        uint8_t* a = alpha ? image.AlphaRow(y) : nullptr;
        for (int x = 0; x < w; ++x) {
            if (grey) {
                dst[x] = static_cast<uint8_t>(sample(0, x, y));
            } else if (!sycc) {
                for (unsigned c = 0; c < 3; ++c)
                    dst[x * 3 + c] = static_cast<uint8_t>(sample(c, x, y));
            } else {
                // Chroma is centred on 128, so Y 128, Cb 128 and Cr 128 give the grey pixel 128,
                // 128, 128.
                const double Y = sample(0, x, y), cb = sample(1, x, y) - 128.0,
                             cr = sample(2, x, y) - 128.0;
                dst[x * 3] = static_cast<uint8_t>(std::clamp(Y + 1.402 * cr, 0.0, 255.0));
                dst[x * 3 + 1] =
                    static_cast<uint8_t>(std::clamp(Y - 0.344136 * cb - 0.714136 * cr, 0.0, 255.0));
                dst[x * 3 + 2] = static_cast<uint8_t>(std::clamp(Y + 1.772 * cb, 0.0, 255.0));
            }
            if (a) a[x] = static_cast<uint8_t>(sample(alphaComp, x, y));
        }
    }
    params.bitsPerSample = 8;
    params.samplesPerPixel = image.Channels() + (alpha ? 1 : 0);
    image.Params() = std::move(params);
    return image;
}

// With `bitsPerSample` 16, the colour samples are read from `Row16`, so the image must hold 16-bit
// samples. Alpha falls back to the 8-bit plane widened by `To16` when there is no 16-bit alpha.
// Any rate between 0 and 1 selects lossy coding.
std::string EncodeJpeg2000(const Image& image, bool codestream, const ImageParams& s,
                           const std::string& name) {
    const int w = image.Width(), h = image.Height();
    const bool grey = image.Kind() == PixelKind::Grey8;
    const bool alpha = image.HasAlpha();
    const unsigned comps = static_cast<unsigned>(image.Channels() + (alpha ? 1 : 0));
    const bool deep = s.bitsPerSample == 16;

    std::vector<opj_image_cmptparm_t> cparams(comps);
    for (opj_image_cmptparm_t& c : cparams) {
        // Fields not set below stay zero, including the offsets.
        std::memset(&c, 0, sizeof c);
        c.dx = c.dy = 1;
        c.w = static_cast<OPJ_UINT32>(w);
        c.h = static_cast<OPJ_UINT32>(h);
        c.prec = deep ? 16 : 8;
        c.sgnd = 0;
    }
    Jp2Objects o;
    o.image = opj_image_create(comps, cparams.data(), grey ? OPJ_CLRSPC_GRAY : OPJ_CLRSPC_SRGB);
    if (!o.image) WriteFailed(name, "out of memory");
    // The bounds are set explicitly so the image covers exactly w by h from the origin.
    o.image->x0 = o.image->y0 = 0;
    o.image->x1 = static_cast<OPJ_UINT32>(w);
    o.image->y1 = static_cast<OPJ_UINT32>(h);
    const int colour = image.Channels();
    for (int y = 0; deep && y < h; ++y) {
        const uint16_t* src = image.Row16(y);
        const size_t base = static_cast<size_t>(y) * w;
        for (int x = 0; x < w; ++x) {
            for (int c = 0; c < colour; ++c) o.image->comps[c].data[base + x] = src[x * colour + c];
            if (alpha) {
                o.image->comps[colour].data[base + x] =
                    image.HasAlpha16() ? image.AlphaRow16(y)[x] : To16(image.AlphaRow(y)[x]);
            }
        }
    }
    for (int y = 0; !deep && y < h; ++y) {
        const uint8_t* src = image.Row(y);
        const size_t base = static_cast<size_t>(y) * w;
        for (int x = 0; x < w; ++x) {
            for (int c = 0; c < colour; ++c) o.image->comps[c].data[base + x] = src[x * colour + c];
        }
        if (alpha) {
            const uint8_t* a = image.AlphaRow(y);
            for (int x = 0; x < w; ++x) o.image->comps[colour].data[base + x] = a[x];
        }
    }
    // Marks the last component as alpha so the file declares it as such, not as a fourth colour.
    if (alpha) o.image->comps[colour].alpha = 1;
    // No ICC profile is written: OpenJPEG's encoder cannot store one (it asserts).

    opj_cparameters_t p;
    opj_set_default_encoder_parameters(&p);
    // One quality layer with rate allocation: rate 0.1 sets ratio 10, while ratio 0 keeps every
    // bit.
    p.tcp_numlayers = 1;
    p.cp_disto_alloc = 1;
    // The rate is the fraction of the raw size to keep: 1 (or more) is lossless.
    if (s.jp2Rate > 0 && s.jp2Rate < 1) {
        p.irreversible = 1;
        p.tcp_rates[0] = static_cast<float>(1.0 / s.jp2Rate);
    } else {
        p.irreversible = 0;
        p.tcp_rates[0] = 0;
    }
    p.prog_order = s.jp2Progression == 1 ? OPJ_RLCP : OPJ_LRCP;
    int resolutions = 1;
    while (resolutions < 6 && (std::min(w, h) >> resolutions) >= 1) ++resolutions;
    p.numresolution = resolutions;
    // The colour transform applies only to RGB; grey has a single component.
    p.tcp_mct = grey ? 0 : 1;

    std::string out;
    Jp2Stream st;
    st.output = &out;
    o.codec = opj_create_compress(codestream ? OPJ_CODEC_J2K : OPJ_CODEC_JP2);
    if (!o.codec) WriteFailed(name, "encoder error");
    SetHandlers(o.codec, st);
    auto fail = [&]() { WriteFailed(name, st.error.empty() ? "encoder error" : st.error); };
    // Handlers are already attached, so a setup failure reports the library's own message.
    if (!opj_setup_encoder(o.codec, &p, o.image)) fail();
    o.stream = MakeStream(st, false);
    if (!o.stream) WriteFailed(name, "out of memory");
    if (!opj_start_compress(o.codec, o.image, o.stream) || !opj_encode(o.codec, o.stream) ||
        !opj_end_compress(o.codec, o.stream)) {
        fail();
    }
    // Destroying the stream flushes what it still buffers.
    opj_stream_destroy(o.stream);
    // Clearing the pointer keeps `Jp2Objects` from destroying the stream a second time. `out` is
    // complete only after the flush above.
    o.stream = nullptr;
    return out;
}

}  // namespace tavrik::codec
