#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tavrik {

// What tavrik-batch was asked to do.
struct BatchRequest {
    enum class Kind { Run, Undo, List, Help, Usage, Version } kind = Kind::Usage;
    std::string operation;        // Run, Help
    std::string undoArchive;      // --undo-archive FILE (Run), the archive to restore (Undo)
    bool replaceArchive = false;  // --replace-archive: an existing archive file may be replaced
    bool quiet = false;
    bool verbose = false;                // --verbose: a line per file
    bool force = false;                  // undo --force: restore files changed since the run too
    std::string undoInto;                // undo --into DIR: restore under DIR
    bool dryRun = false;                 // --dry-run
    bool keepGoing = false;              // --keep-going
    bool keepDates = false;              // --keep-dates
    bool keepLineEnds = false;           // --line-ends=keep (crlf is the default)
    bool recursive = false;              // --recursive: folders given as files are walked
    std::string mask = "*";              // --mask MASK: the files a walked folder contributes
    std::string reportFile;              // --report FILE ("-": standard output)
    int jobs = 0;                        // --jobs N: workers of a text pass; 0: one per core
    std::uint64_t maxPixels = 0;          // --max-pixels N; 0: the default
    std::uint64_t memoryLimit = 0;        // --memory-limit SIZE in bytes; 0: the default
    std::vector<std::string> filesFrom;  // --files-from FILE, in order ("-": standard input)
    bool nullNames = false;              // --null: the lists' names end with NUL bytes
    std::vector<std::pair<std::string, std::string>> values;      // KEY=VALUE, in order
    std::vector<std::pair<std::string, std::string>> valueFiles;  // KEY@=PATH, in order
    std::vector<std::string> files;
    std::string error;  // a usage error; empty when the line made sense
};

// Parses the arguments after the program name. Options may stand anywhere before "--", before
// or after the operation; a word starting with "-" that is no option is a usage error.
BatchRequest ParseBatchArguments(const std::vector<std::string>& args);

// The usage text printed for --help and after a usage error.
std::string BatchUsage();

}  // namespace tavrik
