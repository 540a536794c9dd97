#include "base/TextLines.h"

#include <cstring>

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

std::string ToCrLfLines(std::string_view text) {
    if (IsCrLfLines(text)) return std::string(text);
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
