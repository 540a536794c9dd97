#include "base/RunBuffers.h"

#include <malloc.h>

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

}  // namespace

RunBuffers::RunBuffers() {
    Pool& pool = ThePool();
    std::lock_guard lock(pool.mutex);
    ++pool.runs;
}

RunBuffers::~RunBuffers() {
    Pool& pool = ThePool();
    std::vector<std::vector<uint8_t>> released;
    {
        std::lock_guard lock(pool.mutex);
        if (--pool.runs > 0) return;
        released.swap(pool.parked);
    }
    released.clear();
    // Blocks below the allocator's mapping threshold went back to the heap, not the system.
    malloc_trim(0);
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
        auto smallest = std::min_element(pool.parked.begin(), pool.parked.end(),
                                         [](const auto& a, const auto& b) {
                                             return a.capacity() < b.capacity();
                                         });
        pool.parked.erase(smallest);
    }
}

}  // namespace tavrik
