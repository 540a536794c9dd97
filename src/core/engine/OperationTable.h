#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/OperationKey.h"
#include "engine/Queue.h"

namespace tavrik {

// The four file modes of the main window, in tab order.
enum class FileMode { Images, Audio, Websites, Generic };

// How an operation runs over the queue: a text or file pass, one of the renaming passes, or a
// generator that reads the queued files once and writes new files only (the slide show).
enum class PassKind { Text, File, Swop, Extension, Case, Generator };

// A generator run: (block, the queued files, where progress and status go (may be null), the
// run's options: its workers and stop request).
using GeneratorCallback =
    std::function<void(const std::string& block, const std::vector<std::string>& files,
                       IQueueObserver* observer, const RunOptions& options)>;

// One batch operation: a row of the operation table, declared by its subsystem beside its
// callback.
struct Operation {
    std::string command;  // command name of tavrik-batch ("remove-tag")
    std::string title;    // as on the toolbar ("Remove Tag")
    FileMode mode = FileMode::Websites;
    PassKind pass = PassKind::Text;
    std::string description;  // _DESCRIPTION; empty: not undoable
    std::string progress;     // _PROGRESS
    std::string done;         // _DONE
    std::string fixedLines;   // lines that lead the block ("OPERATION=ROTATE90CW"), CR LF ended
    std::string question;     // the Yes/No question its action asks first; empty: none
    std::string help;         // what the operation does, one or two sentences
    std::vector<OperationKey> keys;
    bool extensionFirst = false;  // text pass preceded by the extension pass (key EXTENSION)
    TextCallback textCallback;    // for PassKind::Text
    FileCallback fileCallback;    // for PassKind::File
    GeneratorCallback generate;   // for PassKind::Generator
    // Read the block once per run into the callback's typed request and return the callback
    // that applies it to every file; when set, the pass runs what they return instead of
    // textCallback or fileCallback (which read the block themselves, for direct callers). A
    // file pass's bound callback stages each file on a worker, put in place in queue order.
    std::function<TextCallback(const std::string& block)> bindText;
    std::function<StagedFileCallback(const std::string& block)> bindStagedFile;
    // Checks a complete block before the run, after the keys' own checks; returns the reason
    // to refuse it, or empty.
    std::function<std::string(const std::string& block)> check;
    // Called by RunOperation after `check`, before the pass, with the block and the queued
    // files: for an operation whose files depend on each other (conversion output names).
    std::function<void(const std::string& block, const std::vector<std::string>& files)> beginRun;
    // Turns the block given to RunOperation into the block the callback reads (for example a
    // list file named by a key into the keys it holds); throws TavrikError on bad input.
    std::function<std::string(const std::string& block)> prepare;
    // Dry run of a file pass: reads the block once, as bindStagedFile does, and returns what
    // describes every file instead of changing it. Unset: the operation cannot be previewed.
    std::function<PreviewCallback(const std::string& block)> bindPreview;
    // Dry run of a generator: refuses the block and files as the run would, then returns what
    // describes, per queued file, the files the run would write for it.
    std::function<PreviewCallback(const std::string& block, const std::vector<std::string>& files)>
        bindGeneratorPreview;
    // What its undo snapshot keeps of each file: the whole content unless the operation
    // declares that it changes less. Tail: it changes at most the last `snapshotTail` bytes
    // and the length (cutting the file or adding to its end), and edits the file in place.
    // Names: it only renames (the renaming passes keep names only whatever this says).
    SnapshotKind snapshot = SnapshotKind::Whole;
    std::uint32_t snapshotTail = 0;

    bool Undoable() const { return !description.empty(); }
    // False while the operation's callback is not built yet.
    bool Available() const;
    // True when a dry run can describe what the operation would do.
    bool CanPreview() const;
    // The key of that name, letter case ignored as in the block.
    const OperationKey* FindKey(std::string_view name) const;
};

// Every batch operation, in toolbar order per file mode: a plain container filled by the
// subsystems' register functions.
class OperationTable {
public:
    // Appends a row; a second row with the same command is a programming error (TavrikError).
    void Add(Operation row);

    Operation* Find(std::string_view command);
    const Operation* Find(std::string_view command) const;
    const std::vector<Operation>& Rows() const { return rows_; }
    std::vector<const Operation*> RowsOfMode(FileMode mode) const;

private:
    std::vector<Operation> rows_;
};

// A row with the texts every row has; the register functions fill in the rest.
Operation MakeRow(FileMode mode, PassKind pass, std::string command, std::string title,
                  std::string description, std::string progress, std::string done);

// Builds the block of a run: the fixed lines, the reserved lines (unless `userLines` gives
// them), the caller's lines, then the default of every key the caller left out.
std::string BuildBlock(const Operation& op, const std::string& userLines);

// The block the run reads: `prepare` applied, then checked (every key's value, then the
// operation's own check). Throws TavrikError with the reason to refuse the run; nothing has
// been touched then.
std::string PreparedBlock(const Operation& op, const std::string& block);

// Runs the operation over the queue with a block that PreparedBlock returned.
void RunPreparedOperation(const Operation& op, TQueue& queue, const std::string& prepared);

// Prepares and checks the block, then runs the operation over the queue.
void RunOperation(const Operation& op, TQueue& queue, const std::string& block);

// The name used for a file mode in messages and help ("Websites").
std::string_view FileModeName(FileMode mode);

}  // namespace tavrik
