#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tavrik {

// Scans that look at many bytes at once (SSE2 where the compiler has it, byte by byte
// elsewhere). Pages are tens of kilobytes with a line break every few dozen bytes and a "<"
// every few more: finding those one call of memchr at a time costs more than the bytes do.

// Where the CR, LF and NUL bytes of a 64-byte block lie: bit i stands for byte i.
struct LineEndBits {
    uint64_t cr = 0;
    uint64_t lf = 0;
    uint64_t nul = 0;
};

// The bits of the 64 bytes at `block`, all of which must be readable.
LineEndBits LineEndBitsOf(const char* block);

// The bits of the `count` (< 64) bytes at `block`; the bits past them are clear.
LineEndBits LineEndBitsOfTail(const char* block, std::size_t count);

// The first CR or LF at or after `from`; text.size() when there is none.
std::size_t FindLineBreak(std::string_view text, std::size_t from);

// Two bytes a fixed distance apart, each compared after OR-ing it with a fold mask: a mask of
// 0x20 on a lower-case ASCII letter matches both of its cases, a mask of 0 matches the byte
// exactly.
struct BytePair {
    unsigned char first = 0;
    unsigned char firstFold = 0;
    unsigned char second = 0;
    unsigned char secondFold = 0;
    std::size_t gap = 0;  // from the first byte to the second
};

// The pair for a pattern's first and last bytes; `ignoreCase` folds the ASCII letters.
BytePair PairOfEnds(std::string_view pattern, bool ignoreCase);

// The first position p in [from, last] where `pair` matches text[p] and text[p + gap];
// std::string_view::npos when there is none. `last + pair.gap` must lie inside the text.
std::size_t FindBytePair(std::string_view text, std::size_t from, std::size_t last,
                         const BytePair& pair);

}  // namespace tavrik
