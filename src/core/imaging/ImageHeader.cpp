#include "imaging/ImageHeader.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <utility>

namespace tavrik {

namespace {

// Random access to the start of a file with one read for the common case: most headers lie
// in the first 4 KB; anything further (a TIFF directory, a JPEG frame behind a large EXIF
// block) is fetched with pread. Or the same over a file already held in memory.
class HeaderFile {
public:
    explicit HeaderFile(const std::string& path) {
        fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd_ < 0) return;
        const ssize_t n = ::pread(fd_, buffer_, sizeof buffer_, 0);
        headSize_ = n > 0 ? static_cast<size_t>(n) : 0;
    }
    explicit HeaderFile(std::string_view bytes)
        : head_(reinterpret_cast<const uint8_t*>(bytes.data())),
          headSize_(bytes.size()),
          inMemory_(true) {}
    ~HeaderFile() {
        if (fd_ >= 0) ::close(fd_);
    }
    HeaderFile(const HeaderFile&) = delete;
    HeaderFile& operator=(const HeaderFile&) = delete;

    bool Ok() const { return (inMemory_ || fd_ >= 0) && headSize_ > 0; }
    size_t HeadSize() const { return headSize_; }
    const uint8_t* Head() const { return head_; }
    // Whether the whole file is at hand (reads past the head cost nothing).
    bool InMemory() const { return inMemory_; }

