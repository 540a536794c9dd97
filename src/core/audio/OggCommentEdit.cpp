/*
 * Builds one file's comment edit on top of an OggVorbisEditor. The constructor opens the file
 * read-only and records its stamp. It then has the editor read the headers through ReadInput and
 * works out the new comment list from the file's comments and the block. Write replaces the
 * editor's comments with that list and streams the whole file to the sink, reading the rest of the
 * input on the way, so CloseInput belongs after Write. Input keeps the descriptor and the first
 * read errno, which the editor cannot see, so the constructor and Write report that errno in place
 * of the editor's own text.
 */
#include "audio/OggCommentEdit.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "base/Errors.h"
#include "base/NumberText.h"
#include "engine/ParamBlock.h"
#include "platform/FdIo.h"
#include "platform/SafeFileWriter.h"

namespace tavrik {

namespace {

// More custom fields than this in one block is taken as a mistake, not as a request.
constexpr int kMaxCustomFields = 65536;

// Only a-z change, so field names compare without regard to ASCII case; bytes of 0x80 and above
// stay as they are.
std::string UpperAscii(std::string_view text) {
    std::string upper(text);
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return upper;
}

}  // namespace

// The open file with the first error met on it.
struct OggCommentEdit::Input {
    int fd = -1;
    int error = 0;
    ~Input() {
        if (fd >= 0) ::close(fd);
    }
};

long OggCommentEdit::ReadInput(void* buffer, size_t size, size_t count, void* source) {
    auto* stream = static_cast<OggCommentEdit::Input*>(source);
    if (size == 0 || count == 0) return 0;
    const size_t wanted = size * count;
    size_t got = 0;
    while (got < wanted) {
        ssize_t n = ::read(stream->fd, static_cast<char*>(buffer) + got, wanted - got);
        // An interrupted read is retried. Any other failure is kept in `error` and reported as 0
        // items, which the editor takes as the end of the input.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            stream->error = errno;
            return 0;
        }
        if (n == 0) break;
        got += static_cast<size_t>(n);
    }
    // Returns whole items only: with size 4 and 10 bytes read before the end of the file, this
    // gives 2, and the two leftover bytes are not reported.
    return static_cast<long>(got / size);
}

OggCommentEdit::OggCommentEdit(const std::string& path, const std::string& block,
                               OggWriteCallback write)
    : path_(path), input_(std::make_unique<Input>()) {
    const auto fields = OggStandardFields();
    input_->fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat read;
    if (input_->fd < 0 || ::fstat(input_->fd, &read) != 0) {
        Fail("Cannot open file %s: %s", {path, SystemReason(errno)});
    }
    stamp_ = FileStamp::Of(read);

    if (editor_.Open(input_.get(), ReadInput, write) != 0) {
        std::string reason = editor_.LastError();
        if (input_->error != 0) reason = SystemReason(input_->error);
        throw TavrikError("Cannot open " + path + ": " + reason);
    }
    before_ = ParseComments(*editor_.Comments(), CommentConversion::Native);

    // The values the file has now; a later comment of a name replaces an earlier one.
    std::vector<std::string> values(fields.size());
    for (const TStrComment& c : before_) {
        const std::string upper = UpperAscii(c.Name);
        for (size_t f = 0; f < fields.size(); ++f) {
            if (upper == fields[f].field) values[f] = c.Value;
        }
    }
    for (size_t f = 0; f < fields.size(); ++f) {
        // A flagged field takes the block's value under key + "_VALUE", even an empty one, in
        // place of the file's value.
        if (ParamFlag(block, fields[f].key)) {
            values[f] =
                ParamValue(block, std::string(fields[f].key) + OggCommentKeys::kValueSuffix);
        }
    }
    const int customCount = ParseInteger(ParamValue(block, OggCommentKeys::kCustomCount));
    if (customCount > kMaxCustomFields) {
        Fail("CUSTOM_COUNT %s is more custom fields than one file can take",
             {std::to_string(customCount)});
    }
    for (size_t f = 0; f < fields.size(); ++f) {
        after_.push_back(std::string(fields[f].field) + "=" + values[f]);
    }
    // A negative count adds no custom fields.
    for (int i = 0; i < customCount; ++i) {
        const std::string n = std::to_string(i);
        after_.push_back(ParamValue(block, OggCommentKeys::kCustomName + n) + "=" +
                         ParamValue(block, OggCommentKeys::kCustomValue + n));
    }
}

OggCommentEdit::~OggCommentEdit() = default;

void OggCommentEdit::Write(void* sink, const SafeFileWriter* writer) {
    vorbis_comment* comments = editor_.Comments();
    vorbis_comment_clear(comments);
    for (const std::string& entry : after_) vorbis_comment_add(comments, entry.c_str());

    const bool written = editor_.Write(sink) == 0;
    if (written && input_->error == 0) return;
    // A read error looks like the end of the input to the editor: never take that output.
    std::string reason = written ? std::string() : editor_.LastError();
    if (input_->error != 0) reason = "cannot read " + path_ + ": " + SystemReason(input_->error);
    // A failure the writer met is preferred over the read error, and the read error over the
    // editor's text.
    if (writer && !writer->Failure().empty()) reason = writer->Failure();
    throw TavrikError(reason.empty() ? "Cannot write comments"
                                     : "Cannot write comments: " + reason);
}

void OggCommentEdit::CloseInput() {
    // The descriptor is set to -1 so that Input's destructor does not close it a second time.
    if (input_->fd >= 0) ::close(input_->fd);
    input_->fd = -1;
}

}  // namespace tavrik
