/*
 * Keeps undo snapshots as numbered archive files in one folder, newest first, with a parallel list
 * of their descriptions. Snapshot drops the oldest archives until there is room under the level
 * limit, then archives the queue's current files. Undo restores the newest archive, then deletes
 * it. ShowState keeps the view's undo action in step with the newest description.
 */
#include "engine/Undo.h"

#include <sys/stat.h>
#include <unistd.h>

#include "engine/Queue.h"
#include "platform/BackupArchive.h"
#include "platform/ProgramFolder.h"
#include "platform/SafeFile.h"

namespace tavrik {

TUndo::TUndo(const TQueue& queue, std::string archiveFolder, IUndoView* view)
    : queue_(queue), folder_(std::move(archiveFolder)), view_(view) {
    while (folder_.size() > 1 && folder_.back() == '/') folder_.pop_back();
    ShowState();
}

TUndo::~TUndo() {
    for (const auto& archive : archives_) ::unlink(archive.c_str());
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
        // lstat treats a dangling link as a name in use, so it is not reused.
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
        view_->SetUndoAction("Undo " + descriptions_.front(), "Undo " + descriptions_.front(), true);
    }
}

void TUndo::Snapshot(const std::string& description) {
    if (levels_ == 0) return;
    if (view_) view_->SetUndoAction("Undo " + description, "Undo  " + description, true);
    // The oldest archives sit at the back; when the list is already full, entries are removed
    // until one slot is free.
    while (static_cast<int>(archives_.size()) >= levels_) {
        ::unlink(archives_.back().c_str());
        archives_.pop_back();
        descriptions_.pop_back();
    }
    std::string archive = NextArchiveName();
    // The entry is listed before the write, so a failed write still leaves it in the lists.
    descriptions_.insert(descriptions_.begin(), description);
    archives_.insert(archives_.begin(), archive);
    try {
        WriteBackupArchive(archive, queue_.Files(), kUndoCompressionLevel);
    } catch (const BackupError& e) {
        // The snapshot stays listed with what it holds; the pass goes on.
        Report(std::string(e.what()) + "\n" + e.Path());
    }
}

bool TUndo::Undo() {
    // With nothing to undo, the call counts as a success.
    if (archives_.empty()) return true;
    try {
        RestoreBackupArchive(archives_.front());
    } catch (const BackupError& e) {
        // Keep the archive for another try after the user has mended the cause.
        Report(std::string(e.what()) + "\n" + e.Path() + "\nThe undo archive " +
               archives_.front() + " is kept.");
        return false;
    }
    ::unlink(archives_.front().c_str());
    archives_.erase(archives_.begin());
    descriptions_.erase(descriptions_.begin());
    ShowState();
    return true;
}

}  // namespace tavrik
