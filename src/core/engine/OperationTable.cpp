#include "engine/OperationTable.h"

#include "base/Errors.h"
#include "base/RunBuffers.h"
#include "engine/ParamBlock.h"
#include "engine/StatusText.h"
#include "platform/CommittedWrites.h"

namespace tavrik {

namespace {

bool SameKeyName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
        if (x != y) return false;
    }
    return true;
}

// Every key's value as the block gives it, against the key's type and range.
std::string KeysProblem(const Operation& op, const std::string& block) {
    for (const auto& key : op.keys) {
        std::string reason = KeyValueProblem(key, ParamValue(block, key.name));
        if (!reason.empty()) return reason;
    }
    return {};
}

}  // namespace

Operation MakeRow(FileMode mode, PassKind pass, std::string command, std::string title,
                  std::string description, std::string progress, std::string done) {
    Operation op;
    op.mode = mode;
    op.pass = pass;
    op.command = std::move(command);
    op.title = std::move(title);
    op.description = std::move(description);
    op.progress = std::move(progress);
    op.done = std::move(done);
    // A text pass writes every page anew beside it and renames it over the old one: the old
    // content needs no copy, only a link to it.
    if (pass == PassKind::Text) op.snapshot = SnapshotKind::Linked;
    return op;
}

bool Operation::Available() const {
    switch (pass) {
        case PassKind::Text:
            return static_cast<bool>(textCallback);
        case PassKind::File:
            return fileCallback || bindStagedFile;
        case PassKind::Generator:
            return static_cast<bool>(generate);
        default:
            return true;  // the renaming passes are built into the queue
    }
}

bool Operation::CanPreview() const {
    switch (pass) {
        case PassKind::File:
            return static_cast<bool>(bindPreview);
        case PassKind::Generator:
            return static_cast<bool>(bindGeneratorPreview);
        default:
            return true;  // text passes show a diff, renaming passes old and new names
    }
}

const OperationKey* Operation::FindKey(std::string_view name) const {
    for (const auto& k : keys) {
        if (SameKeyName(k.name, name)) return &k;
    }
    return nullptr;
}

std::string_view FileModeName(FileMode mode) {
    switch (mode) {
        case FileMode::Images:
            return "Images";
        case FileMode::Audio:
            return "Audio";
        case FileMode::Websites:
            return "Websites";
        case FileMode::Generic:
            return "Generic";
    }
    return "";
}

void OperationTable::Add(Operation row) {
    if (Find(row.command)) Fail("There is a second operation named '%s'.", {row.command});
    rows_.push_back(std::move(row));
}

Operation* OperationTable::Find(std::string_view command) {
    for (auto& op : rows_) {
        if (op.command == command) return &op;
    }
    return nullptr;
}

const Operation* OperationTable::Find(std::string_view command) const {
    return const_cast<OperationTable*>(this)->Find(command);
}

std::vector<const Operation*> OperationTable::RowsOfMode(FileMode mode) const {
    std::vector<const Operation*> out;
    for (const auto& op : rows_) {
        if (op.mode == mode) out.push_back(&op);
    }
    return out;
}

std::string BuildBlock(const Operation& op, const std::string& userLines) {
    std::string block = op.fixedLines;
    // A key counts as given when the caller wrote a line for it, even with an empty value.
    auto given = [&](std::string_view key) { return HasParam(userLines, key); };
    if (!given("_DESCRIPTION") && !op.description.empty()) {
        AppendParam(block, "_DESCRIPTION", op.description);
    }
    if (!given("_PROGRESS") && !op.progress.empty()) AppendParam(block, "_PROGRESS", op.progress);
    if (!given("_DONE") && !op.done.empty()) AppendParam(block, "_DONE", op.done);
    block += userLines;
    if (!userLines.empty() && userLines.back() != '\n') block += kCrLf;
    for (const auto& key : op.keys) {
        if (!key.defaultValue.empty() && !given(key.name)) {
            AppendParam(block, key.name, key.defaultValue);
        }
    }
    return block;
}

std::string PreparedBlock(const Operation& op, const std::string& block) {
    if (!op.Available()) {
        Fail("The operation '%s' is not available yet.", {op.command});
    }
    std::string prepared = op.prepare ? op.prepare(block) : block;
    std::string reason = KeysProblem(op, prepared);
    if (reason.empty() && op.check) reason = op.check(prepared);
    if (!reason.empty()) throw TavrikError(reason);
    return prepared;
}

void RunPreparedOperation(const Operation& op, TQueue& queue, const std::string& block) {
    // Picture buffers are reused from file to file and freed when the pass is over.
    RunBuffers buffers;
    // What the run commits is put on disk as it goes, so that its closing sync waits less.
    FlushAhead flushAhead;
    // The operation's snapshot kind holds for this run only.
    struct SnapshotKindScope {
        TQueue& queue;
        ~SnapshotKindScope() { queue.SetSnapshotKind(SnapshotKind::Whole); }
    } kindScope{queue};
    queue.SetSnapshotKind(op.snapshot, op.snapshotTail);
    if (op.beginRun) op.beginRun(block, queue.Files());
    switch (op.pass) {
        case PassKind::Text:
            if (op.extensionFirst) {
                // The snapshot holds the files under their old names, so that undo gives back
                // both their content and their names. A whole one: a file renamed but never
                // rewritten (it holds NUL bytes, or the run stopped first) is held as well.
                queue.SetSnapshotKind(SnapshotKind::Whole);
                queue.TakeSnapshotAhead(block);
                queue.ChangeExtensionPass("*.*", ParamValue(block, "EXTENSION"));
            }
            queue.TextPass(op.bindText ? op.bindText(block) : op.textCallback, block);
            break;
        case PassKind::File:
            if (queue.Options().dryRun && op.bindPreview) {
                queue.FilePass(FileCallback(), block, op.bindPreview(block));
                break;
            }
            if (op.bindStagedFile) {
                queue.StagedFilePass(op.bindStagedFile(block), block);
                break;
            }
            queue.FilePass(op.fileCallback, block);
            break;
        case PassKind::Swop:
            queue.SwopComponentsPass(block);
            break;
        case PassKind::Extension: {
            std::string mask = ParamValue(block, "MASK");
            queue.ChangeExtensionPass(mask.empty() ? "*.*" : mask, ParamValue(block, "EXTENSION"),
                                      ParamValue(block, "_DESCRIPTION"));
            break;
        }
        case PassKind::Case:
            queue.FileNameCasePass(ParamValue(block, "CASE") != "UPPER",
                                   ParamValue(block, "_DESCRIPTION"));
            break;
        case PassKind::Generator: {
            if (queue.Options().dryRun) {
                // Nothing is generated: a file pass describes what each queued file adds.
                const PreviewCallback preview = op.bindGeneratorPreview
                                                    ? op.bindGeneratorPreview(block, queue.Files())
                                                    : PreviewCallback();
                queue.FilePass(FileCallback(), block, preview);
                break;
            }
            IQueueObserver* observer = queue.Observer();
            try {
                op.generate(block, queue.Files(), observer, queue.Options());
            } catch (...) {
                queue.ResetAfterError(false);
                throw;
            }
            if (observer) observer->SetStatus(CompletionStatus(ParamValue(block, "_DONE")));
            break;
        }
    }
}

void RunOperation(const Operation& op, TQueue& queue, const std::string& block) {
    RunPreparedOperation(op, queue, PreparedBlock(op, block));
}

}  // namespace tavrik
