#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/RunBuffers.h"

namespace tavrik::codec::png {

// The filtered rows of one picture (tens of megabytes for a photo) in a buffer of the run: the
// next picture reuses it instead of faulting in fresh pages. The codec writes every byte before
// reading it, so the buffer is not zero-filled first: the bytes live in the vector's reserved
// storage and its size stays 0.
class PngRunBuffer {
public:
    explicit PngRunBuffer(size_t size) { TakeRunBuffer(storage_, size); }
    ~PngRunBuffer() { ReturnRunBuffer(storage_); }
    PngRunBuffer(const PngRunBuffer&) = delete;
    PngRunBuffer& operator=(const PngRunBuffer&) = delete;
    uint8_t* Data() { return storage_.data(); }

private:
    std::vector<uint8_t> storage_;
};

}  // namespace tavrik::codec::png
