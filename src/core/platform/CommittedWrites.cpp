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

// A file system the closing sync is owed to: a folder written to there, open since the first
// write (syncfs reports only the errors met since its descriptor was opened).
struct OwedSync {
    std::string folder;
    int fd = -1;
};

std::mutex gMutex;
std::map<dev_t, OwedSync> gToSync;
// What the syncs made while the run went could not do, for the closing sync to report.
std::string gFlushFailures;
// What the flush-ahead thread watches, while FlushAhead objects live.
std::map<dev_t, FileSystemWritten> gAhead;
int gFlushAheadScopes = 0;
bool gStopFlushing = false;
std::condition_variable gWake;
std::thread gFlusher;
std::atomic<uint64_t> gFlushesDone{0};

// The line that says a file system may not have the run's files, and why.
std::string CannotSync(const std::string& folder, int error) {
    return "Cannot sync the file system of " + folder + ": " + SystemReason(error) +
           "; the run's files may not be on disk\n";
}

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
        // A head start for the closing sync; a failure is the run's, reported by that sync
        // (which may not see the error again). A folder gone since holds nothing to sync.
        const bool synced = SyncFolder(folder) || errno == ENOENT;
        const int error = errno;
        ++gFlushesDone;
        lock.lock();
        if (!synced) gFlushFailures += CannotSync(folder, error);
    }
}

}  // namespace

void NoteCommittedWrite(dev_t device, const std::string& folder, uint64_t bytes) {
    std::lock_guard lock(gMutex);
    auto [owed, first] = gToSync.try_emplace(device);
    if (first) {
        owed->second.folder = folder;
        owed->second.fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC);
    }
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
    std::map<dev_t, OwedSync> committed;
    std::string failure;
    {
        std::lock_guard lock(gMutex);
        committed.swap(gToSync);
        failure.swap(gFlushFailures);
    }
    for (auto& [device, owed] : committed) {
        Fd f(owed.fd >= 0
                 ? owed.fd
                 : ::open(owed.folder.c_str(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC));
        // A folder gone since it was written to, and not held open, cannot tell its file
        // system: the files written in it are gone with it.
        if (f.fd < 0 && (errno == ENOENT || errno == ENOTDIR)) continue;
        if (f.fd >= 0 && ::syncfs(f.fd) == 0) continue;
        failure += CannotSync(owed.folder, errno);
    }
    if (!failure.empty()) failure.pop_back();  // the last line's end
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
