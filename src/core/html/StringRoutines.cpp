/*
 * Byte-level text helpers: ASCII-only case folding through the tables, case-blind comparison,
 * trimming and enclosing by one character, and a searcher. The searcher first checks candidates
 * from a pair scan. Once those checks grow too costly, it switches for good to a border-table
 * (Knuth-Morris-Pratt) scan fed by memchr. FindText, FindTextNoCase and ReplaceAllText each build
 * a fresh searcher. ReplaceAllText relies on its calls moving only forward, which lets the cached
 * candidates be reused. The bracket routines are plain position lookups for "<" and ">".
 */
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
    // Testing pos first keeps text.size() - pos from wrapping when pos lies past the end.
    if (pos > text.size() || text.size() - pos < pattern.size()) return false;
    const char* p = text.data() + pos;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (UpperChar(p[i]) != UpperChar(pattern[i])) return false;
    }
    return true;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    // Equal sizes plus a match at 0 means the whole of both texts agree.
    return a.size() == b.size() && MatchesAtNoCase(a, 0, b);
}

std::string TrimChar(std::string_view text, char c) {
    // With text "x" and c 'x', the front removal leaves nothing, so the back test is skipped and
    // the result is empty.
    if (!text.empty() && text.front() == c) text.remove_prefix(1);
    if (!text.empty() && text.back() == c) text.remove_suffix(1);
    return std::string(text);
}

// Both "a" and "'a'" with c '\'' give "'a'": any existing single pair is trimmed before the new
// pair is added.
std::string EncloseChar(std::string_view text, char c) {
    std::string out;
    out.reserve(text.size() + 2);
    out += c;
    out += TrimChar(text, c);
    out += c;
    return out;
}

TextSearcher::TextSearcher(std::string_view text, std::string_view pattern, bool caseSensitive)
    : text_(text), pattern_(pattern), caseSensitive_(caseSensitive) {
    // The pattern is folded once here, so each later comparison folds only the text byte.
    if (!caseSensitive_) pattern_ = UpperCaseText(pattern);
    const std::size_t m = pattern_.size();
    // An empty pattern, or one longer than the text, leaves searchable_ false and Find then always
    // returns npos.
    if (m == 0 || m > text_.size()) return;
    searchable_ = true;
    // With a 10-byte text and a 3-byte pattern, last_ is 7.
    last_ = text_.size() - m;
    ends_ = PairOfEnds(pattern_, !caseSensitive_);
}

std::size_t TextSearcher::NextPair(std::size_t from) {
    // A cached candidate at or after from stays correct, because calls only move forward. A cached
    // npos stays correct for every later from.
    if (!pairKnown_ || (nextPair_ != std::string::npos && nextPair_ < from)) {
        nextPair_ = FindBytePair(text_, from, last_, ends_);
        pairKnown_ = true;
    }
    return nextPair_;
}

// The bytes between the pattern's ends (which the scan has matched) compared in full.
bool TextSearcher::MatchesAt(std::size_t at) {
    const std::size_t m = pattern_.size();
    // Each candidate counts as the full pattern length, even when the comparison stops early. This
    // count is what Find weighs against the distance covered.
    checked_ += m;
    // A pattern of one or two bytes is nothing but its ends, so a candidate is already a match.
    if (m <= 2) return true;
    const char* p = text_.data() + at;
    if (caseSensitive_) return std::memcmp(p + 1, pattern_.data() + 1, m - 2) == 0;
    for (std::size_t i = 1; i + 1 < m; ++i) {
        // pattern_ is already upper-cased, so only the text byte goes through the table.
        if (UpperChar(p[i]) != pattern_[i]) return false;
    }
    return true;
}

void TextSearcher::StartBorderSearch() {
    byBorders_ = true;
    const std::size_t m = pattern_.size();
    border_.assign(m, 0);
    // k is the length of the border carried over from the previous prefix. For "ABAB" the table
    // comes out as 0, 0, 1, 2.
    for (std::size_t i = 1, k = 0; i < m; ++i) {
        while (k > 0 && pattern_[i] != pattern_[k]) k = border_[k - 1];
        if (pattern_[i] == pattern_[k]) ++k;
        border_[i] = k;
    }
}

unsigned char TextSearcher::Fold(char c) const {
    return caseSensitive_ ? static_cast<unsigned char>(c)
                          : kUpperTable[static_cast<unsigned char>(c)];
}

