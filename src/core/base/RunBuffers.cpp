#include "base/RunBuffers.h"

#include <malloc.h>
#include <sys/mman.h>

#include <algorithm>
#include <mutex>

namespace tavrik {

namespace {

// A run keeps a few pictures' worth of planes: a source, a result and their alpha planes,
// with room for one more; anything beyond goes back to the allocator at once.
constexpr size_t kMaxParked = 6;

struct Pool {
    std::mutex mutex;
    int runs = 0;
    std::vector<std::vector<uint8_t>> parked;
};

Pool& ThePool() {
    static Pool pool;
    return pool;
}

// The codecs' own work areas and the files' bytes (a few megabytes a picture) come from the
// allocator. While a run lasts the heap keeps what they free, so the next picture reuses it
// instead of faulting in fresh pages; when the run ends the allocator's usual thresholds come
// back and the heap's free memory goes back to the system.
void KeepHeapForTheRun(bool keep) {
    constexpr int kKilobyte = 1024;
    if (keep) {
        mallopt(M_MMAP_THRESHOLD, 32 * kKilobyte * kKilobyte);  // the largest glibc accepts
        mallopt(M_TRIM_THRESHOLD, 1024 * kKilobyte * kKilobyte);
        // The pass's workers share the main heap: a worker's own heap is given back to the
        // system whenever a picture's memory is freed, and faulted in again for the next.
        mallopt(M_ARENA_MAX, 1);
    } else {
        mallopt(M_MMAP_THRESHOLD, 128 * kKilobyte);  // glibc's defaults
        mallopt(M_TRIM_THRESHOLD, 128 * kKilobyte);
        mallopt(M_ARENA_MAX, 0);
        malloc_trim(0);
    }
}

// A fresh plane is faulted in page by page on first use; marked for huge pages it takes one
// fault per 2 MB instead, which matters on virtual machines. Only the plane is marked.
void AskForHugePages(const std::vector<uint8_t>& buffer) {
    constexpr uintptr_t kHuge = uintptr_t{2} << 20;
    if (buffer.capacity() < 4 * kHuge) return;
    const auto start = reinterpret_cast<uintptr_t>(buffer.data());
    const uintptr_t first = (start + kHuge - 1) & ~(kHuge - 1);
    const uintptr_t last = (start + buffer.capacity()) & ~(kHuge - 1);
    if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}

}  // namespace

RunBuffers::RunBuffers() {
    Pool& pool = ThePool();
    std::lock_guard lock(pool.mutex);
    if (pool.runs++ == 0) KeepHeapForTheRun(true);
}

RunBuffers::~RunBuffers() {
    Pool& pool = ThePool();
    std::lock_guard lock(pool.mutex);
    if (--pool.runs > 0) return;
    pool.parked.clear();
    pool.parked.shrink_to_fit();
    KeepHeapForTheRun(false);
}

bool RunBuffers::Active() {
    Pool& pool = ThePool();
    std::lock_guard lock(pool.mutex);
    return pool.runs > 0;
}

size_t RunBuffers::ParkedBytes() {
    Pool& pool = ThePool();
    std::lock_guard lock(pool.mutex);
    size_t bytes = 0;
    for (const auto& b : pool.parked) bytes += b.capacity();
    return bytes;
}

void TakeRunBuffer(std::vector<uint8_t>& buffer, size_t size) {
    buffer.clear();
    if (buffer.capacity() >= size) return;
    std::vector<uint8_t> found;
    if (size >= kRunBufferMinimum) {
        Pool& pool = ThePool();
        std::lock_guard lock(pool.mutex);
        // The smallest parked buffer that fits, so large ones stay for large pictures.
        auto best = pool.parked.end();
        for (auto it = pool.parked.begin(); it != pool.parked.end(); ++it) {
            if (it->capacity() >= size &&
                (best == pool.parked.end() || it->capacity() < best->capacity())) {
                best = it;
            }
        }
        if (best != pool.parked.end()) {
            found.swap(*best);
            pool.parked.erase(best);
        }
    }
    if (found.capacity() >= size) {
        ReturnRunBuffer(buffer);
        buffer.swap(found);
        return;
    }
    std::vector<uint8_t>().swap(buffer);
    buffer.reserve(size);
    AskForHugePages(buffer);
}

void ReturnRunBuffer(std::vector<uint8_t>& buffer) {
    std::vector<uint8_t> storage;
    storage.swap(buffer);
    if (storage.capacity() < kRunBufferMinimum) return;
    Pool& pool = ThePool();
    std::lock_guard lock(pool.mutex);
    if (pool.runs == 0) return;
    pool.parked.push_back(std::move(storage));
    if (pool.parked.size() > kMaxParked) {
        // The smallest goes: the large ones are the costly ones to fault in again.
        auto smallest = std::min_element(
            pool.parked.begin(), pool.parked.end(),
            [](const auto& a, const auto& b) { return a.capacity() < b.capacity(); });
        pool.parked.erase(smallest);
    }
}

}  // namespace tavrik
