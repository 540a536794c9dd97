#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "imaging/Image.h"

namespace tavrik {

// What a load may leave out to be faster.
struct LoadOptions {
    // A JPEG may be decoded with DCT scaling (1/2, 1/4, 1/8) to the smallest size that is still
    // at least this wide and this high; 0 means full size. Other formats ignore it.
    int minWidth = 0;
    int minHeight = 0;
    // Keep the JPEG APPn and COM markers in the parameters (EXIF, ICC, XMP).
    bool keepMarkers = true;
};

// Writer settings for one save. Every setting left unset is taken from the image's parameters
// (as the load left them), so a file written back keeps its format parameters; settings that do
// not apply to the chosen writer are ignored.
struct SaveParams {
    // The writer; Unknown chooses it by the path's extension (FormatFromExtension).
    ImageFormat format = ImageFormat::Unknown;

    std::optional<bool> progressive;           // JPEG
    std::optional<int> smoothing;              // JPEG 0..100
    std::optional<int> quality;                // JPEG 1..100
    std::optional<bool> transparent;           // GIF
    std::optional<uint32_t> transparentColor;  // GIF, 0xRRGGBB
    std::optional<bool> interlaced;            // GIF, PNG
    std::optional<PngFilter> pngFilter;        // PNG
    std::optional<int> deflateLevel;           // PNG 0..9
    std::optional<bool> rle;                   // PCX, TGA
    std::optional<double> rate;                // JPEG 2000, (0, 1]; 1 = no compression
    std::optional<int> progression;            // JPEG 2000: 0 LRCP, 1 RLCP
    std::optional<int> tiffCompression;        // TIFF compression tag value
    std::optional<bool> os2Bitmap;             // BMP with the OS/2 header
};

// The format a file's first bytes announce; Unknown when none of the thirteen matches. The
// any-map family reports Pxm.
ImageFormat SniffImageFormat(const std::string& path);

// The format's description for an image's details: its list text ("JPEG Bitmap (JPG)", or
// "OS/2 Bitmap (BMP)") followed by the file's main settings (", quality 90, progressive");
// empty when the format is unknown.
std::string DescribeImageFormat(const ImageParams& params);

// Loads an image, recognising the format from its first bytes (the extension is not trusted).
// Throws TavrikError naming the file: "Cannot open file %s" when it cannot be read, and a
// message with the reason when it is not an image of a known format, is truncated or corrupt.
// A GIF gives its first frame.
Image LoadImage(const std::string& path, const LoadOptions& options = {});

// Writes an image with the writer chosen by `params.format` or else the path's extension,
// through a temporary file so the target is never left half-written; an existing file is
// replaced. Throws TavrikError naming the file on failure (unknown extension, empty image,
// write error), leaving any existing file untouched.
void SaveImage(const Image& image, const std::string& path, const SaveParams& params = {});

// The bytes SaveImage writes to `path`, encoded in memory; throws as SaveImage does before it
// writes.
std::string EncodeImageFile(const Image& image, const std::string& path,
                            const SaveParams& params = {});

// Throws TavrikError when the loaded file holds several pictures (an animation, a multi-page
// document): only its first picture was loaded, so writing it back over the file, or deleting
// the file after converting it, would lose the others.
void RequireSinglePicture(const Image& image, const std::string& path);

// Encodes to memory, as SaveImage does to a file (`format` must not be Unknown).
std::string EncodeImage(const Image& image, ImageFormat format, const SaveParams& params = {});

// Decodes from memory, as LoadImage does from a file; `name` is used in error messages.
Image DecodeImage(const std::string& bytes, const std::string& name,
                  const LoadOptions& options = {});

}  // namespace tavrik
