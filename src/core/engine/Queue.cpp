#include "engine/Queue.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <set>
#include <utility>

#include "base/Errors.h"
#include "base/TextLines.h"
#include "engine/OrderedWork.h"
#include "engine/ParamBlock.h"
#include "engine/PreparedText.h"
#include "engine/StatusText.h"
#include "files/Renaming.h"
#include "platform/FileMask.h"
#include "platform/SafeFile.h"

namespace tavrik {

namespace {


constexpr const char* kChangingExtensions = "Changing file extensions...";
constexpr const char* kDoneChangingExtensions = "Done changing file extensions.";

// How many pages the text pass's workers may have staged ahead of the commits. Staged pages
// wait on disk, each holding a descriptor: a long window costs little and lets the workers go
// on through a slow commit (a rename whose old file the file system frees then) instead of
// waiting for it, and then waking it (2,000 pages on two workers: 248 ms with a window of 4,
// 227 ms with 16, 218 ms with 64).
constexpr int kStagedPagesAhead = 32;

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

void TQueue::Rename(const std::string& from, const std::string& to) {
    if (!Contains(from) || Contains(to)) return;
    for (int i = 0; i < Count(); ++i) {
        if (files_[i] == from) {
            Replace(i, to);
            return;
        }
    }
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

std::function<void()> TQueue::WhileWaiting() const {
    if (!observer_) return {};
    return [observer = observer_] { observer->KeepResponsive(); };
}

bool TQueue::StopRequested() const {
    return options_.stopRequested && options_.stopRequested->load();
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

TQueue::PassStyle TQueue::PassStyle::FromBlock(const std::string& block) {
    PassStyle style;
    style.progress = ParamValue(block, "_PROGRESS");
    style.done = ParamValue(block, "_DONE");
    style.description = ParamValue(block, "_DESCRIPTION");
    return style;
}

void TQueue::FindNamedTwice(bool renames) {
    namedTwice_.clear();
    if (renames) return;
    std::set<std::pair<dev_t, ino_t>> seen;
    for (size_t i = 0; i < files_.size(); ++i) {
        struct stat st;
        if (::stat(files_[i].c_str(), &st) != 0) continue;
        if (seen.insert({st.st_dev, st.st_ino}).second) continue;
        namedTwice_.resize(files_.size(), 0);
        namedTwice_[i] = 1;
    }
}

void TQueue::RunPass(const PassStyle& style, const ComputeStep& compute, const CommitStep& commit) {
    using StatusAt = PassStyle::StatusAt;
    BeginPass(style.busy);
    lastFailedFile_.clear();
    int current = -1;
    const int count = Count();
    stopped_ = false;
    outcomes_.assign(count, FileOutcome{});
    for (int i = 0; i < count; ++i) {
        outcomes_[i].path = files_[i];
        outcomes_[i].reason = kNotReached;
    }
    FindNamedTwice(style.renames);
    auto showCounter = [&](int i) {
        ShowStatus(FileCounter(i + 1, count) + (style.spaceAfterCounter ? " " : "") +
                   style.progress);
    };
    RunGuarded(
        [&] {
            TakeSnapshot(style);
            for (int i = 0; i < count; ++i) {
                if (StopRequested()) {
                    stopped_ = true;
                    break;
                }
                current = i;
                FileOutcome& outcome = outcomes_[i];
                outcome = FileOutcome{};
                outcome.path = files_[i];
                outcome.status = FileStatus::Unchanged;
                try {
                    if (style.statusAt == StatusAt::BeforeCompute) showCounter(i);
                    // A file named twice is still handed through compute, which takes
                    // the workers' (empty) result for it in its turn.
                    std::optional<std::string> result = compute(i);
                    if (NamedTwice(i)) {
                        outcome = FileOutcome{};
                        outcome.path = files_[i];
                        outcome.reason = kNamedTwice;
                        if (observer_) observer_->FileSkipped(files_[i], kNamedTwice);
                        result.reset();
                    }
                    if (result) {
                        if (style.statusAt == StatusAt::BeforeCommit) showCounter(i);
                        commit(i, *result);
                    }
                } catch (const std::exception& e) {
                    outcome.status = FileStatus::Failed;
                    outcome.reason = ErrorText(e);
                    if (observer_) observer_->FileFinished(i, outcome);
                    if (!options_.keepGoing) {
                        // Said in words where the library's text would not do.
                        if (outcome.reason != e.what()) throw TavrikError(outcome.reason);
                        throw;
                    }
                }
                if (observer_ && outcome.status != FileStatus::Failed) {
                    observer_->FileFinished(i, outcome);
                }
                if (!options_.keepPreviews) std::string().swap(outcome.preview);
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
    // A pass stopped on request did not complete; the front end says how far it came.
    if (!stopped_) observer_->SetStatus(CompletionStatus(style.done));
    if (!style.raiseDone) return;
    observer_->SetBusy(false);
    observer_->Done();
}

void TQueue::CommitRename(int position, const std::string& newPath) {
    const std::string path = files_[position];
    if (newPath == path) return;
    FileOutcome& outcome = outcomes_[position];
    if (options_.dryRun) {
        // The same refusals as RenameNoReplace: a file that is gone, a name that is taken.
        if (SizeOfFile(path) < 0) {
            outcome.reason = "not found";
            return;
        }
        if (SizeOfFile(newPath) >= 0) {
            outcome.reason = "a file named " + newPath + " exists";
            return;
        }
        outcome.status = FileStatus::Changed;
        outcome.newPath = newPath;
        outcome.preview = path + " -> " + newPath;
        return;
    }
    // Recorded before it is made: a kill in between leaves a record undo passes over, never a
    // rename undo does not know of.
    if (snapshotTaken_) snapshots_->Renamed(path, newPath);
    if (RenameNoReplace(path, newPath)) {
        Replace(position, newPath);
        outcome.status = FileStatus::Changed;
        outcome.newPath = newPath;
    } else {
        outcome.reason = "not renamed to " + newPath;
    }
}

void TQueue::TextPass(const TextCallback& callback, const std::string& block) {
    PassStyle style = PassStyle::FromBlock(block);
    // A linked undo snapshot takes the checksums of what the pass read and wrote from it (the
    // snapshot is taken before the workers start).
    const auto prepare = [&](int i) {
        if (NamedTwice(i)) return PreparedText{};
        const bool checksums = snapshotTaken_ && snapshotKind_ == SnapshotKind::Linked;
        return PrepareTextFile(files_[i], callback, block, options_, checksums);
    };
    // Workers read, transform and stage the files ahead; this thread commits them in queue
    // order. They start with the first file, after the snapshot, and whatever they prepared
    // beyond a failure or a stop is dropped when the pass returns.
    std::unique_ptr<OrderedWork<PreparedText>> work;
    const int jobs = options_.Workers();
    PreparedText pending;
    const std::function<void()> whileWaiting = WhileWaiting();
    // The files this pass replaced: another queued name of one of them (a link) was perhaps
    // read before, and is prepared again from what is there now, as one file at a time would.
    std::set<std::pair<dev_t, ino_t>> replaced;
    const ComputeStep compute = [&](int i) -> std::optional<std::string> {
        if (!work) {
            work = std::make_unique<OrderedWork<PreparedText>>(
                Count(), jobs, prepare, options_.stopRequested, kStagedPagesAhead);
        }
        pending = work->Take(i, whileWaiting);
        if (!replaced.empty() && !pending.failure &&
            replaced.count({pending.stamp.device, pending.stamp.inode}) != 0) {
            pending = prepare(i);
        }
        outcomes_[i] = std::move(pending.outcome);
        if (pending.failure) std::rethrow_exception(pending.failure);
        if (pending.containsNul && observer_)
            observer_->FileSkipped(files_[i], "contains NUL bytes");
        if (!pending.staged) return std::nullopt;
        return std::string();
    };
    const CommitStep commit = [&](int, std::string&) {
        replaced.insert({pending.stamp.device, pending.stamp.inode});
        CommitPreparedText(pending, options_.keepDates);
    };
    RunPass(style, compute, commit);
}

void TQueue::SwopComponentsPass(const std::string& block) {
    const std::string separator = ParamValue(block, "SEPARATOR");
    const bool ignoreMany = ParamFlag(block, "IGNORE_MORE_THAN_ONE");
    if (separator.empty()) Fail("The separator character is empty; nothing was renamed.");
    PassStyle style = PassStyle::FromBlock(block);
    style.busy = false;
    style.spaceAfterCounter = false;
    style.eventsBeforeProgress = true;
    style.raiseDone = false;
    style.renames = true;
    RunPass(
        style,
        [&](int i) -> std::optional<std::string> {
            return SwoppedPath(files_[i], separator[0], ignoreMany);
        },
        [&](int i, std::string& newPath) { CommitRename(i, newPath); });
}

void TQueue::ChangeExtensionPass(const std::string& mask, const std::string& extension,
                                 const std::string& description) {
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
    style.description = description;
    style.renames = true;
    RunPass(
        style,
        [&](int i) -> std::optional<std::string> {
            if (!compiled.Matches(files_[i])) return std::nullopt;
            return ChangedExtensionPath(files_[i], target);
        },
        [&](int i, std::string& newPath) { CommitRename(i, newPath); });
}

void TQueue::FileNameCasePass(bool lower, const std::string& description) {
    PassStyle style;
    style.description = description;
    style.renames = true;
    style.progress = lower ? "Making filenames lowercase..." : "Making filenames uppercase...";
    style.done = lower ? "Done making filenames lowercase." : "Done making filenames uppercase.";
    RunPass(
        style, [&](int i) -> std::optional<std::string> { return RecasedPath(files_[i], lower); },
        [&](int i, std::string& newPath) { CommitRename(i, newPath); });
}

}  // namespace tavrik
