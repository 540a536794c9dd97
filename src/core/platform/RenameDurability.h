#pragma once

#include <sys/types.h>

#include <optional>
#include <string_view>

namespace tavrik {

// Whether a file system puts the data of a new file on disk before a rename of it over an
// existing file takes effect, so that a crash right after the rename leaves the old content
// or the new, never an empty file. ext3 and ext4 do so in their default mode (data=ordered,
// and auto_da_alloc on ext4), and btrfs; a file system that keeps nothing across a crash
// (tmpfs, ramfs) has nothing to lose; every other one is assumed not to (XFS, network file
// systems...), and a writer there syncs each file's data before the rename.
// `type` and `options` are the file system type and super block options of the mount, as
// /proc/self/mountinfo gives them ("ext4", "rw,errors=remount-ro").
bool ReplacingRenameKeepsData(std::string_view type, std::string_view options);

// The same for the file system of the open file `fd` (asked once per device, then cached).
bool ReplacingRenameKeepsData(int fd, dev_t device);

// For tests and benchmarks: every writer syncs before its rename (true), none does (false), or
// the file system decides (nullopt, the default).
void ForceSyncBeforeRename(std::optional<bool> forced);

}  // namespace tavrik
