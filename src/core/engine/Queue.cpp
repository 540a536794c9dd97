#include "engine/Queue.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "base/Errors.h"
#include "base/KeptLineEnds.h"
#include "base/TextLines.h"
#include "base/UnifiedDiff.h"
#include "engine/ParamBlock.h"
#include "engine/StatusText.h"
#include "files/Renaming.h"
#include "platform/FdIo.h"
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

// File size, or -1 when the path names no file.
std::int64_t SizeOf(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? static_cast<std::int64_t>(st.st_size) : -1;
}

// Gives the rewritten file back the modification time it had when it was read.
void RestoreModified(const std::string& path, const FileStamp& stamp) {
    const timespec times[2] = {{0, UTIME_OMIT}, stamp.modified};
    if (::utimensat(AT_FDCWD, path.c_str(), times, 0) != 0) {
        Fail("Could not keep the date of %s.", {path});
    }
}

// The refusals of a rewrite that a dry run can tell without writing: a file without write
// permission (read-only for root too, as the writer has it) or a folder that takes no new file.
void CheckRewritable(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return;
    const bool root = ::geteuid() == 0;
    const std::string folder = path.substr(0, path.find_last_of('/') + 1);
    if ((st.st_mode & 0222) == 0 ||
        (!root && (::access(path.c_str(), W_OK) != 0 || ::access(folder.c_str(), W_OK) != 0))) {
        Fail("Cannot create file %s: %s; the file is unchanged", {path, SystemReason(EACCES)});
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
                    std::optional<std::string> result = compute(i);
                    if (result) {
                        if (style.statusAt == StatusAt::BeforeCommit) showCounter(i);
                        commit(i, *result);
                    }
                } catch (const std::exception& e) {
                    outcome.status = FileStatus::Failed;
                    outcome.reason = e.what();
                    if (observer_) observer_->FileFinished(i, outcome);
                    if (!options_.keepGoing) throw;
                }
                if (observer_ && outcome.status != FileStatus::Failed) {
                    observer_->FileFinished(i, outcome);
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
        if (SizeOf(path) < 0) {
            outcome.reason = "not found";
            return;
        }
        if (SizeOf(newPath) >= 0) {
            outcome.reason = "a file named " + newPath + " exists";
            return;
        }
        outcome.status = FileStatus::Changed;
        outcome.newPath = newPath;
        outcome.preview = path + " -> " + newPath;
        return;
    }
    if (RenameNoReplace(path, newPath)) {
        Replace(position, newPath);
        outcome.status = FileStatus::Changed;
        outcome.newPath = newPath;
        if (snapshotTaken_) snapshots_->Renamed(path, newPath);
    } else {
        outcome.reason = "not renamed to " + newPath;
    }
}

void TQueue::TextPass(const TextCallback& callback, const std::string& block) {
    PassStyle style;
    style.progress = ParamValue(block, "_PROGRESS");
    style.done = ParamValue(block, "_DONE");
    style.description = ParamValue(block, "_DESCRIPTION");
    std::string callBlock, raw, converted;
    FileStamp stamp;  // what was read, so the write can tell whether the file changed meanwhile
    const ComputeStep compute = [&](int i) -> std::optional<std::string> {
        const std::string& path = files_[i];
        callBlock.assign(block);
        callBlock += kCrLf;
        callBlock += "_FILENAME=";
        callBlock += path;
        // A file that is gone is skipped; one that is there is read in one go.
        if (!ReadRegularFile(path, raw, &stamp)) {
            outcomes_[i].status = FileStatus::Skipped;
            outcomes_[i].reason = "not found";
            return std::nullopt;
        }
        outcomes_[i].bytesBefore = static_cast<std::int64_t>(raw.size());
        // Text with NUL bytes is not single-byte text (UTF-16, binary): leave it.
        if (std::memchr(raw.data(), '\0', raw.size()) != nullptr) {
            outcomes_[i].status = FileStatus::Skipped;
            outcomes_[i].reason = "contains NUL bytes";
            if (observer_) observer_->FileSkipped(path, "contains NUL bytes");
            return std::nullopt;
        }
        // `raw` stays as read: the commit compares with it and takes its line ends from it.
        if (IsCrLfLines(raw)) return callback(raw, callBlock);
        converted = ToCrLfLines(raw);
        return callback(converted, callBlock);
    };
    const CommitStep commit = [&](int i, std::string& result) {
        std::string written;
        if (options_.lineEnds == LineEnds::Keep) {
            written = WithKeptLineEnds(raw, result);
        } else if (IsCrLfLines(result)) {
            written = std::move(result);
        } else {
            written = ToCrLfLines(result);
        }
        FileOutcome& outcome = outcomes_[i];
        outcome.bytesAfter = static_cast<std::int64_t>(written.size());
        // Bytes that are already there are not written again: the file keeps its time and inode.
        if (written == raw) return;
        outcome.status = FileStatus::Changed;
        if (options_.dryRun) {
            CheckRewritable(files_[i]);
            outcome.preview = UnifiedDiff(files_[i], raw, written);
            if (outcome.preview.empty())
                outcome.preview = files_[i] + ": only the line ends change\n";
            return;
        }
        WriteFileSafely(files_[i], written, &stamp);
        if (options_.keepDates) RestoreModified(files_[i], stamp);
    };
    RunPass(style, compute, commit);
}

void TQueue::FilePass(const FileCallback& callback, const std::string& block,
                      const PreviewCallback& preview) {
    PassStyle style;
    style.progress = ParamValue(block, "_PROGRESS");
    style.done = ParamValue(block, "_DONE");
    style.description = ParamValue(block, "_DESCRIPTION");
    style.statusAt = PassStyle::StatusAt::AfterCommit;
    if (options_.dryRun) {
        if (!preview) Fail("This operation cannot be previewed; nothing was changed.");
        // The preview reads what it needs and throws what the callback would; the queue keeps
        // its paths, as nothing was renamed.
        RunPass(
            style,
            [&](int i) -> std::optional<std::string> {
                FileOutcome& outcome = outcomes_[i];
                outcome.bytesBefore = SizeOf(files_[i]);
                FilePreview described = preview(files_[i]);
                outcome.status = described.status;
                outcome.reason = std::move(described.reason);
                outcome.preview = std::move(described.text);
                if (described.newPath != files_[i]) outcome.newPath = std::move(described.newPath);
                return std::nullopt;
            },
            [](int, std::string&) {});
        return;
    }
    RunPass(
        style,
        [&](int i) -> std::optional<std::string> {
            outcomes_[i].bytesBefore = SizeOf(files_[i]);
            return callback(files_[i], block);
        },
        [&](int i, std::string& result) {
            // The operation writes the file itself; whether its bytes changed is not known.
            // A file that was not there and still is not was left alone, not changed.
            FileOutcome& outcome = outcomes_[i];
            outcome.bytesAfter = SizeOf(result);
            if (outcome.bytesBefore < 0 && outcome.bytesAfter < 0 && result == files_[i]) {
                outcome.status = FileStatus::Skipped;
                outcome.reason = "not found";
                return;
            }
            outcome.status = FileStatus::Changed;
            if (result != files_[i]) outcome.newPath = result;
            Replace(i, result);
        });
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
    style.description = ParamValue(block, "_DESCRIPTION");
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
