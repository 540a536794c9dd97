// The file passes of TQueue: operations that write their files themselves (the image
// operations, the tag editors), one at a time or staged ahead by workers.

#include <sys/stat.h>

#include <exception>
#include <memory>
#include <set>
#include <utility>

#include "base/Errors.h"
#include "engine/OrderedWork.h"
#include "engine/ParamBlock.h"
#include "engine/Queue.h"
#include "platform/SafeFile.h"

namespace tavrik {

namespace {

// One file as a worker left it: its commit step or the failure met, and what the file was when
// the worker found it.
struct StagedFile {
    FileCommit commit;
    std::exception_ptr failure;
    std::int64_t bytesBefore = -1;       // -1: there was no file
    std::pair<dev_t, ino_t> identity{};  // of the file a link leads to
};

}  // namespace

void TQueue::FilePass(const FileCallback& callback, const std::string& block,
                      const PreviewCallback& preview) {
    if (options_.dryRun) {
        PassStyle style = PassStyle::FromBlock(block);
        style.statusAt = PassStyle::StatusAt::AfterCommit;
        if (!preview) Fail("This operation cannot be previewed; nothing was changed.");
        // The preview reads what it needs and throws what the callback would; the queue keeps
        // its paths, as nothing was renamed.
        RunPass(
            style,
            [&](int i) -> std::optional<std::string> {
                if (NamedTwice(i)) return std::nullopt;
                FileOutcome& outcome = outcomes_[i];
                outcome.bytesBefore = SizeOfFile(files_[i]);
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
    // The callback writes as it goes, so each file is done in its turn, on this thread.
    const StagedFileCallback inTurn = [&callback](const std::string& path,
                                                  const std::string& b) -> FileCommit {
        return [result = callback(path, b)] { return result; };
    };
    RunFilePass(inTurn, block, 1);
}

void TQueue::StagedFilePass(const StagedFileCallback& callback, const std::string& block) {
    if (options_.dryRun) {
        FilePass(FileCallback(), block);  // refuses: the dry run goes through the preview
        return;
    }
    RunFilePass(callback, block, options_.Workers());
}

void TQueue::RunFilePass(const StagedFileCallback& callback, const std::string& block, int jobs) {
    PassStyle style = PassStyle::FromBlock(block);
    style.statusAt = PassStyle::StatusAt::AfterCommit;
    const auto stage = [&](int i) {
        StagedFile staged;
        if (NamedTwice(i)) return staged;
        struct stat st {};
        if (::stat(files_[i].c_str(), &st) == 0) {
            staged.bytesBefore = static_cast<std::int64_t>(st.st_size);
            staged.identity = {st.st_dev, st.st_ino};
        }
        try {
            staged.commit = callback(files_[i], block);
        } catch (...) {
            staged.failure = std::current_exception();
        }
        return staged;
    };
    // Workers start with the first file, after the snapshot; whatever they staged beyond a
    // failure or a stop is dropped, with its temporary, when the pass returns.
    std::unique_ptr<OrderedWork<StagedFile>> work;
    StagedFile pending;
    const std::function<void()> whileWaiting = WhileWaiting();
    // The files this pass replaced: another queued name of one of them (a link) was perhaps
    // staged from the content before, and is staged again from what is there now, as one file
    // at a time would.
    std::set<std::pair<dev_t, ino_t>> replaced;
    RunPass(
        style,
        [&](int i) -> std::optional<std::string> {
            if (!work) {
                work = std::make_unique<OrderedWork<StagedFile>>(Count(), jobs, stage,
                                                                 options_.stopRequested);
            }
            pending = work->Take(i, whileWaiting);
            if (NamedTwice(i)) return std::nullopt;
            if (jobs > 1 && pending.bytesBefore >= 0 && replaced.count(pending.identity) != 0) {
                pending = StagedFile{};
                pending = stage(i);
            }
            outcomes_[i].bytesBefore = pending.bytesBefore;
            if (pending.failure) std::rethrow_exception(pending.failure);
            std::string result = pending.commit();
            if (pending.bytesBefore >= 0) replaced.insert(pending.identity);
            return result;
        },
        [&](int i, std::string& result) {
            // The operation writes the file itself; whether its bytes changed is not known.
            // A file that was not there and still is not was left alone, not changed.
            FileOutcome& outcome = outcomes_[i];
            outcome.bytesAfter = SizeOfFile(result);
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

}  // namespace tavrik
