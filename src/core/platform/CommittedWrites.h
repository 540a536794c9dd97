#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>

namespace tavrik {

// What a run wrote, so that it can end with its files on disk.

// Notes that `bytes` of content were put in place in a file of `folder`, on the file system
// `device` (the folder reaches it). SyncCommittedWrites syncs every file system noted; while a
// FlushAhead lives, the file system's journal is also committed now and then meanwhile.
void NoteCommittedWrite(dev_t device, const std::string& folder, uint64_t bytes);

// Syncs every file system that committed writes went to since the last call (one syncfs
// each), so a run that reports success has its files on disk. When a sync fails (every file
// system is still tried) it throws TavrikError naming the folder and the system's reason,
// "...; the run's files may not be on disk"; called while an exception is being handled (a
// run that failed already), it throws nothing and returns that message instead. Empty when
// everything is on disk.
std::string SyncCommittedWrites();

// While one lives (a run), a background thread puts what the run commits on disk as it goes:
// each time another kFlushAheadBytes were committed to a file system, it syncs a folder written
// to there (fsync), which commits the file system's journal. On ext4 and XFS that writes the
// data of the new files it covers first, then flushes the disk's cache. The closing
// SyncCommittedWrites is then left with the writes of the run's last moments: a cache flush
// takes about as long as the data written since the one before (on this project's virtual
// disks, 60 ms after 70 MB of pages), and was the whole wait at the end of a run.
class FlushAhead {
public:
    static constexpr uint64_t kFlushAheadBytes = 8u << 20;

    FlushAhead();
    ~FlushAhead();
    FlushAhead(const FlushAhead&) = delete;
    FlushAhead& operator=(const FlushAhead&) = delete;
};

// For tests: how many flushes ahead were done since the process started, and whether a file
// system is owed the closing sync.
uint64_t FlushesAheadDone();
bool CommittedWritesOwedASync();

}  // namespace tavrik
