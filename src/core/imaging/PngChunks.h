#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "imaging/Image.h"

// The chunk layer of PNG files: writing a chunk, and the ancillary chunks a rewrite carries
// over from the file it was loaded from.
namespace tavrik::codec::png {

uint32_t BigEndian32(const char* p);
void PutBigEndian32(std::string& out, uint32_t v);

// Appends a chunk: length, type, data and the CRC of type and data.
void PutChunk(std::string& out, const char* type, std::string_view data);

// The ancillary chunks of a loaded file that a rewrite keeps, in file order.
std::vector<PngChunk> KeptChunks(std::string_view bytes);

// The chunks a writer adds to its own, already framed, by where they go: the colour chunks
// (with the ICC profile) right after IHDR, the others before the first IDAT or before IEND,
// as they were read.
struct ExtraChunks {
    std::string colour, beforeImage, afterImage;
};
ExtraChunks ExtraChunksFor(const ImageParams& settings);

// Adds the extra chunks to a PNG that libpng wrote.
std::string WithKeptChunks(std::string png, const ImageParams& settings);

}  // namespace tavrik::codec::png
