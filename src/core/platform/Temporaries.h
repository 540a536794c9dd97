#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavrik {

// The temporaries a rewrite keeps beside a file NAME are hidden (never listed as user files)
// and unique: ".NAME.tvk<12 hex digits>.tmp" while the new content is written, renamed to
// ".NAME.tvk<12 hex digits>.new" once it is complete and is being copied into a file with
// several hard links; such a copy carries a record of the file it is for (CopyRecord.h). A
// NAME too long for the decoration is cut and ends in "~" and a hash of the whole name, so
// that two long names never share their temporaries. The writer holds an flock on its
// temporary as long as it lives, so another run can tell the temporary of a live process
// from one left by a killed one.

// A fresh temporary name in the folder of `path`.
std::string TemporaryNameBeside(const std::string& path);
// The name a complete temporary takes while it is copied in (".tmp" becomes ".new").
std::string CompleteCopyName(const std::string& temporary);

struct TemporaryName {
    std::string target;  // the name of the file it was written for, as the name holds it
    bool complete = false;
};
// What a folder entry's name says when it is one of our temporaries.
std::optional<TemporaryName> ParseTemporaryName(std::string_view name);
// Whether a temporary with that parsed name can be one for the file named `name` (a long
// name is held cut, with its hash).
bool TemporaryNameIsFor(const TemporaryName& temporary, std::string_view name);

// Copies `size` bytes of `from` over the open file `to` in place (no truncation first, the end
// cut only when everything is written) and syncs it, so an interrupted copy can simply be made
// again. False with `error` set when a step fails.
bool CopyOverInPlace(int from, off_t size, int to, int& error);

// Cleans up after runs interrupted in `folder` (killed, or the machine stopped): removes our
// incomplete temporaries that no running process holds and finishes copying a complete new
// content into its file when its record shows it is ours and the file is still the one it
// was for (a stale one, whose file was replaced since, is removed). A temporary named like
// ours without a valid record is left alone. Entries that are no regular file are never
// opened. Returns a line for every file it finished or could not finish, and every entry it
// left alone.
std::vector<std::string> RecoverInterruptedWrites(const std::string& folder);
// The same for the folder of every file of a queue, each folder once.
std::vector<std::string> RecoverInterruptedWritesBeside(const std::vector<std::string>& files);

}  // namespace tavrik
