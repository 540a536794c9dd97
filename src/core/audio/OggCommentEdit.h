#pragma once

#include <memory>
#include <string>
#include <vector>

#include "audio/OggComments.h"
#include "audio/OggVorbisEditor.h"
#include "platform/FileStamp.h"

namespace tavrik {

class SafeFileWriter;

// One file's Edit Ogg Vorbis Comments, shared by the run and its dry run: the file opened, its
// first stream's headers read, and the comments the edit gives it worked out from the file's
// own and the block's.
class OggCommentEdit {
public:
    // Opens the file and reads its headers; the new stream will go through `write`. Throws
    // TavrikError naming the file when it cannot be read or is no Ogg Vorbis stream, and for a
    // CUSTOM_COUNT beyond what one file can take.
    OggCommentEdit(const std::string& path, const std::string& block, OggWriteCallback write);
    ~OggCommentEdit();
    OggCommentEdit(const OggCommentEdit&) = delete;
    OggCommentEdit& operator=(const OggCommentEdit&) = delete;

    // The file's comments as it has them.
    const TStrComments& Before() const { return before_; }
    // The comments the edit writes, "NAME=value", in order: the seven standard fields (the
    // flagged ones from the block, the rest as the file had them), then the custom fields.
    const std::vector<std::string>& After() const { return after_; }
    // What identifies the content read, for the writer.
    const FileStamp& Stamp() const { return stamp_; }

    // Puts the new comments into the stream and writes the whole file to `sink`, reading the
    // rest of the input. Throws "Cannot write comments: reason"; a failure the writer (may be
    // null) met is the reason given.
    void Write(void* sink, const SafeFileWriter* writer);
    // Closes the input once the stream is written.
    void CloseInput();

private:
    struct Input;
    // The editor's read callback over the open file.
    static long ReadInput(void* buffer, size_t size, size_t count, void* source);
    std::string path_;
    std::unique_ptr<Input> input_;
    FileStamp stamp_;
    OggVorbisEditor editor_;
    TStrComments before_;
    std::vector<std::string> after_;
};

}  // namespace tavrik
