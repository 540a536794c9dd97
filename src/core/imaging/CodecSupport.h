#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "imaging/Codecs.h"
#include "imaging/Image.h"

// Shared pieces of the codecs: bounds-checked reading, error reporting and the per-format entry
// points that Codecs.cpp dispatches to. Not part of the library's public face.
namespace tavrik::codec {

// Throws the TavrikError "Cannot read image %s: %s" (file name, reason).
[[noreturn]] void Corrupt(const std::string& name, std::string_view reason);

// The reason given for JPEG and JPEG 2000 data that stops early: such files are refused rather
// than shown with their missing rows made up.
inline constexpr const char* kTruncatedPicture =
    "truncated file: the compressed data ends before the picture does, and partial pictures "
    "are not read";

// Throws the TavrikError "Cannot write image %s: %s" (file name, reason).
[[noreturn]] void WriteFailed(const std::string& name, std::string_view reason);


// Checks a header's size against the limits every loader shares; throws Corrupt when outside.
void CheckDimensions(int64_t width, int64_t height, const std::string& name);

// Reads little- and big-endian numbers from a byte buffer with every access bounds-checked;
// running past the end throws Corrupt("truncated file").
class ByteReader {
public:
    ByteReader(std::string_view bytes, const std::string& name) : bytes_(bytes), name_(name) {}

    size_t Size() const { return bytes_.size(); }
    size_t Position() const { return pos_; }
    size_t Remaining() const { return bytes_.size() - pos_; }
    void Seek(size_t pos) {
        if (pos > bytes_.size()) Truncated();
        pos_ = pos;
    }
    void Skip(size_t n) {
        if (n > Remaining()) Truncated();
        pos_ += n;
    }
    const uint8_t* Take(size_t n) {
        if (n > Remaining()) Truncated();
        const uint8_t* p = reinterpret_cast<const uint8_t*>(bytes_.data()) + pos_;
        pos_ += n;
        return p;
    }
    uint8_t U8() { return *Take(1); }
    uint8_t Peek() const {
        if (pos_ >= bytes_.size()) Truncated();
        return static_cast<uint8_t>(bytes_[pos_]);
    }
    uint16_t U16le() {
        const uint8_t* p = Take(2);
        return static_cast<uint16_t>(p[0] | (p[1] << 8));
    }
    uint16_t U16be() {
        const uint8_t* p = Take(2);
        return static_cast<uint16_t>((p[0] << 8) | p[1]);
    }
    uint32_t U32le() {
        const uint8_t* p = Take(4);
        return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
    }
    uint32_t U32be() {
        const uint8_t* p = Take(4);
        return (static_cast<uint32_t>(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
    }
    [[noreturn]] void Truncated() const { Corrupt(name_, "truncated file"); }
    const std::string& Name() const { return name_; }

private:
    std::string_view bytes_;
    const std::string& name_;
    size_t pos_ = 0;
};

// Appends little- and big-endian numbers to an output buffer.
inline void PutU8(std::string& out, unsigned v) {
    out.push_back(static_cast<char>(v & 0xFF));
}
inline void PutU16le(std::string& out, unsigned v) {
    PutU8(out, v);
    PutU8(out, v >> 8);
}
inline void PutU32le(std::string& out, uint32_t v) {
    PutU16le(out, v & 0xFFFF);
    PutU16le(out, v >> 16);
}

// The writer settings of one save: the image's parameters with the caller's settings on top.
ImageParams ResolveSettings(const Image& image, const SaveParams& params);

// EncodeImage with the name used in error messages.
std::string EncodeImageNamed(const Image& image, ImageFormat format, const SaveParams& params,
                             const std::string& name);

// True when every pixel of a grey image is 0 or 255.
bool IsTwoLevel(const Image& image);

// A palette of at most 256 colours and one index a pixel, for the palette writers.
struct IndexedImage {
    std::vector<uint32_t> palette;  // 0xRRGGBB
    std::vector<uint8_t> indices;   // width * height
    int transparentIndex = -1;
};

// Exact palette when the image holds at most `maxColours` colours, else a median-cut palette
// with Floyd-Steinberg dithering (or, with `exactOnly`, an empty palette). With
// `transparentColour` (>= 0) one slot is kept for it: the pixels of exactly that colour, and
// those with alpha below 128, take it.
IndexedImage Quantise(const Image& image, int maxColours, int64_t transparentColour = -1,
                      bool exactOnly = false);

// Format entry points: decode a whole file held in memory; encode with resolved settings.
Image DecodeJpeg(std::string_view bytes, const std::string& name, const LoadOptions& options);
std::string EncodeJpeg(const Image& image, const ImageParams& settings, const std::string& name);
Image DecodePng(std::string_view bytes, const std::string& name);
std::string EncodePng(const Image& image, const ImageParams& settings, const std::string& name);
Image DecodeGif(std::string_view bytes, const std::string& name);
std::string EncodeGif(const Image& image, const ImageParams& settings, const std::string& name);
Image DecodeBmp(std::string_view bytes, const std::string& name);
std::string EncodeBmp(const Image& image, const ImageParams& settings, const std::string& name);
Image DecodeTiff(std::string_view bytes, const std::string& name);
std::string EncodeTiff(const Image& image, const ImageParams& settings, const std::string& name);
Image DecodeTga(std::string_view bytes, const std::string& name);
std::string EncodeTga(const Image& image, const ImageParams& settings, const std::string& name);
Image DecodePcx(std::string_view bytes, const std::string& name);
std::string EncodePcx(const Image& image, const ImageParams& settings, const std::string& name);
Image DecodePnm(std::string_view bytes, const std::string& name);
// `format` is Pxm (depth and channels as loaded), Ppm, Pgm or Pbm.
std::string EncodePnm(const Image& image, ImageFormat format, const ImageParams& settings,
                      const std::string& name);
Image DecodeJpeg2000(std::string_view bytes, const std::string& name);
// `codestream` true writes a bare J2K code stream, false the JP2 file format.
std::string EncodeJpeg2000(const Image& image, bool codestream, const ImageParams& settings,
                           const std::string& name);

}  // namespace tavrik::codec
