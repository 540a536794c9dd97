#include "undo/Undo.h"

#include <sys/stat.h>
#include <unistd.h>

#include "platform/ProgramFolder.h"
#include "platform/SafeFile.h"
#include "undo/ArchiveRestore.h"
#include "undo/UndoArchive.h"

namespace tavrik {

TUndo::TUndo(const std::vector<std::string>& queuedFiles, std::string archiveFolder,
             IUndoView* view)
    : queuedFiles_(queuedFiles), folder_(std::move(archiveFolder)), view_(view) {
    while (folder_.size() > 1 && folder_.back() == '/') folder_.pop_back();
    ShowState();
}

TUndo::~TUndo() {
    if (afterRunPending_) SetReplaceHook({});
    for (const auto& archive : archives_) RemoveUndoArchive(archive);
}

std::string TUndo::DefaultArchiveFolder() {
    std::string program = ProgramFolder();
    if (MayWriteProgramFolder(program)) return program;
    std::string data = UserDataFolder();
    MakeUserFolder(data);  // a failure shows as "Cannot write to archive" at the first snapshot
    return data;
}

std::string TUndo::NextArchiveName() const {
    for (int n = 1;; ++n) {
        std::string candidate = folder_ + "/" + std::to_string(n) + ".dat";
        struct stat st;
        if (::lstat(candidate.c_str(), &st) != 0) return candidate;
    }
}

void TUndo::Report(const std::string& text) {
    if (view_) view_->ShowUndoError(text);
}

void TUndo::ShowState() {
    if (!view_) return;
    if (descriptions_.empty()) {
        view_->SetUndoAction("Undo", "Undo", false);
    } else {
        view_->SetUndoAction("Undo " + descriptions_.front(), "Undo " + descriptions_.front(),
                             true);
    }
}

void TUndo::Snapshot(const std::string& description) {
    TakeSnapshot(SnapshotRequest{description});
}

void TUndo::TakeSnapshot(const SnapshotRequest& request) {
    TakeSnapshotOf(request, queuedFiles_);
}

void TUndo::TakeSnapshotOf(const SnapshotRequest& request, const std::vector<std::string>& files) {
    const std::string& description = request.description;
    if (levels_ == 0) return;
    renameReported_ = false;
    afterRunPending_ = false;
    // The links of the run before are complete (or that run never recorded its end).
    SetReplaceHook({});
    while (static_cast<int>(archives_.size()) >= levels_) {
        RemoveUndoArchive(archives_.back());
        archives_.pop_back();
        descriptions_.pop_back();
    }
    const std::string archive = NextArchiveName();
    try {
        // A linked snapshot links each file just before the run replaces it.
        SetReplaceHook(WriteSnapshotArchive(archive, files, request));
    } catch (const UndoArchiveError& e) {
        // Nothing was written at the archive's name: the run goes on without this level.
        Report(std::string(e.what()) + "\n" + e.Path());
        ShowState();
        return;
    }
    descriptions_.insert(descriptions_.begin(), description);
    archives_.insert(archives_.begin(), archive);
    afterRunPending_ = true;
    if (view_) view_->SetUndoAction("Undo " + description, "Undo  " + description, true);
}

void TUndo::Renamed(const std::string& from, const std::string& to) {
    if (!afterRunPending_ || archives_.empty()) return;
    try {
        AppendRenameRecord(archives_.front(), from, to);
    } catch (const UndoArchiveError& e) {
        if (!renameReported_) Report(std::string(e.what()) + "\n" + e.Path());
        renameReported_ = true;
    }
}

void TUndo::RecordRename(const std::string& description, const std::string& from,
                         const std::string& to) {
    SnapshotRequest request{description, SnapshotKind::Names};
    // The archive's base folder is the folder both names are in.
    TakeSnapshotOf(request, {to});
    Renamed(from, to);
    RecordAfterRun();
}

void TUndo::RecordAfterRun() {
    if (!afterRunPending_ || archives_.empty()) return;
    SetReplaceHook({});
    afterRunPending_ = false;
    try {
        RecordAfterRunState(archives_.front(), queuedFiles_);
    } catch (const UndoArchiveError& e) {
        // Undo will then treat every file as changed and ask before restoring.
        Report(std::string(e.what()) + "\n" + e.Path());
    }
}

namespace {

// "N files were changed after the run: restore them anyway?" and the files with their reasons.
std::string ConflictQuestion(const RestorePlan& plan) {
    const std::size_t n = plan.conflicts.size();
    std::string text = std::to_string(n) + (n == 1 ? " file was" : " files were") +
                       " changed after the run: restore them anyway?\n";
    constexpr std::size_t kShown = 20;
    for (std::size_t i = 0; i < n && i < kShown; ++i) {
        text += "\n" + plan.conflicts[i].path + ": " + plan.conflicts[i].reason;
    }
    if (n > kShown) text += "\nand " + std::to_string(n - kShown) + " more";
    return text;
}

// "N files were not restored:" and each with its reason.
std::string NotRestored(const std::vector<RestoreConflict>& left) {
    const std::size_t n = left.size();
    std::string text =
        std::to_string(n) + (n == 1 ? " file was" : " files were") + " not restored:\n";
    constexpr std::size_t kShown = 20;
    for (std::size_t i = 0; i < n && i < kShown; ++i) {
        text += "\n" + left[i].path + ": " + left[i].reason;
    }
    if (n > kShown) text += "\nand " + std::to_string(n - kShown) + " more";
    return text;
}

}  // namespace

bool TUndo::Undo() {
    if (archives_.empty()) return true;
    const std::string archive = archives_.front();
    RestorePlan plan;
    lastRenames_.clear();
    try {
        plan = PlanRestore(archive);
        lastRenames_ = plan.renames;
        // A conversion's output gives way to its source, as a rename taken back would.
        for (const Replacement& r : plan.replacements) {
            lastRenames_.push_back({r.source, r.output.path, 0});
        }
        const bool force = !plan.conflicts.empty();
        if (force && !(view_ && view_->AskRestoreAnyway(ConflictQuestion(plan)))) return false;
        const std::vector<RestoreConflict> left = RestoreUndoArchive(archive, force);
        if (!left.empty()) {
            // The others are back; the archive stays so a second try finishes the rest.
            Report(NotRestored(left) + "\nThe undo archive " + archive + " is kept.");
            return false;
        }
    } catch (const UndoArchiveError& e) {
        // Keep the archive for another try after the user has mended the cause.
        Report(std::string(e.what()) + "\n" + e.Path() + "\nThe undo archive " + archive +
               " is kept.");
        return false;
    }
    RemoveUndoArchive(archive);
    archives_.erase(archives_.begin());
    descriptions_.erase(descriptions_.begin());
    ShowState();
    if (view_ && !plan.created.empty()) {
        std::string text = "These files were created by the run and are left in place:\n";
        for (const std::string& path : plan.created) text += "\n" + path;
        view_->ShowUndoNote(text);
    }
    return true;
}

}  // namespace tavrik
