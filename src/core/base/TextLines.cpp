#include "base/TextLines.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tavrik {

bool IsCrLfLines(std::string_view text) {
    if (text.empty()) return true;
    if (text.size() < 2 || text[text.size() - 2] != '\r' || text.back() != '\n') return false;
    const char* p = text.data();
    const char* end = p + text.size();
    // Every CR must be followed by LF and every LF preceded by CR.
    while (p < end) {
        const void* hit = std::memchr(p, '\n', static_cast<size_t>(end - p));
        const char* lf = hit ? static_cast<const char*>(hit) : end;
        const void* cr = std::memchr(p, '\r', static_cast<size_t>(lf - p));
        if (lf == end) return cr == nullptr;
        if (lf == p || lf[-1] != '\r') return false;
        if (cr != nullptr && static_cast<const char*>(cr) != lf - 1) return false;
        p = lf + 1;
    }
    return true;
}

namespace {

// Whether the CR or LF at `i` is part of a CR LF pair.
bool InCrLfPair(std::string_view text, size_t i) {
    return text[i] == '\r' ? i + 1 < text.size() && text[i + 1] == '\n'
                           : i > 0 && text[i - 1] == '\r';
}

// Looks at the NUL, CR or LF at `i`; false once the answer is complete (a NUL found).
bool NoteSpecialByte(std::string_view text, size_t i, TextForm& form) {
    if (text[i] == '\0') {
        form.hasNul = true;
        return false;
    }
    if (form.crLfLines && !InCrLfPair(text, i)) form.crLfLines = false;
    return true;
}

}  // namespace

TextForm ScanTextForm(std::string_view text) {
    TextForm form;
    const size_t n = text.size();
    form.crLfLines = n == 0 || (n >= 2 && text[n - 2] == '\r' && text[n - 1] == '\n');
    size_t i = 0;
#if defined(__SSE2__)
    // Sixteen bytes at a time: most blocks hold none of the three bytes looked for.
    const __m128i nul = _mm_setzero_si128();
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    for (; i + 16 <= n; i += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + i));
        const __m128i hits =
            _mm_or_si128(_mm_cmpeq_epi8(block, nul),
                         _mm_or_si128(_mm_cmpeq_epi8(block, cr), _mm_cmpeq_epi8(block, lf)));
        unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(hits));
        while (mask != 0) {
            if (!NoteSpecialByte(text, i + static_cast<size_t>(__builtin_ctz(mask)), form)) {
                return form;
            }
            mask &= mask - 1;
        }
    }
#endif
    for (; i < n; ++i) {
        const char c = text[i];
        if ((c == '\0' || c == '\r' || c == '\n') && !NoteSpecialByte(text, i, form)) break;
    }
    return form;
}

std::string ToCrLfLines(std::string_view text) {
    if (IsCrLfLines(text)) return std::string(text);
    return ConvertToCrLfLines(text);
}

std::string ConvertToCrLfLines(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 32 + 2);
    ForEachLine(text, [&](std::string_view line) {
        out.append(line);
        out.append("\r\n", 2);
        return true;
    });
    return out;
}

}  // namespace tavrik