    // Reads `n` bytes at `offset`; false when the file is shorter.
    bool Read(uint64_t offset, void* out, size_t n) {
        if (offset <= headSize_ && n <= headSize_ - offset) {
            std::memcpy(out, head_ + offset, n);
            return true;
        }
        if (inMemory_) return false;
        return ::pread(fd_, out, n, static_cast<off_t>(offset)) == static_cast<ssize_t>(n);
    }

private:
    int fd_ = -1;
    uint8_t buffer_[4096];
    const uint8_t* head_ = buffer_;
    size_t headSize_ = 0;
    bool inMemory_ = false;
};

// A header's picture size, and the bytes a pixel takes once decoded (see PictureFootprint).
struct Size {
    int width = 0;
    int height = 0;
    int bytesPerPixel = 4;
};
constexpr Size kNone{0, 0};

// Bytes a decoded pixel takes: the 8-bit grey or RGB plane, the alpha plane, and for deeper
// samples the 16-bit copy of both beside them.
int BytesPerPixel(int channels, int bitsPerSample) {
    if (channels < 1 || channels > 4) return 4;
    const bool alpha = channels == 2 || channels == 4;
    return (channels <= 2 ? 1 : 3) + (alpha ? 1 : 0) + (bitsPerSample > 8 ? 2 * channels : 0);
}

Size WithLayout(Size size, int channels, int bitsPerSample) {
    if (size.width > 0) size.bytesPerPixel = BytesPerPixel(channels, bitsPerSample);
    return size;
}

inline uint32_t Be16(const uint8_t* p) {
    return (p[0] << 8) | p[1];
}
inline uint32_t Be32(const uint8_t* p) {
    return (static_cast<uint32_t>(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
}
inline uint32_t Le16(const uint8_t* p) {
    return p[0] | (p[1] << 8);
}
inline uint32_t Le32(const uint8_t* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

Size Checked(int64_t w, int64_t h) {
    if (w <= 0 || h <= 0 || w > 0x7FFFFFFF || h > 0x7FFFFFFF) return kNone;
    return {static_cast<int>(w), static_cast<int>(h)};
}

Size JpegSize(HeaderFile& f) {
    uint64_t pos = 2;
    uint8_t seg[9];
    for (int guard = 0; guard < 1000; ++guard) {
        if (!f.Read(pos, seg, 4)) return kNone;
        if (seg[0] != 0xFF) return kNone;
        const uint8_t marker = seg[1];
        if (marker == 0xFF) {
            ++pos;  // fill byte
            continue;
        }
        if (marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) {
            pos += 2;
            continue;
        }
        if (marker == 0xD9 || marker == 0xDA) return kNone;  // no frame before the scan
        const uint32_t length = Be16(seg + 2);
        if (length < 2) return kNone;
        const bool frame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            if (!f.Read(pos + 4, seg, 6)) return kNone;
            return WithLayout(Checked(Be16(seg + 3), Be16(seg + 1)), seg[5] == 1 ? 1 : 3, 8);
        }
        pos += 2 + length;
    }
    return kNone;
}

Size PngSize(HeaderFile& f) {
    const uint8_t* h = f.Head();
    if (f.HeadSize() < 26 || std::memcmp(h + 12, "IHDR", 4) != 0) return kNone;
    // Colour types 0 grey, 2 RGB, 3 palette (shown as RGB with alpha), 4 grey and alpha, 6 RGBA.
    const int channels[7] = {1, 0, 3, 4, 2, 0, 4};
    const int type = h[25];
    return WithLayout(Checked(Be32(h + 16), Be32(h + 20)), type <= 6 ? channels[type] : 4, h[24]);
}

Size GifSize(HeaderFile& f) {
    if (f.HeadSize() < 10) return kNone;
    return Checked(Le16(f.Head() + 6), Le16(f.Head() + 8));
}

Size BmpSize(HeaderFile& f) {
    const uint8_t* h = f.Head();
    if (f.HeadSize() < 26) return kNone;
    const uint32_t header = Le32(h + 14);
    if (header == 12) return Checked(Le16(h + 18), Le16(h + 20));
    if (header < 16 || header > 124) return kNone;
    const int64_t height = static_cast<int32_t>(Le32(h + 22));
    return Checked(static_cast<int32_t>(Le32(h + 18)), height < 0 ? -height : height);
}

// Classic TIFF and BigTIFF. A picture whose Orientation (5 to 8) turns it a quarter is as wide
// as it is stored high, as the decoder gives it.
Size TiffSize(HeaderFile& f) {
    const uint8_t* h = f.Head();
    if (f.HeadSize() < 16) return kNone;
    const bool little = h[0] == 'I';
    const bool big = (little ? Le16(h + 2) : Be16(h + 2)) == 43;
    auto u16 = [little](const uint8_t* p) { return little ? Le16(p) : Be16(p); };
    auto u32 = [little](const uint8_t* p) { return little ? Le32(p) : Be32(p); };
    auto u64 = [&](const uint8_t* p) {
        return little ? (uint64_t{u32(p + 4)} << 32) | u32(p)
                      : (uint64_t{u32(p)} << 32) | u32(p + 4);
    };
    const uint64_t ifd = big ? u64(h + 8) : u32(h + 4);
    const size_t countSize = big ? 8 : 2, entrySize = big ? 20 : 12, valueAt = big ? 12 : 8;
    uint8_t count[8];
    if (!f.Read(ifd, count, countSize)) return kNone;
    const uint64_t entries = big ? u64(count) : u16(count);
    if (entries == 0 || entries > 4096) return kNone;
    int64_t width = 0, height = 0;
    uint32_t orientation = 1, bits = 8, samples = 0;
    uint8_t entry[20];
    for (uint64_t i = 0; i < entries; ++i) {
        if (!f.Read(ifd + countSize + entrySize * i, entry, entrySize)) return kNone;
        const uint32_t tag = u16(entry), type = u16(entry + 2);
        const uint8_t* v = entry + valueAt;
        const uint64_t value = type == 3 ? u16(v) : type == 4 ? u32(v) : type == 16 ? u64(v) : 0;
        if (tag == 256) width = static_cast<int64_t>(std::min<uint64_t>(value, INT32_MAX));
        if (tag == 257) height = static_cast<int64_t>(std::min<uint64_t>(value, INT32_MAX));
        if (tag == 258 && type == 3) {
            // One value a sample: inline while they fit, else at the offset the entry holds.
            const uint64_t valueCount = big ? u64(entry + 4) : u32(entry + 4);
            uint8_t first[2];
            const uint64_t offset = big ? u64(v) : u32(v);
            if (valueCount * 2 <= (big ? 8u : 4u)) {
                bits = u16(v);
            } else if (f.InMemory() && f.Read(offset, first, 2)) {
                // Only a load asks for the layout; a size alone need not read further.
                bits = u16(first);
            }
        }
        if (tag == 274) orientation = static_cast<uint32_t>(value);
        if (tag == 277) samples = static_cast<uint32_t>(std::min<uint64_t>(value, 64));
        if (tag > 277 && width != 0 && height != 0) break;  // entries are sorted by tag
    }
    if (orientation >= 5 && orientation <= 8) std::swap(width, height);
    const Size size = Checked(width, height);
    return samples >= 1 && samples <= 4 ? WithLayout(size, static_cast<int>(samples), bits) : size;
}

Size TgaSize(HeaderFile& f) {
    const uint8_t* h = f.Head();
    if (f.HeadSize() < 18) return kNone;
    const unsigned type = h[2];
    if (h[1] > 1 ||
        !(type == 1 || type == 2 || type == 3 || type == 9 || type == 10 || type == 11)) {
        return kNone;
    }
    return Checked(Le16(h + 12), Le16(h + 14));
}

Size PcxSize(HeaderFile& f) {
    const uint8_t* h = f.Head();
    if (f.HeadSize() < 128) return kNone;
    const int64_t xmin = Le16(h + 4), ymin = Le16(h + 6), xmax = Le16(h + 8), ymax = Le16(h + 10);
    return Checked(xmax - xmin + 1, ymax - ymin + 1);
}

Size PnmSize(HeaderFile& f) {
    const uint8_t* h = f.Head();
    const size_t n = f.HeadSize();
    size_t pos = 2;
    int64_t values[2] = {0, 0};
    for (int64_t& v : values) {
        // Skip white space and comments, then read digits.
        while (pos < n) {
            if (h[pos] == '#') {
                while (pos < n && h[pos] != '\n' && h[pos] != '\r') ++pos;
            } else if (h[pos] == ' ' || h[pos] == '\t' || h[pos] == '\r' || h[pos] == '\n' ||
                       h[pos] == '\v' || h[pos] == '\f') {
                ++pos;
            } else {
                break;
            }
        }
        if (pos >= n || h[pos] < '0' || h[pos] > '9') return kNone;
        while (pos < n && h[pos] >= '0' && h[pos] <= '9') {
            v = v * 10 + (h[pos++] - '0');
            if (v > 0x7FFFFFFF) return kNone;
        }
    }
    return Checked(values[0], values[1]);
}

// The SIZ segment of a code stream starting at `offset`.
Size CodestreamSize(HeaderFile& f, uint64_t offset) {
    uint8_t siz[4 + 2 + 2 + 16];
    if (!f.Read(offset, siz, sizeof siz)) return kNone;
    if (Be16(siz) != 0xFF4F || Be16(siz + 2) != 0xFF51) return kNone;
    const int64_t xsiz = Be32(siz + 8), ysiz = Be32(siz + 12);
    const int64_t x0 = Be32(siz + 16), y0 = Be32(siz + 20);
    return Checked(xsiz - x0, ysiz - y0);
}

Size Jp2Size(HeaderFile& f) {
    // Walk the top-level boxes to the header box and its image header (height, then width).
    uint64_t pos = 0;
    uint8_t box[16];
    for (int guard = 0; guard < 64; ++guard) {
        if (!f.Read(pos, box, 8)) return kNone;
        uint64_t length = Be32(box);
        const uint32_t type = Be32(box + 4);
        uint64_t headerLength = 8;
        if (length == 1) {
            if (!f.Read(pos + 8, box + 8, 8)) return kNone;
            length = (uint64_t{Be32(box + 8)} << 32) | Be32(box + 12);
            headerLength = 16;
        }
        if (type == 0x6A703268) {  // "jp2h": the first box inside is "ihdr"
            uint8_t ihdr[16];
            if (!f.Read(pos + headerLength, ihdr, 16) || Be32(ihdr + 4) != 0x69686472) return kNone;
            return Checked(Be32(ihdr + 12), Be32(ihdr + 8));
        }
        if (type == 0x6A703263) return CodestreamSize(f, pos + headerLength);  // "jp2c"
        if (length == 0 || length < headerLength) return kNone;
        pos += length;
    }
    return kNone;
}

Size ReadSize(HeaderFile& f) {
    if (!f.Ok()) return kNone;
    const uint8_t* h = f.Head();
    const size_t n = f.HeadSize();
    if (n >= 3 && h[0] == 0xFF && h[1] == 0xD8 && h[2] == 0xFF) return JpegSize(f);
    if (n >= 8 && std::memcmp(h, "\x89PNG\r\n\x1A\n", 8) == 0) return PngSize(f);
    if (n >= 6 && (std::memcmp(h, "GIF87a", 6) == 0 || std::memcmp(h, "GIF89a", 6) == 0)) {
        return GifSize(f);
    }
    if (n >= 2 && h[0] == 'B' && h[1] == 'M') return BmpSize(f);
    if (n >= 4 && (std::memcmp(h, "II*\0", 4) == 0 || std::memcmp(h, "MM\0*", 4) == 0 ||
                   std::memcmp(h, "II+\0", 4) == 0 || std::memcmp(h, "MM\0+", 4) == 0)) {
        return TiffSize(f);
    }
    if (n >= 12 && std::memcmp(h, "\0\0\0\x0CjP  \r\n\x87\n", 12) == 0) return Jp2Size(f);
    if (n >= 4 && h[0] == 0xFF && h[1] == 0x4F && h[2] == 0xFF && h[3] == 0x51) {
        return CodestreamSize(f, 0);
    }
    if (n >= 3 && h[0] == 'P' && h[1] >= '1' && h[1] <= '6') return PnmSize(f);
    if (n >= 128 && h[0] == 0x0A && h[1] <= 5 && h[2] <= 1 &&
        (h[3] == 1 || h[3] == 2 || h[3] == 4 || h[3] == 8)) {
        return PcxSize(f);
    }
    return TgaSize(f);
}

}  // namespace

ImageSize ReadImageSize(const std::string& path) {
    HeaderFile f(path);
    const Size size = ReadSize(f);
    return {size.width, size.height};
}

int ReadImageWidth(const std::string& path) {
    return ReadImageSize(path).width;
}

int ReadImageHeight(const std::string& path) {
    return ReadImageSize(path).height;
}

ImageLayout ReadImageLayout(std::string_view bytes) {
    HeaderFile f(bytes);
    const Size size = ReadSize(f);
    return {size.width, size.height, size.bytesPerPixel};
}

}  // namespace tavrik
