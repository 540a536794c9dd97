// The Ogg comment rewriter: opens the input as an Ogg Vorbis stream, changes its comments and
// writes the whole stream anew to memory.
#include <cstring>

#include "FuzzSupport.h"
#include "audio/OggVorbisEditor.h"

namespace {

struct Source {
    const uint8_t* data;
    size_t size, at = 0;
};

long Read(void* buffer, size_t size, size_t count, void* source) {
    auto* s = static_cast<Source*>(source);
    if (size == 0) return 0;
    const size_t items = std::min(count, (s->size - s->at) / size);
    std::memcpy(buffer, s->data + s->at, items * size);
    s->at += items * size;
    return static_cast<long>(items);
}

long Write(const void* buffer, size_t size, size_t count, void* sink) {
    auto* out = static_cast<std::string*>(sink);
    if (out->size() > (64u << 20)) return 0;  // a bound, should a rewrite never end
    out->append(static_cast<const char*>(buffer), size * count);
    return static_cast<long>(count);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Source source{data, size};
    tavrik::OggVorbisEditor editor;
    if (editor.Open(&source, Read, Write) != 0) return 0;
    vorbis_comment* comments = editor.Comments();
    if (!comments) __builtin_trap();
    vorbis_comment_clear(comments);
    vorbis_comment_init(comments);
    vorbis_comment_add(comments, "TITLE=fuzzed");
    std::string out;
    (void)editor.Write(&out);
    return 0;
}
