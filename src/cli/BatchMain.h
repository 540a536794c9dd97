#pragma once

#include <istream>
#include <ostream>
#include <string>
#include <vector>

namespace tavrik {

// Exit codes of tavrik-batch.
enum BatchExit { kBatchCompleted = 0, kBatchStopped = 1, kBatchUsage = 2 };

// Runs tavrik-batch with the arguments after the program name; returns its exit code.
// `in` is read for "--files-from -"; `progressToTerminal` draws a progress line on `err` (when
// standard error is a terminal).
int RunBatch(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
             std::ostream& err, bool progressToTerminal);

}  // namespace tavrik
