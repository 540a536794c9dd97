#pragma once

#include <string>
#include <vector>

namespace tavrik {

// What tavrik-batch was asked to do.
struct BatchRequest {
    enum class Kind { Run, Undo, List, Help, Usage, Version } kind = Kind::Usage;
    std::string operation;    // Run, Help
    std::string undoArchive;  // --undo-archive FILE (Run), the archive to restore (Undo)
    bool quiet = false;
    bool force = false;         // undo --force: restore files changed since the run too
    bool dryRun = false;        // --dry-run
    bool keepGoing = false;     // --keep-going
    bool keepDates = false;     // --keep-dates
    bool keepLineEnds = false;  // --line-ends=keep (crlf is the default)
    bool recursive = false;     // --recursive: folders given as files are walked
    std::string mask = "*";     // --mask MASK: the files a walked folder contributes
    std::string reportFile;     // --report FILE
    int jobs = 0;               // --jobs N: workers of a text pass; 0: one per core
    std::vector<std::pair<std::string, std::string>> values;      // KEY=VALUE, in order
    std::vector<std::pair<std::string, std::string>> valueFiles;  // KEY@=PATH, in order
    std::vector<std::string> files;
    std::string error;  // a usage error; empty when the line made sense
};

// Parses the arguments after the program name.
BatchRequest ParseBatchArguments(const std::vector<std::string>& args);

// The usage text printed for a usage error.
std::string BatchUsage();

}  // namespace tavrik
