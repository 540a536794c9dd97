#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Queue.h"

namespace tavrik {

// The four file modes of the main window, in tab order.
enum class FileMode { Images, Audio, Websites, Generic };

// How an operation runs over the queue.
enum class PassKind { Text, File, Swop, Extension, Case };

// The kind of value a key takes; the command line's help and the dialogs' controls use it.
enum class KeyType { Text, Flag, Integer, Choice, Colour, PackedLines, Path };

// One key of an operation's parameter block.
struct OperationKey {
    std::string name;          // "TAG", "BOUNDING_RECT"
    KeyType type = KeyType::Text;
    std::string defaultValue;  // written when the caller gives none (empty: nothing written)
    std::string help;          // one line for `tavrik-batch help`
    std::vector<std::string> choices;  // for KeyType::Choice: the texts of positions 0, 1, ...
};

// One batch operation: a row of the operation table.
struct Operation {
    std::string command;      // command name of tavrik-batch ("remove-tag")
    std::string title;        // as on the toolbar ("Remove Tag")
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
    // Checks a complete block before the run; returns the reason to refuse it, or empty.
    std::function<std::string(const std::string& block)> check;
    // Called by RunOperation after `check`, before the pass, with the block and the queued
    // files: for an operation whose files depend on each other (conversion output names).
    std::function<void(const std::string& block, const std::vector<std::string>& files)>
        beginRun;
    // Turns a block given on the command line into the block the callback reads (for example a
    // list file named by a key into the keys it holds); throws TavrikError on bad input.
    std::function<std::string(const std::string& block)> prepare;

    bool Undoable() const { return !description.empty(); }
    // False while the operation's callback is not built yet.
    bool Available() const;
    const OperationKey* FindKey(std::string_view name) const;
};

// Every batch operation, in toolbar order per file mode.
class OperationTable {
public:
    // The table with all rows; callbacks are bound by the subsystems' register functions.
    static OperationTable WithAllRows();

    Operation* Find(std::string_view command);
    const Operation* Find(std::string_view command) const;
    const std::vector<Operation>& Rows() const { return rows_; }
    std::vector<const Operation*> RowsOfMode(FileMode mode) const;

    // Binds a text-pass callback and the keys of its block to the named row.
    void BindText(std::string_view command, TextCallback callback, std::vector<OperationKey> keys);
    // Binds a file-pass callback and the keys of its block to the named row.
    void BindFile(std::string_view command, FileCallback callback, std::vector<OperationKey> keys);

private:
    Operation& Row(std::string_view command);
    std::vector<Operation> rows_;
};

// The table with every subsystem's operations bound: the one place they are all registered.
const OperationTable& Operations();

// Builds the block of a run: the fixed lines, the reserved lines (unless `userLines` gives
// them), the caller's lines, then the default of every key the caller left out.
std::string BuildBlock(const Operation& op, const std::string& userLines);

// Runs the operation over the queue with the given block, through its pass.
void RunOperation(const Operation& op, TQueue& queue, const std::string& block);

// The name used for a file mode in messages and help ("Websites").
std::string_view FileModeName(FileMode mode);

}  // namespace tavrik
