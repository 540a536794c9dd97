#pragma once

#include <string>

#include "engine/RunControl.h"

namespace tavrik {

struct Operation;

// What a dry run of an operation says about one file.
struct PreviewResult {
    FileOutcome outcome;  // what the pass would do to the file (its preview text among it)
    std::string error;    // why the run stopped or cannot be previewed; empty when it ran
};

// The refusal of an operation whose run cannot be computed without writing.
inline constexpr const char* kCannotPreview =
    "This operation cannot be previewed; nothing was changed.";

// Runs `op` over a queue holding only `path` as a dry run with `options` (its dryRun set here):
// the same preparation, checks and pass as a real run, and no file touched. `block` is the
// block the dialog built (BuildBlock), not yet prepared.
PreviewResult PreviewOnFile(const Operation& op, const std::string& block, const std::string& path,
                            RunOptions options);

}  // namespace tavrik
