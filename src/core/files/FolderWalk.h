#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tavrik {

// A folder a walk could not read, with the system's reason.
struct UnreadableFolder {
    std::string folder;
    std::string reason;
};

// What a walk found: the files taken, in path order, and the folders it could not read.
struct FolderWalkResult {
    std::vector<std::string> files;
    std::vector<UnreadableFolder> unreadable;
};

// Decides whether a file is taken, from its full path and its name.
using FileWanted = std::function<bool(const std::string& path, std::string_view name)>;

// The regular files (and links to regular files) in `folder` and its subfolders that `wanted`
// takes, in path order. Hidden entries (names starting with a dot) are skipped, hidden folders
// are not entered, linked folders are not followed. A folder that cannot be read is noted and
// the walk goes on with the rest.
FolderWalkResult WalkFolder(const std::string& folder, const FileWanted& wanted);

// The walk of the file list's filter: files whose full path matches one of the masks, as the
// list matches them. Throws "'%s' is an invalid mask at (%d)" for a malformed mask.
FolderWalkResult FilesMatchingUnder(const std::string& folder,
                                    const std::vector<std::string>& masks);

// The walk of the command line's --recursive: files whose name matches the mask, in path order.
// Throws TavrikError naming the first folder that cannot be read.
std::vector<std::string> FilesUnder(const std::string& folder, const std::string& mask);

// One line for the folders a walk could not read: "Could not read the folder F: REASON", or for
// several "Could not read N folders, the first F: REASON"; empty when there are none.
std::string UnreadableSummary(const std::vector<UnreadableFolder>& unreadable);

// True when the path names a folder (or a link to one).
bool IsFolder(const std::string& path);

}  // namespace tavrik
