#pragma once

#include <cstdint>

namespace tavrik {

// One piece of work on the calling thread (one file of a pass): room it takes with
// TakeSharedRoom is given back when the outermost scope of the thread ends.
class WorkScope {
public:
    WorkScope();
    ~WorkScope();
    WorkScope(const WorkScope&) = delete;
    WorkScope& operator=(const WorkScope&) = delete;
};

// Takes `bytes` of the memory the running pieces of work share, `limit` in all. The first
// room a piece of work takes waits while the others hold too much for both to fit (never when
// nothing else is held, so a piece that fits alone always runs); further room for the same
// piece is taken at once, as holding room while waiting could deadlock. Outside a WorkScope
// nothing is taken (the caller keeps the picture as long as it likes).
void TakeSharedRoom(uint64_t bytes, uint64_t limit);

// Room the running pieces of work hold now.
uint64_t SharedRoomInUse();

}  // namespace tavrik
