/*
 * Reads the comments of an Ogg Vorbis file by opening an OggVorbisEditor over a stdio stream and
 * parsing what its headers hold. Only Open is called, so the write callback is never used.
 */
#include "audio/OggCommentReader.h"

#include <cerrno>
#include <cstdio>
#include <memory>

#include "audio/OggVorbisEditor.h"
#include "base/Errors.h"
#include "platform/FdIo.h"

namespace tavrik {

namespace {

struct CloseFile {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

long ReadFromFile(void* buffer, size_t size, size_t count, void* source) {
    if (size == 0 || count == 0) return 0;
    return static_cast<long>(std::fread(buffer, size, count, static_cast<std::FILE*>(source)));
}

// Reading never writes: the editor is only opened, never asked to write.
long WriteNothing(const void*, size_t, size_t, void*) {
    return 0;
}

}  // namespace

TStrComments ReadOggComments(const std::string& path) {
    // The "e" mode flag asks glibc to open the file with close-on-exec.
    std::unique_ptr<std::FILE, CloseFile> file(std::fopen(path.c_str(), "rbe"));
    if (!file) throw TavrikError("Cannot open " + path + ": " + SystemReason(errno));
    OggVorbisEditor editor;
    if (editor.Open(file.get(), ReadFromFile, WriteNothing) != 0) {
        // A stream error is reported with a generic EIO reason rather than the editor's text,
        // since the editor only saw the end of the input.
        const std::string reason = std::ferror(file.get()) ? SystemReason(EIO) : editor.LastError();
        throw TavrikError("Cannot open " + path + ": " + reason);
    }
    return ParseComments(*editor.Comments(), CommentConversion::Native);
}

}  // namespace tavrik
