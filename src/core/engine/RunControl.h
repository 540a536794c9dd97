#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace tavrik {

// How the lines of a rewritten page end: all CR LF (the default), or as they were in the file.
enum class LineEnds { CrLf, Keep };

// How a pass runs beyond its operation: the front ends set it, the pass frame obeys it.
struct RunOptions {
    bool dryRun = false;     // compute every result and describe it; touch no file
    bool keepGoing = false;  // a failing file is reported and the pass goes on with the next
    bool keepDates = false;  // a rewritten file keeps its modification time
    LineEnds lineEnds = LineEnds::CrLf;
    // Whether a dry run's previews stay in the outcomes after FileFinished reported them; a
    // front end that prints them as they come says no, so a large run holds one at a time.
    bool keepPreviews = true;
    // Workers that compute a pass's results; 0: one per core. Whatever the number, results
    // are committed, and reported, in queue order.
    int jobs = 0;
    // Polled before every file; when it turns true the pass stops before the next file.
    const std::atomic<bool>* stopRequested = nullptr;

    // The number of workers `jobs` asks for.
    int Workers() const;
};

// The most workers a run may be given.
inline constexpr int kMostJobs = 256;

enum class FileStatus { Changed, Unchanged, Skipped, Failed };

// The word used for a status in reports ("changed").
const char* FileStatusName(FileStatus status);

// The reason of a file the pass did not come to (it failed or stopped before).
inline constexpr const char* kNotReached = "not reached";

// What a pass did (or, in a dry run, would do) to one queued file.
struct FileOutcome {
    std::string path;     // the queued path when the pass reached the file
    std::string newPath;  // the path afterwards, when the pass renamed the file
    FileStatus status = FileStatus::Skipped;
    std::string reason;             // why a file failed or was skipped
    std::int64_t bytesBefore = -1;  // -1: not known
    std::int64_t bytesAfter = -1;
    // Dry run only: a unified diff of the page, "old -> new" for a rename, what a file-pass
    // operation would do (new size and format, tag fields, files a slide show writes).
    std::string preview;
};

// How many of the files the pass came to (done, unchanged, failed or skipped on purpose).
int FilesReached(const std::vector<FileOutcome>& outcomes);

}  // namespace tavrik
