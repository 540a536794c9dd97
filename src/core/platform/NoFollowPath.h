#pragma once

#include <string>

namespace tavrik {

// The path with every symbolic link and "." or ".." resolved: realpath() for a file that
// exists, the resolved folder and the name for one that does not; empty when the folder
// cannot be resolved either.
std::string CanonicalPath(const std::string& path);

// True when `component` can stand in a stored path: not empty, not "." or "..", no "/" or NUL.
bool IsPlainPathComponent(const std::string& component);

// Opens the folder (an absolute path) for openat() by walking it from "/" one component at a
// time without following any symbolic link. With `create`, missing folders are made (as mkdir
// does, against the umask). Returns the descriptor, or -1 with errno set:
// ELOOP or ENOTDIR when a component is a symbolic link or no folder, ENOENT when missing.
int OpenFolderNoFollow(const std::string& folder, bool create);

}  // namespace tavrik
