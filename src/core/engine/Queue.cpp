#include "engine/Queue.h"

#include <cstring>

#include "base/Errors.h"
#include "base/TextLines.h"
#include "engine/ParamBlock.h"
#include "engine/StatusText.h"
#include "files/Renaming.h"
#include "platform/FileMask.h"
#include "platform/SafeFile.h"

namespace tavrik {

namespace {

constexpr const char* kChangingExtensions = "Changing file extensions...";
constexpr const char* kDoneChangingExtensions = "Done changing file extensions.";

// Reports an error-free end or an error alike: the pass frame is reset either way.
template <typename Body, typename OnError>
void RunGuarded(Body&& body, OnError&& onError) {
    try {
        body();
    } catch (...) {
        onError();
        throw;
    }
}

}  // namespace

void TQueue::Add(const std::string& path) {
    if (index_.insert(path).second) files_.push_back(path);
}

void TQueue::Remove(const std::string& path) {
    if (index_.erase(path) == 0) return;
    for (auto it = files_.begin(); it != files_.end(); ++it) {
        if (*it == path) {
            files_.erase(it);
            return;
        }
    }
}

bool TQueue::Contains(const std::string& path) const {
    return index_.count(path) != 0;
}

void TQueue::Clear() {
    files_.clear();
    index_.clear();
}

void TQueue::Replace(int position, const std::string& path) {
    std::string& entry = files_[position];
    if (entry == path) return;
    index_.erase(entry);
    entry = path;
    index_.insert(path);
}

void TQueue::ShowStatus(const std::string& text) {
    if (observer_) observer_->SetStatus(text);
}

void TQueue::BeginPass(bool busy) {
    if (!observer_) return;
    observer_->SetProgress(0, Count());
    if (busy) observer_->SetBusy(true);
    observer_->ProcessEvents();
}

void TQueue::ResetAfterError(bool busy) {
    if (!observer_) return;
    observer_->SetProgress(0, Count());
    observer_->SetStatus(std::string());
    if (busy) observer_->SetBusy(false);
}

bool TQueue::ReadQueuedFile(int position, std::string& text) const {
    const std::string& path = files_[position];
    if (!RegularFileExists(path)) return false;
    text = ToCrLfLines(ReadFileBytes(path));
    return true;
}

void TQueue::WriteQueuedFile(int position, std::string_view text) const {
    const std::string& path = files_[position];
    if (!RegularFileExists(path)) return;
    if (IsCrLfLines(text)) {
        WriteFileSafely(path, text);
    } else {
        WriteFileSafely(path, ToCrLfLines(text));
    }
}

void TQueue::RunPass(const PassStyle& style, const ComputeStep& compute, const CommitStep& commit) {
    using StatusAt = PassStyle::StatusAt;
    BeginPass(style.busy);
    lastFailedFile_.clear();
    int current = -1;
    const int count = Count();
    auto showCounter = [&](int i) {
        ShowStatus(FileCounter(i + 1, count) + (style.spaceAfterCounter ? " " : "") +
                   style.progress);
    };
    RunGuarded(
        [&] {
            if (!style.description.empty() && snapshots_) snapshots_->Snapshot(style.description);
            for (int i = 0; i < count; ++i) {
                current = i;
                if (style.statusAt == StatusAt::BeforeCompute) showCounter(i);
                std::optional<std::string> result = compute(i);
                if (result) {
                    if (style.statusAt == StatusAt::BeforeCommit) showCounter(i);
                    commit(i, *result);
                }
                if (style.statusAt == StatusAt::AfterCommit) showCounter(i);
                if (!observer_) continue;
                if (style.eventsBeforeProgress) observer_->ProcessEvents();
                observer_->SetProgress(i + 1, count);
                if (style.processEvents && !style.eventsBeforeProgress) {
                    observer_->ProcessEvents();
                }
            }
        },
        [&] {
            if (current >= 0) lastFailedFile_ = files_[current];
            ResetAfterError(style.busy);
        });
    if (!observer_) return;
    observer_->SetProgress(0, count);
    observer_->SetStatus(CompletionStatus(style.done));
    if (!style.raiseDone) return;
    observer_->SetBusy(false);
    observer_->Done();
}

void TQueue::CommitRename(int position, const std::string& newPath) {
    const std::string path = files_[position];
    if (newPath != path && RenameNoReplace(path, newPath)) Replace(position, newPath);
}

void TQueue::TextPass(const TextCallback& callback, const std::string& block) {
    PassStyle style;
    style.progress = ParamValue(block, "_PROGRESS");
    style.done = ParamValue(block, "_DONE");
    style.description = ParamValue(block, "_DESCRIPTION");
    std::string callBlock, raw;
    FileStamp stamp;  // what was read, so the write can tell whether the file changed meanwhile
    const ComputeStep compute = [&](int i) -> std::optional<std::string> {
        const std::string& path = files_[i];
        callBlock.assign(block);
        callBlock += kCrLf;
        callBlock += "_FILENAME=";
        callBlock += path;
        // A file that is gone is skipped; one that is there is read in one go.
        if (!ReadRegularFile(path, raw, &stamp)) return std::nullopt;
        // Text with NUL bytes is not single-byte text (UTF-16, binary): leave it.
        if (std::memchr(raw.data(), '\0', raw.size()) != nullptr) {
            if (observer_) observer_->FileSkipped(path, "contains NUL bytes");
            return std::nullopt;
        }
        std::string text = IsCrLfLines(raw) ? std::move(raw) : ToCrLfLines(raw);
        return callback(text, callBlock);
    };
    const CommitStep commit = [&](int i, std::string& result) {
        if (IsCrLfLines(result)) {
            WriteFileSafely(files_[i], result, &stamp);
        } else {
            WriteFileSafely(files_[i], ToCrLfLines(result), &stamp);
        }
    };
    RunPass(style, compute, commit);
}

void TQueue::FilePass(const FileCallback& callback, const std::string& block) {
    PassStyle style;
    style.progress = ParamValue(block, "_PROGRESS");
    style.done = ParamValue(block, "_DONE");
    style.description = ParamValue(block, "_DESCRIPTION");
    style.statusAt = PassStyle::StatusAt::AfterCommit;
    RunPass(
        style, [&](int i) -> std::optional<std::string> { return callback(files_[i], block); },
        [&](int i, std::string& result) { Replace(i, result); });
}

void TQueue::SwopComponentsPass(const std::string& block) {
    const std::string separator = ParamValue(block, "SEPARATOR");
    const bool ignoreMany = ParamFlag(block, "IGNORE_MORE_THAN_ONE");
    if (separator.empty()) Fail("The separator character is empty; nothing was renamed.");
    PassStyle style;
    style.progress = ParamValue(block, "_PROGRESS");
    style.done = ParamValue(block, "_DONE");
    style.busy = false;
    style.spaceAfterCounter = false;
    style.eventsBeforeProgress = true;
    style.raiseDone = false;
    RunPass(
        style,
        [&](int i) -> std::optional<std::string> {
            return SwoppedPath(files_[i], separator[0], ignoreMany);
        },
        [&](int i, std::string& newPath) { CommitRename(i, newPath); });
}

void TQueue::ChangeExtensionPass(const std::string& mask, const std::string& extension) {
    if (extension.empty() || extension == ".") {
        Fail("The new extension is empty; nothing was renamed.");
    }
    const std::string target = extension[0] == '.' ? extension : "." + extension;
    const FileMask compiled(mask);
    PassStyle style;
    style.progress = kChangingExtensions;
    style.done = kDoneChangingExtensions;
    style.statusAt = PassStyle::StatusAt::BeforeCommit;  // only the files the mask selects
    style.processEvents = false;
    RunPass(
        style,
        [&](int i) -> std::optional<std::string> {
            if (!compiled.Matches(files_[i])) return std::nullopt;
            return ChangedExtensionPath(files_[i], target);
        },
        [&](int i, std::string& newPath) { CommitRename(i, newPath); });
}

void TQueue::FileNameCasePass(bool lower) {
    PassStyle style;
    style.progress = lower ? "Making filenames lowercase..." : "Making filenames uppercase...";
    style.done = lower ? "Done making filenames lowercase." : "Done making filenames uppercase.";
    RunPass(
        style, [&](int i) -> std::optional<std::string> { return RecasedPath(files_[i], lower); },
        [&](int i, std::string& newPath) { CommitRename(i, newPath); });
}

}  // namespace tavrik
