/*
 * Finds line breaks, NUL bytes and the two end bytes of a pattern in text, sixteen bytes per
 * compare where the compiler has SSE2, with byte loops for the remainder and for other targets.
 * PairOfEnds turns a pattern into a BytePair, and FindBytePair uses it to find candidate starts
 * where the first and last bytes both match. LineEndBitsOf maps a full 64-byte block to bit masks;
 * LineEndBitsOfTail does the same for a shorter tail by padding it first.
 */
#include "base/ByteScan.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tavrik {

namespace {

// Whether the pair matches with its first byte at `p` (the scans' byte-by-byte ends).
inline bool PairAt(const unsigned char* p, const BytePair& pair) {
    // The stored pair bytes are already folded, so OR-ing the text byte with the same mask makes
    // 'A' and 'a' both equal 0x61.
    return (p[0] | pair.firstFold) == pair.first && (p[pair.gap] | pair.secondFold) == pair.second;
}

// The case bit is folded for ASCII letters only: "@" and "`" or "[" and "{" differ in it too.
inline unsigned char FoldFor(char c, bool ignoreCase) {
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    return ignoreCase && letter ? 0x20 : 0;
}

}  // namespace

#if defined(__SSE2__)

LineEndBits LineEndBitsOf(const char* block) {
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i nul = _mm_setzero_si128();
    LineEndBits bits;
    // Four unaligned 16-byte loads; each movemask gives 16 bits that are shifted into place, so a
    // CR at byte 20 (part 1, bit 4) sets bit 20.
    for (int part = 0; part < 4; ++part) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16 * part));
        const int shift = 16 * part;
        bits.cr |= static_cast<uint64_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, cr))) << shift;
        bits.lf |= static_cast<uint64_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, lf))) << shift;
        bits.nul |= static_cast<uint64_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, nul))) << shift;
    }
    return bits;
}

#else

LineEndBits LineEndBitsOf(const char* block) {
    LineEndBits bits;
    for (int i = 0; i < 64; ++i) {
        const uint64_t bit = uint64_t{1} << i;
        if (block[i] == '\r') bits.cr |= bit;
        if (block[i] == '\n') bits.lf |= bit;
        if (block[i] == '\0') bits.nul |= bit;
    }
    return bits;
}

#endif

LineEndBits LineEndBitsOfTail(const char* block, std::size_t count) {
    // A copy padded with a byte that is none of the three.
    char padded[64];
    // The copy fits only while count is under 64; the bytes from count on stay spaces and set no
    // bit.
    std::memset(padded, ' ', sizeof padded);
    std::memcpy(padded, block, count);
    return LineEndBitsOf(padded);
}

std::size_t FindLineBreak(std::string_view text, std::size_t from) {
    const std::size_t n = text.size();
    const char* data = text.data();
    std::size_t i = from;
#if defined(__SSE2__)
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    // The lowest set bit of the mask is the earliest break among the 16 bytes; the byte loop then
    // covers the last fewer than 16 bytes.
    for (; i + 16 <= n; i += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
        const int mask =
            _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(bytes, cr), _mm_cmpeq_epi8(bytes, lf)));
        if (mask != 0) return i + static_cast<std::size_t>(__builtin_ctz(mask));
    }
#endif
    for (; i < n; ++i) {
        if (data[i] == '\r' || data[i] == '\n') return i;
    }
    // Also returned when `from` lies past the end, since neither loop runs.
    return n;
}

BytePair PairOfEnds(std::string_view pattern, bool ignoreCase) {
    BytePair pair;
    // An empty pattern gets the default pair; a one-byte pattern has gap 0, so both halves test
    // the same byte.
    if (pattern.empty()) return pair;
    const char first = pattern.front();
    const char last = pattern.back();
    pair.firstFold = FoldFor(first, ignoreCase);
    // Stored already folded: 'A' with ignoreCase becomes 0x61, matching either case in the text.
    pair.first = static_cast<unsigned char>(first) | pair.firstFold;
    pair.secondFold = FoldFor(last, ignoreCase);
    pair.second = static_cast<unsigned char>(last) | pair.secondFold;
    pair.gap = pattern.size() - 1;
    return pair;
}

std::size_t FindBytePair(std::string_view text, std::size_t from, std::size_t last,
                         const BytePair& pair) {
    const auto* data = reinterpret_cast<const unsigned char*>(text.data());
    std::size_t i = from;
#if defined(__SSE2__)
    const __m128i first = _mm_set1_epi8(static_cast<char>(pair.first));
    const __m128i firstFold = _mm_set1_epi8(static_cast<char>(pair.firstFold));
    const __m128i second = _mm_set1_epi8(static_cast<char>(pair.second));
    const __m128i secondFold = _mm_set1_epi8(static_cast<char>(pair.secondFold));
    // Sixteen start positions at a time, all of them at or before `last`.
    for (; i + 15 <= last; i += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i + pair.gap));
        const __m128i hits = _mm_and_si128(_mm_cmpeq_epi8(_mm_or_si128(a, firstFold), first),
                                           _mm_cmpeq_epi8(_mm_or_si128(b, secondFold), second));
        const int mask = _mm_movemask_epi8(hits);
        // The lowest bit of the mask is the first start where both ends match.
        if (mask != 0) return i + static_cast<std::size_t>(__builtin_ctz(mask));
    }
#endif
    // Covers the remaining starts up to `last`, or all of them without SSE2; a `from` past `last`
    // gives npos.
    for (; i <= last; ++i) {
        if (PairAt(data + i, pair)) return i;
    }
    return std::string_view::npos;
}

}  // namespace tavrik
