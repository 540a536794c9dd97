/*
 * Resolves the worker count, gives each file status its report word, and counts how many queued
 * files a pass actually came to.
 */
#include "engine/RunControl.h"

#include "engine/OrderedWork.h"

namespace tavrik {

int RunOptions::Workers() const {
    return jobs > 0 ? jobs : DefaultJobs();
}

const char* FileStatusName(FileStatus status) {
    switch (status) {
        case FileStatus::Changed:
            return "changed";
        case FileStatus::Unchanged:
            return "unchanged";
        case FileStatus::Skipped:
            return "skipped";
        case FileStatus::Failed:
            return "failed";
    }
    return "";
}

int FilesReached(const std::vector<FileOutcome>& outcomes) {
    int reached = 0;
    for (const FileOutcome& f : outcomes) {
        // A file counts unless it is skipped with exactly the "not reached" reason, so one skipped
        // as "not found" still counts as reached.
        if (f.status != FileStatus::Skipped || f.reason != kNotReached) ++reached;
    }
    return reached;
}

}  // namespace tavrik
