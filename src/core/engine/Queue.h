#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "engine/QueueObserver.h"
#include "engine/RunControl.h"

namespace tavrik {

// Text-pass operation: (file text, block with _FILENAME) -> new file text.
using TextCallback = std::function<std::string(const std::string& text, const std::string& block)>;
// File-pass operation: (full path, block) -> the path under which the file exists afterwards.
using FileCallback = std::function<std::string(const std::string& path, const std::string& block)>;

// What a file operation has worked out for one file on a worker: the new content complete
// beside its file, nothing in place yet. Called on the pass's thread, in queue order, it puts
// the content in place and returns the path under which the file exists afterwards; it throws
// what the operation would throw for the file (a failure met on the worker included).
using FileCommit = std::function<std::string()>;
// File-pass operation in two steps: (full path, block) -> its commit step. It may run on
// several threads at once, for different files, and writes nothing but its staged content.
using StagedFileCallback =
    std::function<FileCommit(const std::string& path, const std::string& block)>;

// What a file-pass operation would do to one file, told without touching it (a dry run).
struct FilePreview {
    std::string text;  // self-contained description of the file's change, lines ending in "\n"
    FileStatus status = FileStatus::Changed;  // Unchanged or Skipped: the file stays as it is
    std::string reason;                       // why it is skipped
    std::string newPath;                      // the path the file would take (a new name)
};
// Dry run of a file-pass operation: (full path) -> its preview; throws the errors the real
// callback would throw for that file.
using PreviewCallback = std::function<FilePreview(const std::string& path)>;

// Why a pass leaves a file alone that it reached under another name before (a symbolic or
// hard link): the file itself was done once.
inline constexpr const char* kNamedTwice = "named twice";

// The ticked files, in the order they were ticked, and the passes that run an operation over
// them. Paths compare exactly, as the file system does.
class TQueue {
public:
    // Appends the path unless it is already queued.
    void Add(const std::string& path);
    // Removes the path if it is queued.
    void Remove(const std::string& path);
    bool Contains(const std::string& path) const;
    // The queued `from` takes the name `to` in its place (a file renamed outside a pass, or
    // renamed back by undo); nothing when `from` is not queued.
    void Rename(const std::string& from, const std::string& to);
    void Clear();
    int Count() const { return static_cast<int>(files_.size()); }
    const std::string& operator[](int position) const { return files_[position]; }
    const std::vector<std::string>& Files() const { return files_; }

    // Where passes report progress and status; none by default.
    void SetObserver(IQueueObserver* observer) { observer_ = observer; }
    IQueueObserver* Observer() const { return observer_; }
    // The undo store asked for a snapshot when a block has a _DESCRIPTION; none by default.
    void SetSnapshotTaker(ISnapshotTaker* taker) { snapshots_ = taker; }
    // What the snapshots of the text and file passes that follow keep (whole files by default);
    // the renaming passes always keep names only. Drops a snapshot taken ahead that no pass used.
    void SetSnapshotKind(SnapshotKind kind, std::uint32_t tailBytes = 0) {
        snapshotKind_ = kind;
        snapshotTail_ = tailBytes;
        snapshotAhead_ = false;
    }
    // Takes now the snapshot the next pass with a description would take for `block`, which
    // then takes none: for a conversion that renames its files before it rewrites them, so
    // that the snapshot holds them under their old names.
    void TakeSnapshotAhead(const std::string& block);
    // Dry run, keep going, dates, line ends and the stop request of the passes that follow.
    void SetRunOptions(const RunOptions& options) { options_ = options; }
    const RunOptions& Options() const { return options_; }

    // Runs `callback` over every queued file's text; files are written back with CR LF lines.
    void TextPass(const TextCallback& callback, const std::string& block);
    // Runs `callback` over every queued path; the queue takes the path it returns. In a dry run
    // `preview` describes every file instead; without one the pass refuses to start.
    void FilePass(const FileCallback& callback, const std::string& block,
                  const PreviewCallback& preview = {});
    // The same for an operation in two steps: the pass's workers (RunOptions::jobs) stage the
    // files ahead, and their results are put in place in queue order, so that files, progress,
    // statuses and failures come out as FilePass gives them. No dry run: see FilePass.
    void StagedFilePass(const StagedFileCallback& callback, const std::string& block);
    // Swaps the two halves of every queued file name around SEPARATOR.
    void SwopComponentsPass(const std::string& block);
    // Gives every queued file matching `mask` the extension `extension`. With a description,
    // the renames are recorded in an undo snapshot under it.
    void ChangeExtensionPass(const std::string& mask, const std::string& extension,
                             const std::string& description = {});
    // Re-cases every queued file's name, lower or upper (undoable with a description).
    void FileNameCasePass(bool lower, const std::string& description = {});

