#pragma once

#include <exception>
#include <memory>
#include <optional>
#include <string>

#include "engine/Queue.h"
#include "engine/RunControl.h"
#include "platform/FileStamp.h"
#include "platform/SafeFileWriter.h"

namespace tavrik {

// What the text pass works out for one file before it commits anything: it may be done on any
// thread, as it touches nothing but the file's own temporary.
struct PreparedText {
    // The file's outcome as far as it is known before the commit (status, reason, sizes, the
    // dry run's diff).
    FileOutcome outcome;
    bool containsNul = false;  // left alone: the committer reports it as skipped
    FileStamp stamp;           // what was read
    // The new content, complete in a temporary beside the file; none when there is nothing
    // to put in place (skipped, unchanged, dry run). Dropped uncommitted, it leaves no trace.
    std::unique_ptr<SafeFileWriter> staged;
    // With `checksums`, the CRC-32 of the bytes read and of those staged, told to the writer
    // for the undo archive (which then reads neither).
    std::optional<KnownContent> checksums;
    // What the callback or the writer threw; the outcome says how far the file came.
    std::exception_ptr failure;
};

// Reads the file, runs the callback over its text (as CR LF lines, with _FILENAME added to the
// block), gives the result the line ends `options` asks for and, unless it is the bytes already
// there, stages it beside the file (or, in a dry run, describes it as a diff). What the callback
// or the writer throws is kept in `failure`. With `checksums`, a staged result carries the
// checksums of what was read and what is to be written.
PreparedText PrepareTextFile(const std::string& path, const TextCallback& callback,
                             const std::string& block, const RunOptions& options,
                             bool checksums = false);

// Puts a staged result in place, keeping the modification time read when `keepDates`; throws
// when the file cannot be replaced (changed meanwhile, no rights).
void CommitPreparedText(PreparedText& prepared, bool keepDates);

}  // namespace tavrik
