#pragma once

#include <string>
#include <string_view>

namespace tavrik {

// The parts of a full path: folder (before the last "/"), name, extension (from the name's last
// "." on, empty without one) and base name (name less extension).
struct PathParts {
    std::string folder;
    std::string name;
    std::string extension;
    std::string baseName;
};
PathParts SplitPath(const std::string& path);

// The path with its extension replaced by `target` (which begins with ".").
std::string ChangedExtensionPath(const std::string& path, const std::string& target);

// The path with its file name re-cased (full Unicode mapping of UTF-8 names; folder unchanged).
std::string RecasedPath(const std::string& path, bool lower);

// The re-cased form of a UTF-8 text; bytes that are not valid UTF-8 are kept as they are.
std::string RecaseUtf8(std::string_view text, bool lower);

// The path with the two halves of its base name around `sep` swapped ("Band - Song.mp3" becomes
// "Song - Band.mp3"); the unchanged path when the rule does not apply.
std::string SwoppedPath(const std::string& path, char sep, bool ignoreMany);

// Applies SwoppedPath and renames the file; the path under which the file exists afterwards.
std::string SwopFileNameComponents(const std::string& path, char sep, bool ignoreMany);

}  // namespace tavrik
