#include "imaging/PngChunks.h"

#include <libdeflate.h>
#include <zlib.h>

namespace tavrik::codec::png {

namespace {

// The chunks that describe the colours of the picture: before PLTE and IDAT.
bool IsColourChunk(std::string_view type) {
    return type == "gAMA" || type == "cHRM" || type == "sRGB" || type == "cICP";
}

// The iCCP chunk's data for a profile: a name, a zero, the compression method and the
// deflated profile.
std::string IccChunkData(const std::string& profile) {
    uLongf size = compressBound(static_cast<uLong>(profile.size()));
    std::string packed(size, '\0');
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &size,
                  reinterpret_cast<const Bytef*>(profile.data()),
                  static_cast<uLong>(profile.size()), 9) != Z_OK) {
        return {};
    }
    packed.resize(size);
    return std::string("ICC profile\0\0", 13) + packed;
}

}  // namespace

uint32_t BigEndian32(const char* p) {
    auto u = reinterpret_cast<const uint8_t*>(p);
    return (static_cast<uint32_t>(u[0]) << 24) | (u[1] << 16) | (u[2] << 8) | u[3];
}

void PutBigEndian32(std::string& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>(v >> shift));
}

void PutChunk(std::string& out, const char* type, std::string_view data) {
    PutBigEndian32(out, static_cast<uint32_t>(data.size()));
    const size_t start = out.size();
    out.append(type, 4);
    out += data;
    PutBigEndian32(out, libdeflate_crc32(0, out.data() + start, 4 + data.size()));
}

// Ancillary chunks a rewrite keeps: the colour chunks, and every chunk marked safe to copy
// (text, EXIF, private chunks). Chunks that describe how the pixels are stored (tRNS, bKGD,
// sBIT, hIST, sPLT) or that the writer makes itself (iCCP, pHYs) are left out, and tIME is
// stale after a change.
std::vector<PngChunk> KeptChunks(std::string_view bytes) {
    std::vector<PngChunk> kept;
    bool afterImage = false;
    for (size_t pos = 8; pos + 12 <= bytes.size();) {
        const uint32_t length = BigEndian32(bytes.data() + pos);
        if (length > bytes.size() - pos - 12) break;
        const std::string_view type = bytes.substr(pos + 4, 4);
        const bool ancillary = (type[0] & 0x20) != 0;
        const bool safeToCopy = (type[3] & 0x20) != 0;
        if (type == "IDAT") afterImage = true;
        if (ancillary && type != "pHYs" && (safeToCopy || IsColourChunk(type))) {
            kept.push_back(
                {std::string(type), std::string(bytes.substr(pos + 8, length)), afterImage});
        }
        if (type == "IEND") break;
        pos += 12 + static_cast<size_t>(length);
    }
    return kept;
}

ExtraChunks ExtraChunksFor(const ImageParams& s) {
    ExtraChunks extra;
    // An sRGB chunk says the opposite of a profile; the profile wins.
    if (!s.iccProfile.empty()) {
        const std::string data = IccChunkData(s.iccProfile);
        if (!data.empty()) PutChunk(extra.colour, "iCCP", data);
    }
    for (const PngChunk& chunk : s.pngChunks) {
        if (chunk.type.size() != 4) continue;
        if (chunk.type == "sRGB" && !s.iccProfile.empty()) continue;
        PutChunk(IsColourChunk(chunk.type) ? extra.colour
                 : chunk.afterImage        ? extra.afterImage
                                           : extra.beforeImage,
                 chunk.type.c_str(), chunk.data);
    }
    return extra;
}

std::string WithKeptChunks(std::string png, const ImageParams& s) {
    if (s.pngChunks.empty() && s.iccProfile.empty()) return png;
    const ExtraChunks extra = ExtraChunksFor(s);
    constexpr size_t kAfterHeader = 8 + 12 + 13;  // signature and IHDR
    size_t firstImage = kAfterHeader;
    while (firstImage + 12 <= png.size() && png.compare(firstImage + 4, 4, "IDAT") != 0) {
        firstImage += 12 + BigEndian32(png.data() + firstImage);
    }
    const size_t end = png.size() - 12;  // the writer's IEND closes the file
    if (firstImage >= end || png.compare(end + 4, 4, "IEND") != 0) return png;
    png.insert(end, extra.afterImage);
    png.insert(firstImage, extra.beforeImage);
    png.insert(kAfterHeader, extra.colour);
    return png;
}

}  // namespace tavrik::codec::png
