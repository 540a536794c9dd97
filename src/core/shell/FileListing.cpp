/*
 * Lists a folder's files for the file list, keeping only those whose full path matches one of a
 * set of masks, and supplies helpers for that list: joining a folder and a name, splitting a
 * filter value into masks, size text, and reading and searching the "name=masks" lines of a filter
 * file. Failures to read a folder or a filter file give empty results rather than errors; only a
 * malformed mask throws.
 */
#include "shell/FileListing.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <memory>

#include "engine/ParamBlock.h"
#include "base/TextLines.h"
#include "platform/FileMask.h"
#include "platform/SafeFile.h"

namespace tavrik {

// Adds a slash only when the folder lacks one; an empty folder gives "/b" for "b".
std::string JoinPath(const std::string& folder, const std::string& name) {
    if (!folder.empty() && folder.back() == '/') return folder + name;
    return folder + "/" + name;
}

std::vector<FileEntry> ListFolder(const std::string& folder,
                                  const std::vector<std::string>& masks) {
    // Masks are compiled before the folder is opened, so a malformed mask throws even when the
    // folder cannot be read.
    std::vector<FileMask> compiled;
    compiled.reserve(masks.size());
    for (const auto& m : masks) compiled.emplace_back(m);

    std::vector<FileEntry> out;
    // The deleter closes the folder on every return path.
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), ::closedir);
    if (!dir) return out;
    // Names are then looked up relative to this descriptor, without rebuilding the path.
    const int dirFd = ::dirfd(dir.get());
    std::string path;
    while (const dirent* e = ::readdir(dir.get())) {
        const char* name = e->d_name;
        // Hidden files (and "." and "..") are never listed.
        if (name[0] == '.') continue;
        // d_type may be unknown or a link, so the status check below skips folders again.
        if (e->d_type == DT_DIR) continue;
        path = JoinPath(folder, name);
        // Matched against the full path, not the bare name; the first matching mask ends the
        // search.
        bool matched = false;
        for (const auto& mask : compiled) {
            if (mask.Matches(path)) {
                matched = true;
                break;
            }
        }
        if (!matched) continue;
        FileEntry entry;
        entry.name = name;
        struct stat st;
        // A link is judged by what it points to; a broken one is still listed, without size.
        if (::fstatat(dirFd, name, &st, 0) == 0 ||
            ::fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) == 0) {
            // A link to a folder is left out here.
            if (S_ISDIR(st.st_mode)) continue;
            // Only a regular file gets a size; a broken link, judged by itself, keeps -1 but still
            // gets its own time.
            if (S_ISREG(st.st_mode)) entry.size = static_cast<std::int64_t>(st.st_size);
            entry.modified = static_cast<std::int64_t>(st.st_mtim.tv_sec);
            entry.hasModified = true;
        }
        out.push_back(std::move(entry));
    }
    return out;
}

std::vector<std::string> SplitMasks(const std::string& filter) {
    std::vector<std::string> masks;
    ForEachLine(UnpackLines(filter), [&](std::string_view line) {
        if (!line.empty()) masks.emplace_back(line);
        return true;
    });
    return masks;
}

// Integer division truncates: 1536 gives "1KB", 1048575 gives "1023KB", 5000000 gives "4MB".
std::string SizeText(std::int64_t size) {
    if (size < 0) return {};
    if (size < 1024) return std::to_string(size) + " bytes";
    if (size < 1048576) return std::to_string(size / 1024) + "KB";
    return std::to_string(size / 1048576) + "MB";
}

std::vector<FilterLine> ReadFilterFile(const std::string& path) {
    std::vector<FilterLine> lines;
    if (!RegularFileExists(path)) return lines;
    std::string text;
    try {
        text = ReadFileBytes(path);
    } catch (const std::exception&) {
        return lines;  // an unreadable filter file counts as an empty one
    }
    ForEachLine(text, [&](std::string_view line) {
        size_t eq = line.find('=');
        // The name must be non-empty, so "=x" is skipped; the split is at the first "=", so
        // "a=b=c" gives name "a" and masks "b=c".
        if (eq != std::string_view::npos && eq > 0) {
            lines.push_back({std::string(line.substr(0, eq)), std::string(line.substr(eq + 1))});
        }
        return true;
    });
    return lines;
}

std::string FilterMasks(const std::vector<FilterLine>& lines, const std::string& name) {
    // Exact, case-sensitive comparison; with duplicate names the first line wins.
    for (const auto& line : lines) {
        if (line.name == name) return line.masks;
    }
    return {};
}

}  // namespace tavrik
