#pragma once

#include <string>
#include <vector>

namespace tavrik {

// True when the path names a folder (or a link to one).
bool IsFolder(const std::string& path);

// The files under `folder` whose names match the file mask, in path order. Hidden entries
// (names starting with a dot) are skipped and linked folders are not entered. Throws
// TavrikError naming the folder when it cannot be read.
std::vector<std::string> FilesUnder(const std::string& folder, const std::string& mask);

}  // namespace tavrik
