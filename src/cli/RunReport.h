#pragma once

#include <string>
#include <vector>

#include "engine/RunControl.h"

namespace tavrik {

// What --report writes: the operation, when it started, and every queued file's outcome.
struct RunReport {
    std::string operation;
    std::string started;  // ISO 8601, UTC
    std::vector<FileOutcome> files;
};

// The current time as ISO 8601 in UTC ("2026-12-12T18:30:05Z").
std::string IsoTimeNow();

// The report as a JSON document; text that is not UTF-8 has its bytes escaped one by one.
std::string ReportJson(const RunReport& report);

}  // namespace tavrik
