#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tavrik {

// How large a picture may be opened: its area, and the memory its decoding and one operation
// on it take (shared by every worker of a run).
struct PictureLimits {
    uint64_t maxPixels = 0;     // width x height
    uint64_t memoryBudget = 0;  // bytes
};

// 128 megapixels, and a third of the machine's physical memory.
PictureLimits DefaultPictureLimits();

// The limits every load checks from now on (zero fields take the default).
void SetPictureLimits(const PictureLimits& limits);

// The limits in force: the defaults until SetPictureLimits is called.
PictureLimits CurrentPictureLimits();

// "2G", "512M", "64K", "1.5G" or a plain number of bytes (binary units, "B"/"iB" allowed);
// nothing when the text is not such a size or is zero.
std::optional<uint64_t> ParseByteSize(std::string_view text);

// A pixel count: "200000000", "200M" or "0.5G" (decimal units: M is a million pixels);
// nothing when the text is not such a count or is zero.
std::optional<uint64_t> ParsePixelCount(std::string_view text);

// What opening one picture holds in memory, from the sizes its header gives.
struct PictureFootprint {
    int64_t width = 0;
    int64_t height = 0;
    // Bytes a pixel takes in a decoded picture: 8-bit colour and alpha unless the header says
    // less; 16-bit samples are kept beside the 8-bit ones.
    int bytesPerPixel = 4;

    uint64_t Pixels() const { return static_cast<uint64_t>(width) * static_cast<uint64_t>(height); }
    // The decoded picture, the copy an operation makes of it, and the codec's own buffers (row
    // conversions, the encoded result) counted as a third.
    uint64_t WorkingSet() const { return Pixels() * static_cast<uint64_t>(bytesPerPixel) * 3; }
};

// The footprint the header of an encoded picture announces; width and height 0 when the
// header cannot be read (the decoder then checks what it finds).
PictureFootprint FootprintOf(std::string_view bytes);

// Throws the refusal naming `path` when the picture crosses the area limit or its working set
// exceeds the memory budget; does nothing for an empty footprint.
void RequirePictureFits(const PictureFootprint& footprint, const std::string& path);

// RequirePictureFits, then takes the picture's working set from the budget the workers of a
// run share, waiting while other pictures hold the room it needs. The room is given back when
// the worker's current piece of work ends (see WorkScope).
void ClaimPictureRoom(const PictureFootprint& footprint, const std::string& path);

// FootprintOf and ClaimPictureRoom in one step, for a picture about to be decoded.
void ClaimPictureRoom(std::string_view bytes, const std::string& path);

}  // namespace tavrik
