#include "platform/CommittedWrites.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <exception>
#include <map>
#include <mutex>
#include <thread>

#include "base/Errors.h"
#include "platform/FdIo.h"
#include "platform/SafeFile.h"

namespace tavrik {

namespace {

struct FileSystemWritten {
    std::string folder;       // a folder on it, written to
    uint64_t sinceFlush = 0;  // bytes committed since its last flush ahead began
};

std::mutex gMutex;
// The file systems the closing sync is owed to.
std::map<dev_t, std::string> gToSync;
// What the flush-ahead thread watches, while FlushAhead objects live.
std::map<dev_t, FileSystemWritten> gAhead;
int gFlushAheadScopes = 0;
bool gStopFlushing = false;
std::condition_variable gWake;
std::thread gFlusher;
std::atomic<uint64_t> gFlushesDone{0};

// The folder of a file system with enough committed since its last flush, taken for flushing.
bool TakeDue(std::string& folder) {
    for (auto& [device, written] : gAhead) {
        if (written.sinceFlush >= FlushAhead::kFlushAheadBytes) {
            written.sinceFlush = 0;
            folder = written.folder;
            return true;
        }
    }
    return false;
}

void FlushWhileRunning() {
    std::unique_lock lock(gMutex);
    for (;;) {
        std::string folder;
        // A flush already due is still done when the run ends: the closing sync is left less.
        gWake.wait(lock, [&] { return TakeDue(folder) || gStopFlushing; });
        if (folder.empty()) return;  // stopped
        lock.unlock();
        // Only a head start for the closing sync, which does it properly: a failure is its
        // to report.
        (void)SyncFolder(folder);
        ++gFlushesDone;
        lock.lock();
    }
}

}  // namespace

void NoteCommittedWrite(dev_t device, const std::string& folder, uint64_t bytes) {
    std::lock_guard lock(gMutex);
    gToSync.emplace(device, folder);
    if (gFlushAheadScopes == 0) return;
    FileSystemWritten& written = gAhead[device];
    written.folder = folder;
    written.sinceFlush += bytes;
    if (written.sinceFlush < FlushAhead::kFlushAheadBytes) return;
    // Started with the first flush a run needs: most runs of a few files need none.
    if (!gFlusher.joinable()) gFlusher = std::thread(FlushWhileRunning);
    gWake.notify_one();
}

std::string SyncCommittedWrites() {
    std::map<dev_t, std::string> committed;
    {
        std::lock_guard lock(gMutex);
        committed.swap(gToSync);
    }
    std::string failure;
    for (const auto& [device, folder] : committed) {
        Fd f(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC));
        // A folder gone since it was written to cannot tell its file system: nothing to sync
        // there through it, and the files written in it are gone with it.
        if (f.fd < 0 && (errno == ENOENT || errno == ENOTDIR)) continue;
        if (f.fd >= 0 && ::syncfs(f.fd) == 0) continue;
        if (!failure.empty()) failure += "\n";
        failure += "Cannot sync the file system of " + folder + ": " + SystemReason(errno) +
                   "; the run's files may not be on disk";
    }
    // The first failure of a run that went well is the run's failure; one that failed says
    // so already, and an exception thrown now would end the process.
    if (!failure.empty() && !std::current_exception()) throw TavrikError(failure);
    return failure;
}

FlushAhead::FlushAhead() {
    std::lock_guard lock(gMutex);
    ++gFlushAheadScopes;
}

FlushAhead::~FlushAhead() {
    std::thread flusher;
    {
        std::lock_guard lock(gMutex);
        if (--gFlushAheadScopes > 0) return;
        gStopFlushing = true;
        flusher.swap(gFlusher);
    }
    gWake.notify_one();
    // Waits for the flushes due, which the closing sync would wait for anyway.
    if (flusher.joinable()) flusher.join();
    std::lock_guard lock(gMutex);
    gAhead.clear();
    gStopFlushing = false;
}

uint64_t FlushesAheadDone() {
    return gFlushesDone.load();
}

bool CommittedWritesOwedASync() {
    std::lock_guard lock(gMutex);
    return !gToSync.empty();
}

}  // namespace tavrik
