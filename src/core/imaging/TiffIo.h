#pragma once

#include <tiffio.h>

#include <cstdint>
#include <string>
#include <string_view>

// libtiff over memory: the stream a TIFF is read from or written to, and its handle's owner.
namespace tavrik::codec {

// A seekable byte stream over a read-only input or a growing output; `message` keeps the
// first error libtiff reports.
struct TiffStream {
    std::string_view input;
    std::string* output = nullptr;
    uint64_t position = 0;
    std::string message;

    uint64_t Size() const { return output ? output->size() : input.size(); }
};

// Opens a TIFF handle on the stream ("rm" to read, "w" to write); nullptr on failure.
TIFF* OpenStream(TiffStream& stream, const std::string& name, const char* mode);

// The descriptive text fields a TIFF rewrite keeps: document and page name, description,
// make, model, software, date, artist, host computer and copyright.
inline constexpr uint32_t kTiffTextTags[] = {
    TIFFTAG_DOCUMENTNAME, TIFFTAG_IMAGEDESCRIPTION, TIFFTAG_MAKE,     TIFFTAG_MODEL,
    TIFFTAG_PAGENAME,     TIFFTAG_SOFTWARE,         TIFFTAG_DATETIME, TIFFTAG_ARTIST,
    TIFFTAG_HOSTCOMPUTER, TIFFTAG_COPYRIGHT,
};

struct TiffCloser {
    TIFF* tif;
    ~TiffCloser() {
        if (tif) TIFFClose(tif);
    }
};

}  // namespace tavrik::codec
