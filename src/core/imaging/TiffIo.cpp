// The memory streams libtiff reads TIFF files from and writes them to.
#include "imaging/TiffIo.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace tavrik::codec {

namespace {

// Copies from `position` onward, reading `output` when it is set so written bytes can be read
// back, else `input`; e.g. position 90 of 100 with size 20 copies 10 bytes, and 0 comes back at or
// past the end.
tmsize_t StreamRead(thandle_t h, void* data, tmsize_t size) {
    auto* s = static_cast<TiffStream*>(h);
    const uint64_t total = s->Size();
    if (size < 0 || s->position >= total) return 0;
    const uint64_t n = std::min<uint64_t>(static_cast<uint64_t>(size), total - s->position);
    std::memcpy(data, (s->output ? s->output->data() : s->input.data()) + s->position, n);
    s->position += n;
    return static_cast<tmsize_t>(n);
}

tmsize_t StreamWrite(thandle_t h, void* data, tmsize_t size) {
    auto* s = static_cast<TiffStream*>(h);
    // With no output string the stream is read-only, so every write fails.
    if (!s->output || size < 0) return -1;
    const uint64_t end = s->position + static_cast<uint64_t>(size);
    // Growing to the end lets a write after a seek past the end succeed, with the gap zero-filled
    // by resize.
    if (end > s->output->size()) s->output->resize(end);
    std::memcpy(s->output->data() + s->position, data, static_cast<size_t>(size));
    s->position = end;
    return size;
}

toff_t StreamSeek(thandle_t h, toff_t offset, int whence) {
    auto* s = static_cast<TiffStream*>(h);
    // Any other `whence` counts from the start, as SEEK_SET does.
    uint64_t base = whence == SEEK_CUR ? s->position : whence == SEEK_END ? s->Size() : 0;
    s->position = base + offset;
    return s->position;
}

int StreamClose(thandle_t) {
    return 0;
}
toff_t StreamSize(thandle_t h) {
    return static_cast<TiffStream*>(h)->Size();
}
// Returning 0 reports that mapping is unavailable, so libtiff reads through StreamRead.
int NoMap(thandle_t, void**, toff_t*) {
    return 0;
}
void NoUnmap(thandle_t, void*, toff_t) {}

int OnTiffError(TIFF*, void* user, const char* module, const char* format, va_list args) {
    auto* s = static_cast<TiffStream*>(user);
    // Only the first error is kept, cut to 255 characters.
    if (s->message.empty()) {
        char text[256];
        std::vsnprintf(text, sizeof text, format, args);
        s->message = text;
        (void)module;
    }
    // Returning nonzero keeps libtiff's global handler from also running.
    return 1;
}

int OnTiffWarning(TIFF*, void*, const char*, const char*, va_list) {
    return 1;
}

}  // namespace

TIFF* OpenStream(TiffStream& stream, const std::string& name, const char* mode) {
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    // The handlers and all stream callbacks get `&stream`, so it must outlive the returned handle.
    TIFFOpenOptionsSetErrorHandlerExtR(options, OnTiffError, &stream);
    TIFFOpenOptionsSetWarningHandlerExtR(options, OnTiffWarning, &stream);
    TIFF* tif = TIFFClientOpenExt(name.c_str(), mode, &stream, StreamRead, StreamWrite, StreamSeek,
                                  StreamClose, StreamSize, NoMap, NoUnmap, options);
    TIFFOpenOptionsFree(options);
    return tif;
}

}  // namespace tavrik::codec
