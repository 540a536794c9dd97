#include "html/StringRoutines.h"

#include <algorithm>
#include <cstring>

namespace tavrik {

std::string UpperCaseText(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = UpperChar(c);
    return out;
}

std::string LowerCaseText(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = LowerChar(c);
    return out;
}

bool MatchesAtNoCase(std::string_view text, std::size_t pos, std::string_view pattern) {
    if (pos > text.size() || text.size() - pos < pattern.size()) return false;
    const char* p = text.data() + pos;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (UpperChar(p[i]) != UpperChar(pattern[i])) return false;
    }
    return true;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && MatchesAtNoCase(a, 0, b);
}

std::string TrimChar(std::string_view text, char c) {
    if (!text.empty() && text.front() == c) text.remove_prefix(1);
    if (!text.empty() && text.back() == c) text.remove_suffix(1);
    return std::string(text);
}

std::string EncloseChar(std::string_view text, char c) {
    std::string out;
    out.reserve(text.size() + 2);
    out += c;
    out += TrimChar(text, c);
    out += c;
    return out;
}

std::size_t FindText(std::string_view source, std::string_view pattern, std::size_t start) {
    if (pattern.empty() || start > source.size() || source.size() - start < pattern.size()) {
        return std::string::npos;
    }
    return source.find(pattern, start);
}

std::size_t FindTextNoCase(std::string_view source, std::string_view pattern, std::size_t start) {
    if (pattern.empty() || start > source.size() || source.size() - start < pattern.size()) {
        return std::string::npos;
    }
    const char upper = UpperChar(pattern[0]);
    const char lower = LowerChar(pattern[0]);
    const std::size_t last = source.size() - pattern.size();
    const char* data = source.data();
    // The next byte of each case that can start a match; each is searched again only once the
    // scan has passed it, so a text full of one case never makes the other case's search rescan.
    auto next = [&](char c, std::size_t from) -> std::size_t {
        if (from > last) return std::string::npos;
        const void* hit = std::memchr(data + from, c, last - from + 1);
        return hit == nullptr ? std::string::npos
                              : static_cast<std::size_t>(static_cast<const char*>(hit) - data);
    };
    std::size_t nextUpper = next(upper, start);
    std::size_t nextLower = upper == lower ? std::string::npos : next(lower, start);
    for (;;) {
        const std::size_t pos = std::min(nextUpper, nextLower);
        if (pos == std::string::npos) return std::string::npos;
        if (MatchesAtNoCase(source, pos, pattern)) return pos;
        if (pos == nextUpper) nextUpper = next(upper, pos + 1);
        if (pos == nextLower) nextLower = next(lower, pos + 1);
    }
}

std::string ReplaceAllText(std::string_view source, std::string_view pattern,
                           std::string_view replacement, bool caseSensitive) {
    if (source.empty()) return {};
    if (pattern.empty()) return std::string(source);
    std::string out;
    out.reserve(source.size());
    std::size_t from = 0;
    for (;;) {
        const std::size_t hit =
            caseSensitive ? FindText(source, pattern, from) : FindTextNoCase(source, pattern, from);
        if (hit == std::string::npos) break;
        out.append(source.data() + from, hit - from);
        out.append(replacement);
        from = hit + pattern.size();
    }
    out.append(source.data() + from, source.size() - from);
    return out;
}

std::size_t FindOpenBracketBack(std::string_view text, std::size_t pos) {
    if (text.empty()) return std::string::npos;
    if (pos >= text.size()) pos = text.size() - 1;
    return text.rfind('<', pos);
}

std::size_t FindCloseBracket(std::string_view text, std::size_t pos) {
    if (pos >= text.size()) return std::string::npos;
    return text.find('>', pos);
}

std::size_t PosAfterTagEnd(std::string_view text, std::size_t pos) {
    if (pos == std::string::npos || pos + 1 >= text.size()) return text.size();
    const std::size_t gt = text.find('>', pos + 1);
    return gt == std::string::npos ? text.size() : gt + 1;
}

}  // namespace tavrik
