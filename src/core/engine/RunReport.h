#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/RunControl.h"

namespace tavrik {

struct Operation;
class TQueue;

// What a run did to every queued file: what tavrik-batch --report writes and the desktop
// program's run report shows.
struct RunReport {
    std::string operation;
    std::string started;  // ISO 8601, UTC
    std::vector<FileOutcome> files;
};

// The current time as ISO 8601 in UTC ("2026-12-12T18:30:05Z").
std::string IsoTimeNow();

// The report of a run over `files` (the queue, in order) from the outcomes the pass reported by
// position. A file without one was not reached ("skipped"), unless no file was reported and
// the operation is a generator, which reads the files and leaves them "unchanged".
RunReport ReportOfRun(const Operation& op, std::string started,
                      const std::vector<std::string>& files,
                      const std::map<int, FileOutcome>& reported);
// The same from the queue's outcomes of its last pass, when they are this run's (one per file).
RunReport ReportOfRun(const Operation& op, std::string started, const TQueue& queue);

// The report as a JSON document; text that is not UTF-8 has its bytes escaped one by one.
std::string ReportJson(const RunReport& report);

}  // namespace tavrik