std::size_t TextSearcher::NextCandidate(std::size_t from) {
    if (from > last_) return std::string::npos;
    const char* data = text_.data();
    // npos in a cache means "none up to last_", which stays true for every later position.
    auto refresh = [&](std::size_t& cached, bool& known, char c) {
        // The scan is repeated only when the cached hit lies before from.
        if (known && (cached == std::string::npos || cached >= from)) return;
        // The length last_ - from + 1 covers positions from through last_. A start beyond last_
        // leaves too little room for the pattern.
        const void* hit = std::memchr(data + from, c, last_ - from + 1);
        cached = hit == nullptr ? std::string::npos
                                : static_cast<std::size_t>(static_cast<const char*>(hit) - data);
        known = true;
    };
    const char first = pattern_[0];
    refresh(nextUpper_, upperKnown_, first);
    const char lower = LowerChar(first);
    // A first byte with no lower-case form needs only the one scan.
    if (caseSensitive_ || lower == first) return nextUpper_;
    refresh(nextLower_, lowerKnown_, lower);
    return std::min(nextUpper_, nextLower_);
}

std::size_t TextSearcher::Find(std::size_t from) {
    if (!searchable_ || from > last_) return std::string::npos;
    if (byBorders_) return FindByBorders(from);
    const std::size_t m = pattern_.size();
    while (from <= last_) {
        const std::size_t at = NextPair(from);
        if (at == std::string::npos) return std::string::npos;
        // Checks that cost more than a few times the text passed would add up to a quadratic
        // time on a text made of the pattern's own bytes: the border table takes over.
        if (checked_ > 2 * at + 8 * m) {
            StartBorderSearch();
            // The scan found no candidate between from and at, so the border search can start at
            // at.
            return FindByBorders(at);
        }
        if (MatchesAt(at)) return at;
        from = at + 1;
    }
    return std::string::npos;
}

std::size_t TextSearcher::FindByBorders(std::size_t from) {
    const std::size_t m = pattern_.size();
    if (from > last_) return std::string::npos;
    const std::size_t n = text_.size();
    std::size_t matched = 0;
    for (std::size_t i = from; i < n;) {
        if (matched == 0) {
            // Only with nothing matched can the search jump ahead. When no byte up to last_ can
            // start a match, the search is over.
            i = NextCandidate(i);
            if (i == std::string::npos) return std::string::npos;
        }
        // The text byte is folded the same way as pattern_ before it is compared.
        const char c = static_cast<char>(Fold(text_[i]));
        while (matched > 0 && c != pattern_[matched]) matched = border_[matched - 1];
        if (c == pattern_[matched]) ++matched;
        ++i;
        // i has already moved past the last matched byte, so i - m is where the match starts.
        if (matched == m) return i - m;
    }
    return std::string::npos;
}

std::size_t FindText(std::string_view source, std::string_view pattern, std::size_t start) {
    return TextSearcher(source, pattern, true).Find(start);
}

std::size_t FindTextNoCase(std::string_view source, std::string_view pattern, std::size_t start) {
    return TextSearcher(source, pattern, false).Find(start);
}

std::string ReplaceAllText(std::string_view source, std::string_view pattern,
                           std::string_view replacement, bool caseSensitive) {
    // An empty source gives an empty result, even when the pattern is empty.
    if (source.empty()) return {};
    if (pattern.empty()) return std::string(source);
    TextSearcher searcher(source, pattern, caseSensitive);
    std::string out;
    std::size_t from = 0;
    for (;;) {
        const std::size_t hit = searcher.Find(from);
        if (hit == std::string::npos) break;
        // Reserving waits until the first hit, so a source with no match costs only the single
        // append at the end.
        if (out.empty()) out.reserve(source.size());
        out.append(source.data() + from, hit - from);
        out.append(replacement);
        // Resuming past the whole match keeps hits from overlapping. For example, "aa" in "aaaa"
        // is found at 0 and 2 only.
        from = hit + pattern.size();
    }
    out.append(source.data() + from, source.size() - from);
    return out;
}

std::size_t FindOpenBracketBack(std::string_view text, std::size_t pos) {
    if (text.empty()) return std::string::npos;
    // Clamping lets rfind include the last byte when pos is npos or past the end.
    if (pos >= text.size()) pos = text.size() - 1;
    return text.rfind('<', pos);
}

std::size_t FindCloseBracket(std::string_view text, std::size_t pos) {
    if (pos >= text.size()) return std::string::npos;
    return text.find('>', pos);
}

std::size_t PosAfterTagEnd(std::string_view text, std::size_t pos) {
    // A npos pos, or one on the last byte, leaves nothing after it to search, so the routine
    // returns text.size().
    if (pos == std::string::npos || pos + 1 >= text.size()) return text.size();
    const std::size_t gt = text.find('>', pos + 1);
    return gt == std::string::npos ? text.size() : gt + 1;
}

}  // namespace tavrik
