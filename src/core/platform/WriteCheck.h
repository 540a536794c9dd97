#pragma once

#include <string>

namespace tavrik {

// The refusals of SafeFileWriter that can be told without writing anything, for a dry run: an
// existing file that is a folder or read-only (no write bit, for root too), or a folder that
// takes no new file (missing, not a folder, no rights). Links are followed as the writer
// follows them. Throws TavrikError with the writer's message ("Cannot create file PATH:
// reason"); returns when the writer would get as far as writing.
void CheckWritable(const std::string& path);

}  // namespace tavrik
