/*
 * Tracks memory held by concurrent pieces of work: one mutex-guarded total for all threads, and
 * per thread its scope depth and the bytes it holds until its outermost WorkScope ends.
 */
#include "engine/MemoryBudget.h"

#include <condition_variable>
#include <mutex>

namespace tavrik {

namespace {

std::mutex roomMutex;
std::condition_variable roomFreed;
uint64_t roomInUse = 0;

// The calling thread's scopes and the room its current piece of work holds.
struct ThreadRoom {
    int depth = 0;
    uint64_t held = 0;
};
thread_local ThreadRoom threadRoom;

}  // namespace

WorkScope::WorkScope() {
    ++threadRoom.depth;
}

WorkScope::~WorkScope() {
    // Nested scopes return nothing; only the outermost one returns room, and it skips the lock
    // when none was taken.
    if (--threadRoom.depth > 0 || threadRoom.held == 0) return;
    {
        std::lock_guard<std::mutex> lock(roomMutex);
        roomInUse -= threadRoom.held;
    }
    threadRoom.held = 0;
    roomFreed.notify_all();
}

void TakeSharedRoom(uint64_t bytes, uint64_t limit) {
    if (threadRoom.depth == 0 || bytes == 0) return;
    std::unique_lock<std::mutex> lock(roomMutex);
    if (threadRoom.held == 0) {
        // With limit 100 and 80 in use, a first take of 30 waits; later takes by the same piece
        // never wait.
        roomFreed.wait(lock, [&] { return roomInUse == 0 || roomInUse + bytes <= limit; });
    }
    roomInUse += bytes;
    threadRoom.held += bytes;
}

uint64_t SharedRoomInUse() {
    std::lock_guard<std::mutex> lock(roomMutex);
    return roomInUse;
}

}  // namespace tavrik
