#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tavrik {

// Large byte buffers (picture planes) shared out during a run. While a RunBuffers object lives,
// a buffer given back is parked instead of freed, and the next picture of the run takes it
// again, so a batch of same-sized photos does not fault in fresh pages for every file; the heap
// likewise keeps what the codecs free until the run ends. When the last RunBuffers ends, the
// parked buffers are freed, the allocator's usual thresholds come back and the heap's free
// memory is returned to the system: what a run used is not kept for the rest of the process's
// life.
//
// Runs may nest (an operation that runs another); the pool lives until the outermost ends.
// Thread-safe.
class RunBuffers {
public:
    RunBuffers();
    ~RunBuffers();
    RunBuffers(const RunBuffers&) = delete;
    RunBuffers& operator=(const RunBuffers&) = delete;

    // Whether a run is in progress (buffers are being parked).
    static bool Active();
    // Bytes held in parked buffers right now.
    static size_t ParkedBytes();
};

// Buffers below this size are left to the allocator: pooling them saves nothing.
inline constexpr size_t kRunBufferMinimum = size_t{1} << 20;

// Makes `buffer` able to hold `size` bytes without growing: a parked buffer of the run that is
// large enough when there is one, else a fresh reservation. The contents are unspecified and
// its size is 0.
void TakeRunBuffer(std::vector<uint8_t>& buffer, size_t size);

// Parks the storage of `buffer` for the run's next picture (freed at once outside a run, or
// when it is small); `buffer` is left empty.
void ReturnRunBuffer(std::vector<uint8_t>& buffer);

}  // namespace tavrik
