#pragma once

#include <string>
#include <string_view>

namespace tavrik {

// The reference from the page at `pagePath` to the file `targetPath` that a browser resolves from
// the page's folder: one "../" for each folder of the page's path below the folders the two share,
// then the target's remaining folders and its name, separated by "/". Both paths are made absolute
// and "." and ".." steps are resolved first. Folder names are compared exactly, as the file system
// does.
std::string RelativeReference(const std::string& pagePath, const std::string& targetPath);

// The file an image reference of the page at `pagePath` points at: the reference taken relative to
// the page's folder, with its "." and ".." steps resolved (".." never climbs above "/").
std::string ResolveImagePath(const std::string& pagePath, std::string_view reference);

// True for references that no "../" may be put in front of: starting with "/" or a backslash, or
// holding "//" or ":" (a scheme such as "http:" or "mailto:").
bool IsAbsoluteReference(std::string_view reference);

// The absolute form of `path` with "." and ".." steps resolved and repeated "/" collapsed.
std::string NormalisedPath(const std::string& path);

}  // namespace tavrik
