/*
 * Performs a one-file dry run of an operation and turns its recorded outcome, or any exception it
 * throws, into a PreviewResult.
 */
#include "run/PreviewRun.h"

#include <exception>

#include "engine/OperationTable.h"
#include "engine/Queue.h"

namespace tavrik {

PreviewResult PreviewOnFile(const Operation& op, const std::string& block, const std::string& path,
                            RunOptions options) {
    PreviewResult result;
    result.outcome.path = path;
    // An operation without a dry run must not be started to find out what it would do.
    if (!op.CanPreview()) {
        result.error = kCannotPreview;
        return result;
    }
    TQueue queue;
    queue.Add(path);
    // Whatever the caller passed, the run is forced dry, stops at the first failure and has no
    // stop flag.
    options.dryRun = true;
    options.keepGoing = false;
    options.stopRequested = nullptr;
    queue.SetRunOptions(options);
    try {
        RunPreparedOperation(op, queue, PreparedBlock(op, block));
    } catch (const std::exception& e) {
        result.error = e.what();
    }
    // The outcome is taken only when exactly one was recorded; otherwise only the path set above
    // remains.
    if (queue.Outcomes().size() == 1) result.outcome = queue.Outcomes().front();
    // A thrown error wins over a failed outcome's reason.
    if (result.error.empty() && result.outcome.status == FileStatus::Failed) {
        result.error = result.outcome.reason;
    }
    return result;
}

}  // namespace tavrik
