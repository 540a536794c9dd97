#include "engine/PreparedText.h"

#include <fcntl.h>
#include <libdeflate.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "base/Errors.h"
#include "base/KeptLineEnds.h"
#include "base/TextLines.h"
#include "base/UnifiedDiff.h"
#include "engine/ParamBlock.h"
#include "platform/ContentDigest.h"
#include "platform/FdIo.h"
#include "platform/SafeFile.h"

namespace tavrik {

namespace {

// The refusals of a rewrite that a dry run can tell without writing: a file without write
// permission (read-only for root too, as the writer has it) or a folder that takes no new file.
void CheckRewritable(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return;
    const bool root = ::geteuid() == 0;
    const std::string folder = path.substr(0, path.find_last_of('/') + 1);
    if ((st.st_mode & 0222) == 0 ||
        (!root && (::access(path.c_str(), W_OK) != 0 || ::access(folder.c_str(), W_OK) != 0))) {
        Fail("Cannot create file %s: %s; the file is unchanged", {path, SystemReason(EACCES)});
    }
}

// The callback's result as the bytes to write: CR LF lines, or the original's own line ends.
std::string BytesToWrite(const std::string& raw, std::string& result, LineEnds lineEnds) {
    if (lineEnds == LineEnds::Keep) return WithKeptLineEnds(raw, result);
    if (IsCrLfLines(result)) return std::move(result);
    return ToCrLfLines(result);
}

// The work of PrepareTextFile; throws what the callback or the writer throws.
void Prepare(PreparedText& prepared, const std::string& path, const TextCallback& callback,
             const std::string& block, const RunOptions& options, bool checksums) {
    FileOutcome& outcome = prepared.outcome;
    outcome.path = path;
    outcome.status = FileStatus::Unchanged;
    std::string raw;
    ReadStatus read;
    // A file that is gone is skipped; one that is there is read in one go.
    if (!ReadRegularFile(path, raw, &prepared.stamp, &read)) {
        outcome.status = FileStatus::Skipped;
        outcome.reason = "not found";
        return;
    }
    outcome.bytesBefore = static_cast<std::int64_t>(raw.size());
    // Text with NUL bytes is not single-byte text (UTF-16, binary): leave it.
    const TextForm form = ScanTextForm(raw);
    if (form.hasNul) {
        outcome.status = FileStatus::Skipped;
        outcome.reason = "contains NUL bytes";
        prepared.containsNul = true;
        return;
    }
    std::string callBlock;
    callBlock.reserve(block.size() + path.size() + 12);
    callBlock.append(block).append(kCrLf).append("_FILENAME=").append(path);
    // `raw` stays as read: the result is compared with it and takes its line ends from it.
    std::string result =
        form.crLfLines ? callback(raw, callBlock) : callback(ConvertToCrLfLines(raw), callBlock);
    // The callback gave back the CR LF text it was given: nothing to convert or compare.
    if (form.crLfLines && result == raw) {
        outcome.bytesAfter = outcome.bytesBefore;
        return;
    }
    const std::string written = BytesToWrite(raw, result, options.lineEnds);
    outcome.bytesAfter = static_cast<std::int64_t>(written.size());
    // Bytes that are already there are not written again: the file keeps its time and inode.
    if (written == raw) return;
    outcome.status = FileStatus::Changed;
    if (options.dryRun) {
        CheckRewritable(path);
        outcome.preview = UnifiedDiff(path, raw, written);
        if (outcome.preview.empty()) outcome.preview = path + ": only the line ends change\n";
        return;
    }
    // The read's status stands for the file's when the path is no link: the writer asks no more.
    auto writer = read.viaLink ? std::make_unique<SafeFileWriter>(path, false, &prepared.stamp)
                               : std::make_unique<SafeFileWriter>(path, read.status);
    // The disk work is done here, on the worker, not in the commit.
    if (!writer->WriteAhead(written.data(), written.size())) writer->ThrowFailure();
    if (checksums) {
        prepared.checksums =
            KnownContent{libdeflate_crc32(0, raw.data(), raw.size()),
                         libdeflate_crc32(0, written.data(), written.size()), written.size(),
                         ContentDigest(written.data(), written.size())};
        writer->SetKnownContent(*prepared.checksums);
    }
    prepared.staged = std::move(writer);
}

}  // namespace

PreparedText PrepareTextFile(const std::string& path, const TextCallback& callback,
                             const std::string& block, const RunOptions& options, bool checksums) {
    PreparedText prepared;
    try {
        Prepare(prepared, path, callback, block, options, checksums);
    } catch (...) {
        prepared.staged.reset();
        prepared.failure = std::current_exception();
    }
    return prepared;
}

void CommitPreparedText(PreparedText& prepared, bool keepDates) {
    const std::unique_ptr<SafeFileWriter> writer = std::move(prepared.staged);
    if (!writer) return;
    // The time goes onto the new content before it replaces the file.
    const timespec times[2] = {{0, UTIME_OMIT}, prepared.stamp.modified};
    if (!writer->Commit(std::nullopt, keepDates ? times : nullptr)) writer->ThrowFailure();
}

}  // namespace tavrik
