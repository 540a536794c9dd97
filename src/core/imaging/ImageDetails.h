#pragma once

#include <cstdint>
#include <string>

#include "imaging/Image.h"

namespace tavrik {

// The size text of the image details: "1023 bytes" below 1024 bytes, whole kilobytes below a
// megabyte ("50KB"), else whole megabytes ("12MB"); always rounded down.
std::string FileSizeText(uint64_t bytes);

// The image type text of the image details: the format's name with its code in parentheses
// ("JPEG Bitmap (JPG)", "OS/2 Bitmap (BMP)"), then on a second line what the file holds and
// how it is stored ("24-bit colour, quality 90, progressive, 4:2:0"). Lines end in "\n".
std::string ImageTypeDescription(const ImageParams& params);

}  // namespace tavrik
