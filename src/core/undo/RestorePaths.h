#pragma once

// The ways undo finds its files: one folder at a time, never through a symbolic link, and the
// words it refuses with.

#include <string>

namespace tavrik::restore {

inline constexpr const char* kThroughLink = "Cannot restore through a symbolic link";
inline constexpr const char* kChangedSinceRun = "changed since the run";

// The last component of an absolute path.
std::string NameOf(const std::string& path);

// Throws "Overwriting file failed (REASON)" naming `path`.
[[noreturn]] void OverwriteFailed(const std::string& path, int error);

// The folder holding `path`, opened without following links (made when `create`); -1 when it
// is missing. Throws kThroughLink when a link or a file stands on the way.
int OpenParent(const std::string& path, bool create);

}  // namespace tavrik::restore
