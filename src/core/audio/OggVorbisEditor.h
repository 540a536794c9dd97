#pragma once

#include <vorbis/codec.h>

#include <cstddef>
#include <memory>
#include <string>

namespace tavrik {

// Reads up to size * count bytes into `buffer` from `source`; returns the whole items read,
// 0 at the end of the data or on an error.
using OggReadCallback = long (*)(void* buffer, size_t size, size_t count, void* source);
// Writes size * count bytes from `buffer` to `sink`; returns the whole items written (anything
// else than `count` is a failure).
using OggWriteCallback = long (*)(const void* buffer, size_t size, size_t count, void* sink);

// Rewrites the comment header of the first Vorbis stream of an Ogg file. Open reads the stream's
// three header packets through the read callback; the comments are then edited in place
// (vorbis_comment_clear, vorbis_comment_add); Write reads the rest of the input and writes the
// whole file anew: the identification and setup headers as they were, the new comment header,
// the headers re-paged, every other page and every other logical or chained stream copied as it
// was apart from the page sequence numbers and checksums the re-paging shifts. Granule positions
// and the original vendor string are kept. Memory stays bounded by the headers' size.
class OggVorbisEditor {
public:
    OggVorbisEditor();
    ~OggVorbisEditor();
    OggVorbisEditor(const OggVorbisEditor&) = delete;
    OggVorbisEditor& operator=(const OggVorbisEditor&) = delete;

    // Reads the headers of the first Vorbis stream; 0 on success, else non-zero with LastError.
    int Open(void* source, OggReadCallback read, OggWriteCallback write);
    // The comments of the opened stream, to be changed before Write; null before Open succeeds.
    vorbis_comment* Comments();
    // Writes the complete stream through the write callback; 0 on success, else non-zero with
    // LastError. The input is consumed: Write runs once per Open.
    int Write(void* sink);
    // Why the last call failed ("not an Ogg stream", "truncated header", ...); empty when none.
    const std::string& LastError() const;

    // The Vorbis comment header packet for the given comments and vendor text.
    static std::string CommentHeaderPacket(const vorbis_comment& comments,
                                           const std::string& vendor);

private:
    struct State;
    // Runs one step of Open or Write; a failure sets the last-error text and gives false.
    template <typename Step>
    bool Attempt(Step&& step);

    std::unique_ptr<State> s_;
};

}  // namespace tavrik
