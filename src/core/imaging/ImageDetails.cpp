/*
 * Builds the two texts of the image details from the file's size and its decoded `ImageParams`.
 * `FileSizeText` picks bytes, kilobytes or megabytes by size. `ImageTypeDescription` looks up the
 * format's list name and adds a second line. That line starts with the pixel depth and colour type
 * from `PixelText`, followed by any storage details `StorageTexts` gathers for the format. The
 * helpers in the anonymous namespace only turn parameters into words; they keep no state.
 */
#include "imaging/ImageDetails.h"

#include <vector>

namespace tavrik {

namespace {

// What the pixels are: depth and colour type.
std::string PixelText(const ImageParams& params) {
    // The bit depth is tested first, so a 1-bit indexed picture reads as black and white. Any
    // sample count other than 1, 2 or 4, including 0, falls to "24-bit colour".
    if (params.bitsPerSample == 1) return "1-bit black and white";
    if (params.indexed) return "8-bit indexed colour";
    switch (params.samplesPerPixel) {
        case 1:
            return "8-bit grey";
        case 2:
            return "8-bit grey with alpha";
        case 4:
            return "32-bit colour with alpha";
        default:
            return "24-bit colour";
    }
}

// TIFF compression tag values by name; the number itself for the rare others.
std::string TiffCompressionText(int compression) {
    switch (compression) {
        case 1:
            return "uncompressed";
        case 2:
            return "CCITT RLE";
        case 3:
            return "CCITT Group 3";
        case 4:
            return "CCITT Group 4";
        case 5:
            return "LZW";
        case 6:
        case 7:
            return "JPEG";
        case 8:
        // Both tag values give the same name.
        case 32946:
            return "Deflate";
        case 32773:
            return "PackBits";
        default:
            // A value with no case is shown as its number, e.g. 9 gives "compression 9".
            return "compression " + std::to_string(compression);
    }
}

// TurboJPEG's chroma subsampling codes (TJSAMP_*) as the usual ratio.
const char* SubsamplingText(int subsampling) {
    static const char* const kNames[] = {"4:4:4", "4:2:2", "4:2:0", "grey", "4:4:0", "4:1:1"};
    // A negative or out-of-range code gives null, so `StorageTexts` adds nothing for it.
    return subsampling >= 0 && subsampling < 6 ? kNames[subsampling] : nullptr;
}

// The format's own storage details.
std::vector<std::string> StorageTexts(const ImageParams& params) {
    std::vector<std::string> texts;
    switch (params.format) {
        case ImageFormat::Jpg:
            // A quality of 0 or below is taken as unknown and left out.
            if (params.jpegQuality > 0)
                texts.push_back("quality " + std::to_string(params.jpegQuality));
            if (params.jpegProgressive) texts.push_back("progressive");
            if (const char* ratio = SubsamplingText(params.jpegSubsampling)) texts.push_back(ratio);
            break;
        case ImageFormat::Png:
            if (params.pngInterlaced) texts.push_back("interlaced");
            break;
        case ImageFormat::Gif:
            if (params.gifInterlaced) texts.push_back("interlaced");
            if (params.gifTransparent) texts.push_back("transparent");
            // A single frame is not mentioned; 3 frames gives "3 frames".
            if (params.frameCount > 1)
                texts.push_back(std::to_string(params.frameCount) + " frames");
            break;
        case ImageFormat::Tif:
            texts.push_back(TiffCompressionText(params.tiffCompression));
            if (params.frameCount > 1)
                texts.push_back(std::to_string(params.frameCount) + " pages");
            break;
        case ImageFormat::Tga:
            texts.push_back(params.tgaRle ? "RLE" : "uncompressed");
            break;
        case ImageFormat::Pcx:
            texts.push_back(params.pcxRle ? "RLE" : "uncompressed");
            break;
        // Formats with no case add no details, so their second line is just the pixel text.
        default:
            break;
    }
    return texts;
}

}  // namespace

std::string FileSizeText(uint64_t bytes) {
    // Each step divides and rounds down: 1536 gives "1KB", and 1048575 gives "1023KB".
    if (bytes < 1024) return std::to_string(bytes) + " bytes";
    if (bytes < 1048576) return std::to_string(bytes / 1024) + "KB";
    return std::to_string(bytes / 1048576) + "MB";
}

std::string ImageTypeDescription(const ImageParams& params) {
    const FormatInfo* format = FindFormat(params.format);
    // An unknown format gets a single word and no second line.
    if (!format) return "Unknown";
    std::string text =
        params.format == ImageFormat::Bmp && params.bmpOs2 ? "OS/2 Bitmap (BMP)" : format->listText;
    text += "\n" + PixelText(params);
    // Each detail is prefixed with ", ", so there is no trailing separator. With no details, the
    // line is the pixel text alone.
    for (const std::string& detail : StorageTexts(params)) text += ", " + detail;
    return text;
}

}  // namespace tavrik
