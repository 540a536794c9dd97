/*
 * Finds the files a run created that stand in for a file it removed with the same stem, and
 * deletes them after the source is restored. ClassifyCreated maps each removed, archived path by
 * stem from the after-run states. Each file the run left that the archive does not hold is then
 * sorted: with no matching stem it is plain created; unchanged since the run it becomes a
 * replacement; changed, it is a conflict kept as created. RemoveReplacements later checks each
 * replacement again and unlinks only unchanged ones, adding the rest to `left`.
 */
#include "undo/ConversionUndo.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <unordered_map>

#include "platform/FdIo.h"
#include "undo/RestorePaths.h"

namespace tavrik::restore {

using namespace archive;

namespace {

// The file name without its last extension: a conversion's output keeps its source's.
std::string StemOf(const std::string& path) {
    const std::string name = NameOf(path);
    const std::size_t dot = name.find_last_of('.');
    // A leading dot keeps the name whole: ".profile" stays ".profile", while "a.tar.gz" gives
    // "a.tar".
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

}  // namespace

void ClassifyCreated(const ArchiveContents& contents, const std::unordered_set<std::string>& held,
                     RestorePlan& plan) {
    // emplace keeps the first removed path for a stem; later ones with that stem are not matched.
    std::unordered_map<std::string, std::string> removedByStem;
    for (const FileState& s : contents.afterRun) {
        if (!s.exists && held.count(s.path)) removedByStem.emplace(StemOf(s.path), s.path);
    }
    for (const FileState& s : contents.afterRun) {
        if (!s.exists || held.count(s.path)) continue;
        const auto source = removedByStem.find(StemOf(s.path));
        if (source == removedByStem.end()) {
            plan.created.push_back(s.path);
            continue;
        }
        Fd folder(OpenParent(s.path, false));
        // A parent folder that cannot be opened counts as the file being absent, so it is skipped.
        const FileState now =
            folder.fd < 0 ? FileState{s.path} : FileStateAt(folder.fd, NameOf(s.path), s.path);
        if (!now.exists) continue;  // gone already (a second try)
        if (now == s) {
            plan.replacements.push_back({s, source->second});
        } else {
            // Newer work: asked about, and never deleted (forced, it stays where it is).
            plan.conflicts.push_back({s.path, kChangedSinceRun});
            plan.created.push_back(s.path);
        }
    }
}

void RemoveReplacements(const RestorePlan& plan, std::vector<RestoreConflict>& left) {
    for (const Replacement& r : plan.replacements) {
        const FileState& s = r.output;
        Fd folder(OpenParent(s.path, false));
        const std::string name = NameOf(s.path);
        if (folder.fd < 0) continue;
        const FileState now = FileStateAt(folder.fd, name, s.path);
        if (!now.exists) continue;
        if (!(now == s)) {
            left.push_back({s.path, "changed since the run; left in place"});
        } else if (::unlinkat(folder.fd, name.c_str(), 0) != 0 && errno != ENOENT) {
            left.push_back({s.path, std::string("not deleted (") + std::strerror(errno) + ")"});
        }
    }
}

}  // namespace tavrik::restore
