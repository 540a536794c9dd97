#pragma once

#include <string>

#include "TestFiles.h"

namespace tavrik::test {

// Runs tavrik-batch in `folder` with the given argument text (quoted for the shell by the
// caller); returns the exit status and fills `output` with standard output and error.
inline int Batch(const std::string& folder, const std::string& args,
                 std::string* output = nullptr) {
    return RunCommand("cd " + ShellQuote(folder) + " && " + TAVRIK_BATCH_PATH + " " + args,
                      output);
}

// The exit status and the output of one quiet run.
struct BatchRun {
    int status;
    std::string output;
};

// Runs `tavrik-batch --quiet` with the given argument text, from the working folder.
inline BatchRun QuietBatch(const std::string& arguments) {
    BatchRun r;
    r.status = RunCommand(std::string(TAVRIK_BATCH_PATH) + " --quiet " + arguments, &r.output);
    return r;
}

}  // namespace tavrik::test
