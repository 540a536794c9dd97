#include "files/FolderWalk.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include "base/Errors.h"
#include "platform/FileMask.h"

namespace tavrik {

namespace {

enum class EntryKind { File, Folder, Other };

// What an entry is, from the type readdir gives where it can; a link is judged by what it
// points to, except that a linked folder counts as neither file nor folder (not followed).
EntryKind KindOf(int dirFd, const dirent& entry) {
    struct stat st;
    switch (entry.d_type) {
        case DT_REG:
            return EntryKind::File;
        case DT_DIR:
            return EntryKind::Folder;
        case DT_LNK:
            if (::fstatat(dirFd, entry.d_name, &st, 0) != 0) return EntryKind::Other;
            return S_ISREG(st.st_mode) ? EntryKind::File : EntryKind::Other;
        case DT_UNKNOWN:  // file systems that do not fill in d_type
            if (::fstatat(dirFd, entry.d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
                return EntryKind::Other;
            if (S_ISDIR(st.st_mode)) return EntryKind::Folder;
            if (S_ISLNK(st.st_mode) && ::fstatat(dirFd, entry.d_name, &st, 0) != 0)
                return EntryKind::Other;
            return S_ISREG(st.st_mode) ? EntryKind::File : EntryKind::Other;
        default:
            return EntryKind::Other;
    }
}

std::string PathIn(const std::string& folder, const char* name) {
    std::string path = folder;
    if (path.empty() || path.back() != '/') path += '/';
    return path += name;
}

}  // namespace

FolderWalkResult WalkFolder(const std::string& folder, const FileWanted& wanted) {
    FolderWalkResult result;
    // Folders still to read; the order they are read in does not matter, the files are sorted.
    std::vector<std::string> pending{folder};
    while (!pending.empty()) {
        const std::string current = std::move(pending.back());
        pending.pop_back();
        std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(current.c_str()), ::closedir);
        if (!dir) {
            result.unreadable.push_back({current, std::strerror(errno)});
            continue;
        }
        const int dirFd = ::dirfd(dir.get());
        for (;;) {
            // Only readdir's own errno tells a read error from the end of the folder.
            errno = 0;
            const dirent* entry = ::readdir(dir.get());
            if (!entry) {
                if (errno != 0) result.unreadable.push_back({current, std::strerror(errno)});
                break;
            }
            // Hidden entries, "." and ".." among them, are never taken nor entered.
            if (entry->d_name[0] == '.') continue;
            const EntryKind kind = KindOf(dirFd, *entry);
            if (kind == EntryKind::Other) continue;
            std::string path = PathIn(current, entry->d_name);
            if (kind == EntryKind::Folder) {
                pending.push_back(std::move(path));
            } else if (wanted(path, entry->d_name)) {
                result.files.push_back(std::move(path));
            }
        }
    }
    std::sort(result.files.begin(), result.files.end());
    return result;
}

FolderWalkResult FilesMatchingUnder(const std::string& folder,
                                    const std::vector<std::string>& masks) {
    std::vector<FileMask> compiled;
    compiled.reserve(masks.size());
    for (const std::string& m : masks) compiled.emplace_back(m);
    return WalkFolder(folder, [&](const std::string& path, std::string_view) {
        return std::any_of(compiled.begin(), compiled.end(),
                           [&](const FileMask& mask) { return mask.Matches(path); });
    });
}

std::vector<std::string> FilesUnder(const std::string& folder, const std::string& mask) {
    const FileMask compiled(mask);
    FolderWalkResult found = WalkFolder(
        folder, [&](const std::string&, std::string_view name) { return compiled.Matches(name); });
    if (!found.unreadable.empty()) {
        const UnreadableFolder& first = found.unreadable.front();
        Fail("Could not read the folder %s: %s", {first.folder, first.reason});
    }
    return std::move(found.files);
}

std::string UnreadableSummary(const std::vector<UnreadableFolder>& unreadable) {
    if (unreadable.empty()) return {};
    const UnreadableFolder& first = unreadable.front();
    if (unreadable.size() == 1) {
        return FormatMessage("Could not read the folder %s: %s", {first.folder, first.reason});
    }
    return FormatMessage("Could not read %s folders, the first %s: %s",
                         {std::to_string(unreadable.size()), first.folder, first.reason});
}

bool IsFolder(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace tavrik
