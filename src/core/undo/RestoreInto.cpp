/*
 * Moves an undo under a folder the user named. IntoFolder resolves and checks that folder, Reroot
 * rewrites the archive's entries and renames from its base folder to it, CheckEntryInto flags an
 * entry whose name is already taken there, and RerootingSink rewrites each entry's path as it
 * passes on.
 */
#include "undo/RestoreInto.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "platform/FdIo.h"
#include "platform/NoFollowPath.h"
#include "platform/SafeFile.h"
#include "undo/RestorePaths.h"

namespace tavrik::restore {

using namespace archive;

namespace {

// `path`, under the base folder `base`, put under `into` instead.
std::string Rerooted(const std::string& path, const std::string& base, const std::string& into) {
    // Assumes `path` lies under `base`; with base "/" only the leading slash is skipped. Example:
    // base "/music", path "/music/a/b.mp3", into "/tmp/r" gives "/tmp/r/a/b.mp3".
    const std::string relative = path.substr(base == "/" ? 1 : base.size() + 1);
    return (into == "/" ? "" : into) + "/" + relative;
}

}  // namespace

std::string IntoFolder(const RestoreOptions& options) {
    if (options.intoFolder.empty()) return {};
    const std::string folder = CanonicalPath(options.intoFolder);
    struct stat st;
    // OverwriteFailed never returns, so `st` is always filled when its mode is read below.
    if (folder.empty() || ::stat(folder.c_str(), &st) != 0) {
        OverwriteFailed(options.intoFolder, ENOENT);
    }
    if (!S_ISDIR(st.st_mode)) OverwriteFailed(options.intoFolder, ENOTDIR);
    return folder;
}

void Reroot(ArchiveContents& contents, const std::string& into) {
    const std::string& base = contents.header.base;
    for (ArchiveEntry& e : contents.entries) e.path = Rerooted(e.path, base, into);
    for (RenameRecord& r : contents.renames) {
        r.from = Rerooted(r.from, base, into);
        r.to = Rerooted(r.to, base, into);
    }
    // The after-run state describes files at their old places, so it cannot be compared under the
    // new folder.
    contents.afterRun.clear();
}

void CheckEntryInto(const ArchiveEntry& e, RestorePlan& plan) {
    // A missing folder (-1) means nothing stands there, so there is no conflict; a link at the
    // name counts as taken.
    Fd folder(OpenParent(e.path, false));
    struct stat st;
    if (folder.fd >= 0 &&
        ::fstatat(folder.fd, NameOf(e.path).c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        plan.conflicts.push_back({e.path, "already in the folder"});
    }
}

ArchiveEntry RerootingSink::Moved(const ArchiveEntry& e) const {
    ArchiveEntry moved = e;
    moved.path = Rerooted(e.path, base_, into_);
    return moved;
}

}  // namespace tavrik::restore
