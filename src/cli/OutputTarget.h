#pragma once

#include <string>

namespace tavrik {

// Why the run may not write its --report or --undo-archive to `path`, or "" when it may: only a
// path that does not exist or is a regular file (or a link to one) is ours to replace; a pipe,
// device, socket, folder or a link to one of them, or to nothing, is refused.
std::string RefusedOutputTarget(const std::string& path);

// True when something is at `path` (a link counts, even one to nothing).
bool PathTaken(const std::string& path);

}  // namespace tavrik
