#include "engine/RunControl.h"

namespace tavrik {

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

}  // namespace tavrik