    // The file at which the last text or file pass stopped with an error; empty when the error
    // came before the first file (the snapshot) or the last pass did not fail.
    const std::string& LastFailedFile() const { return lastFailedFile_; }
    // What the last pass did to each queued file, in queue order; a file it did not reach
    // (stopped early) stays "skipped" with the reason "not reached".
    const std::vector<FileOutcome>& Outcomes() const { return outcomes_; }
    // True when the last pass ended early on the stop request.
    bool Stopped() const { return stopped_; }

    // The text of the queued file at `position` as CR LF lines; false when it does not exist.
    bool ReadQueuedFile(int position, std::string& text) const;
    // Writes the text as CR LF lines over the queued file at `position`, if it exists.
    void WriteQueuedFile(int position, std::string_view text) const;

    // After a run that failed: the progress bar back at 0 and the status line cleared for the
    // error, as a failed pass leaves them (a generator's failure too).
    void ResetAfterError(bool busy);

private:
    // Where the passes differ in what they report; the front ends and the tests rely on each.
    struct PassStyle {
        std::string progress;           // the status text after the file counter
        std::string done;               // the closing status text
        std::string description;        // the snapshot's description; empty: no snapshot
        bool busy = true;               // busy cursor while the pass runs
        bool spaceAfterCounter = true;  // "[1,3] text"; the swop pass writes "[1,3]text"
        // When a file's counter shows: before its result is computed, before it is committed
        // (and only for a file with a result), or after it is committed.
        enum class StatusAt { BeforeCompute, BeforeCommit, AfterCommit };
        StatusAt statusAt = StatusAt::BeforeCompute;
        bool processEvents = true;          // events handled after every file
        bool eventsBeforeProgress = false;  // and before the progress bar moves (swop)
        bool raiseDone = true;              // Done() and the busy cursor off at the end
        bool renames = false;               // a renaming pass: its snapshot keeps names only

        // The texts an operation's block gives a pass: _PROGRESS, _DONE and _DESCRIPTION.
        static PassStyle FromBlock(const std::string& block);
    };
    // The result of one file (a new text, a new path), or none: nothing to commit.
    using ComputeStep = std::function<std::optional<std::string>(int position)>;
    using CommitStep = std::function<void(int position, std::string& result)>;

    // The one loop of every pass: per file, compute its result, then commit it, in queue
    // order; progress, status, snapshot and error handling as the style says.
    void RunPass(const PassStyle& style, const ComputeStep& compute, const CommitStep& commit);
    // The file pass with `jobs` workers staging ahead (one: each file staged when its turn
    // comes, on this thread).
    void RunFilePass(const StagedFileCallback& callback, const std::string& block, int jobs);
    // Commits a renaming: the file takes the new path unless a file of that name exists.
    void CommitRename(int position, const std::string& newPath);
    // Marks every queued name of a file that an earlier queued name already reaches (a
    // symbolic or hard link to it: the same device and inode), so that the pass does each
    // file once; a renaming pass renames every name, and marks none.
    void FindNamedTwice(bool renames);
    // Whether the pass leaves the file at `position` alone as named twice.
    bool NamedTwice(int position) const {
        return !namedTwice_.empty() && namedTwice_[static_cast<size_t>(position)] != 0;
    }
    // Asks the undo store for the pass's snapshot (QueueSnapshot.cpp).
    void TakeSnapshot(const PassStyle& style);
    void Replace(int position, const std::string& path);
    void BeginPass(bool busy);
    void ShowStatus(const std::string& text);
    // What a pass calls while it waits for a worker's result: the observer's KeepResponsive.
    std::function<void()> WhileWaiting() const;
    bool StopRequested() const;

    std::vector<std::string> files_;
    std::unordered_set<std::string> index_;
    IQueueObserver* observer_ = nullptr;
    ISnapshotTaker* snapshots_ = nullptr;
    SnapshotKind snapshotKind_ = SnapshotKind::Whole;
    std::uint32_t snapshotTail_ = 0;
    bool snapshotTaken_ = false;  // by the pass running: its renames are recorded
    bool snapshotAhead_ = false;  // taken by TakeSnapshotAhead, for the next described pass
    std::string lastFailedFile_;
    RunOptions options_;
    std::vector<FileOutcome> outcomes_;
    std::vector<char> namedTwice_;  // of the pass running, by position (see FindNamedTwice)
    bool stopped_ = false;
};

}  // namespace tavrik
