#include "engine/Queue.h"

#include <cstring>

#include "base/Errors.h"
#include "engine/ParamBlock.h"
#include "engine/StatusText.h"
#include "base/TextLines.h"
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

bool TQueue::Contains(const std::string& path) const { return index_.count(path) != 0; }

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

void TQueue::EndPass(const std::string& doneText, bool raiseDone) {
    if (!observer_) return;
    observer_->SetProgress(0, Count());
    observer_->SetStatus(CompletionStatus(doneText));
    observer_->SetBusy(false);
    if (raiseDone) observer_->Done();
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

void TQueue::TextPass(const TextCallback& callback, const std::string& block) {
    const std::string progress = ParamValue(block, "_PROGRESS");
    const std::string description = ParamValue(block, "_DESCRIPTION");
    BeginPass(true);
    lastFailedFile_.clear();
    int current = -1;
    RunGuarded(
        [&] {
            if (!description.empty() && snapshots_) snapshots_->Snapshot(description);
            const int count = Count();
            std::string callBlock, raw;
            FileStamp stamp;
            for (int i = 0; i < count; ++i) {
                current = i;
                const std::string& path = files_[i];
                callBlock.assign(block);
                callBlock += kCrLf;
                callBlock += "_FILENAME=";
                callBlock += path;
                ShowStatus(FileCounter(i + 1, count) + " " + progress);
                // A file that is gone is skipped; one that is there is read in one go.
                if (ReadRegularFile(path, raw, &stamp)) {
                    // Text with NUL bytes is not single-byte text (UTF-16, binary): leave it.
                    if (std::memchr(raw.data(), '\0', raw.size()) != nullptr) {
                        if (observer_) observer_->FileSkipped(path, "contains NUL bytes");
                    } else {
                        std::string text = IsCrLfLines(raw) ? std::move(raw) : ToCrLfLines(raw);
                        std::string result = callback(text, callBlock);
                        if (IsCrLfLines(result)) {
                            WriteFileSafely(path, result, &stamp);
                        } else {
                            WriteFileSafely(path, ToCrLfLines(result), &stamp);
                        }
                    }
                }
                if (observer_) {
                    observer_->SetProgress(i + 1, count);
                    observer_->ProcessEvents();
                }
            }
        },
        [&] {
            if (current >= 0) lastFailedFile_ = files_[current];
            ResetAfterError(true);
        });
    EndPass(ParamValue(block, "_DONE"), true);
}

void TQueue::FilePass(const FileCallback& callback, const std::string& block) {
    const std::string progress = ParamValue(block, "_PROGRESS");
    const std::string description = ParamValue(block, "_DESCRIPTION");
    BeginPass(true);
    lastFailedFile_.clear();
    int current = -1;
    RunGuarded(
        [&] {
            if (!description.empty() && snapshots_) snapshots_->Snapshot(description);
            const int count = Count();
            for (int i = 0; i < count; ++i) {
                current = i;
                std::string result = callback(files_[i], block);
                Replace(i, result);
                ShowStatus(FileCounter(i + 1, count) + " " + progress);
                if (observer_) {
                    observer_->SetProgress(i + 1, count);
                    observer_->ProcessEvents();
                }
            }
        },
        [&] {
            if (current >= 0) lastFailedFile_ = files_[current];
            ResetAfterError(true);
        });
    EndPass(ParamValue(block, "_DONE"), true);
}

void TQueue::SwopComponentsPass(const std::string& block) {
    const std::string separator = ParamValue(block, "SEPARATOR");
    const bool ignoreMany = ParamFlag(block, "IGNORE_MORE_THAN_ONE");
    const std::string progress = ParamValue(block, "_PROGRESS");
    if (separator.empty()) Fail("The separator character is empty; nothing was renamed.");
    BeginPass(false);
    const int count = Count();
    std::vector<std::string> renamed;
    renamed.reserve(files_.size());
    for (int i = 0; i < count; ++i) {
        ShowStatus(FileCounter(i + 1, count) + progress);
        renamed.push_back(SwopFileNameComponents(files_[i], separator[0], ignoreMany));
        if (observer_) {
            observer_->ProcessEvents();
            observer_->SetProgress(i + 1, count);
        }
    }
    files_ = std::move(renamed);
    index_.clear();
    index_.insert(files_.begin(), files_.end());
    if (observer_) {
        observer_->SetProgress(0, count);
        observer_->SetStatus(CompletionStatus(ParamValue(block, "_DONE")));
    }
}

void TQueue::ChangeExtensionPass(const std::string& mask, const std::string& extension) {
    if (extension.empty() || extension == ".") {
        Fail("The new extension is empty; nothing was renamed.");
    }
    const std::string target = extension[0] == '.' ? extension : "." + extension;
    const FileMask compiled(mask);
    BeginPass(true);
    const int count = Count();
    for (int i = 0; i < count; ++i) {
        const std::string path = files_[i];
        if (compiled.Matches(path)) {
            ShowStatus(FileCounter(i + 1, count) + " " + kChangingExtensions);
            std::string newPath = ChangedExtensionPath(path, target);
            if (newPath != path && RenameNoReplace(path, newPath)) Replace(i, newPath);
        }
        if (observer_) observer_->SetProgress(i + 1, count);
    }
    EndPass(kDoneChangingExtensions, true);
}

void TQueue::FileNameCasePass(bool lower) {
    const std::string progress =
        lower ? "Making filenames lowercase..." : "Making filenames uppercase...";
    const std::string done =
        lower ? "Done making filenames lowercase." : "Done making filenames uppercase.";
    BeginPass(true);
    const int count = Count();
    for (int i = 0; i < count; ++i) {
        ShowStatus(FileCounter(i + 1, count) + " " + progress);
        const std::string path = files_[i];
        std::string newPath = RecasedPath(path, lower);
        if (newPath != path && RenameNoReplace(path, newPath)) Replace(i, newPath);
        if (observer_) {
            observer_->SetProgress(i + 1, count);
            observer_->ProcessEvents();
        }
    }
    EndPass(done, true);
}

}  // namespace tavrik
