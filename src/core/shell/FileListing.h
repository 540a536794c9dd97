#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tavrik {

// One file of a listed folder.
struct FileEntry {
    std::string name;           // the name without its folder
    std::int64_t size = -1;     // bytes; -1 when it could not be read
    std::int64_t modified = 0;  // last-write time, seconds since the epoch
    bool hasModified = false;   // false when the time could not be read
};

// One line of a filter file: "display name=masks".
struct FilterLine {
    std::string name;
    std::string masks;  // comma-separated masks, in the packed-list form
};

// The full path of a name in a folder ("/a" + "b" gives "/a/b"; "/" + "b" gives "/b").
std::string JoinPath(const std::string& folder, const std::string& name);

// The files of a folder in the order the file system returns them, without sorting: folders,
// hidden files (a leading ".") and files whose full path matches none of the masks are left
// out. A folder that cannot be read gives an empty list. Throws "'%s' is an invalid mask at
// (%d)" for a malformed mask.
std::vector<FileEntry> ListFolder(const std::string& folder, const std::vector<std::string>& masks);

// The masks of a filter value: commas and blanks separate them, double quotes enclose a mask
// with blanks.
std::vector<std::string> SplitMasks(const std::string& filter);

// "1023 bytes", "1KB", "1023KB", "1MB": the size column of the file list; empty when unknown.
std::string SizeText(std::int64_t size);

// The lines of a filter file; blank lines and lines without "=" are left out.
std::vector<FilterLine> ReadFilterFile(const std::string& path);

// The masks of the first line with the display name; empty when there is none.
std::string FilterMasks(const std::vector<FilterLine>& lines, const std::string& name);

}  // namespace tavrik
