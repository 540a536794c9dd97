#include "html/WildcardPattern.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "html/StringRoutines.h"

namespace tavrik {

namespace {

bool IsAsciiLetterOrDigit(int c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

bool IsAsciiLetter(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

unsigned char EscapedChar(char c) {
    return c == 't' ? '\t' : static_cast<unsigned char>(c);
}

WildcardElement MakeElement(WildcardKind kind, unsigned char ch = 0) {
    WildcardElement e;
    e.kind = kind;
    e.ch = ch;
    return e;
}

bool IsZeroWidth(const WildcardElement& e) {
    return e.kind == WildcardKind::StartAnchor || e.kind == WildcardKind::EndAnchor;
}

// Runs the element list against one text. Whether the elements from index i match at position p
// depends only on (i, p), never on where the match started, so every failed (i, p) after a
// repeated element is remembered: later starts, and later searches of the same text, skip it.
// That keeps patterns with several "*" from backtracking without end on long pages.
class WildcardSearch {
public:
    WildcardSearch(std::string_view text, const std::vector<WildcardElement>& elements,
                   bool caseSensitive)
        : text_(text),
          elements_(elements),
          caseSensitive_(caseSensitive),
          failed_(elements.size() + 1),
          repeats_(elements.size()) {}

    std::optional<WildcardMatch> Find(std::size_t from) {
        const std::size_t n = text_.size();
        const bool literalFirst = !elements_.empty() &&
                                  elements_[0].kind == WildcardKind::Literal &&
                                  !elements_[0].repeated;
        for (std::size_t s = from; s < n; ++s) {
            if (literalFirst) {
                s = NextCandidate(s, elements_[0].ch);
                if (s >= n) break;
            }
            const std::size_t end = Match(s);
            if (end != kNoMatch) return WildcardMatch{s, end - s};
        }
        return std::nullopt;
    }

private:
    static constexpr std::size_t kNoMatch = static_cast<std::size_t>(-1);
    // At most 32 MB of failure bits per search.
    static constexpr std::size_t kMemoWordBudget = 4 * 1024 * 1024;

    // A backtracking point: the repeated element `element` started at `minPos` and ran to
    // `maxPos`; the rest of the pattern is being tried from `current`, backing off towards
    // `minPos`.
    struct Frame {
        std::size_t element;
        std::size_t minPos;
        std::size_t maxPos;
        std::size_t current;
    };

    // Per repeated element: the last run of it (its start and end) and a range of positions
    // from which the elements after it are known to fail. A run of one element class ends at
    // the same place from any position inside it, so a later start that lands inside a failed
    // range fails at once instead of backing off through it again.
    struct RepeatMemo {
        std::size_t runStart = 1;
        std::size_t runEnd = 0;
        std::size_t failedLo = 1;
        std::size_t failedHi = 0;
    };

    // Where a run of the repeated element `i` starting at p ends.
    std::size_t RunEnd(std::size_t i, std::size_t p) {
        const WildcardElement& e = elements_[i];
        const std::size_t n = text_.size();
        if (e.kind == WildcardKind::AnyChar) return n;
        RepeatMemo& memo = repeats_[i];
        if (memo.runStart <= p && p <= memo.runEnd) return memo.runEnd;
        std::size_t q = p;
        while (q < n && MatchesOne(e, q)) ++q;
        memo.runStart = p;
        memo.runEnd = q;
        return q;
    }

    // Notes that the elements after `i` fail from every position in [lo, hi].
    void RememberFailedRange(std::size_t i, std::size_t lo, std::size_t hi) {
        RepeatMemo& memo = repeats_[i];
        if (memo.failedLo <= memo.failedHi && lo <= memo.failedHi + 1 && memo.failedLo <= hi + 1) {
            memo.failedLo = std::min(memo.failedLo, lo);
            memo.failedHi = std::max(memo.failedHi, hi);
        } else {
            memo.failedLo = lo;
            memo.failedHi = hi;
        }
    }

    // The first position at or after `s` whose byte can match the literal `ch`; n when none.
    std::size_t NextCandidate(std::size_t s, unsigned char ch) const {
        const char* data = text_.data();
        const std::size_t n = text_.size();
        const void* hit = std::memchr(data + s, ch, n - s);
        std::size_t best = hit ? static_cast<const char*>(hit) - data : n;
        if (!caseSensitive_ && IsAsciiLetter(ch)) {
            const void* other = std::memchr(data + s, ch ^ 0x20, best - s);
            if (other) best = static_cast<const char*>(other) - data;
        }
        return best;
    }

    bool IsMember(const WildcardElement& e, unsigned char c) const {
        if (e.members.test(c)) return true;
        return !caseSensitive_ && IsAsciiLetter(c) && e.members.test(c ^ 0x20);
    }

    // Whether the consuming element `e` matches the byte at p (p inside the text).
    bool MatchesOne(const WildcardElement& e, std::size_t p) const {
        const unsigned char c = static_cast<unsigned char>(text_[p]);
        switch (e.kind) {
            case WildcardKind::Literal:
                return caseSensitive_ ? c == e.ch : kUpperTable[c] == kUpperTable[e.ch];
            case WildcardKind::AnyChar:
                return true;
            case WildcardKind::Class:
                return IsMember(e, c);
            case WildcardKind::NegatedClass:
                return p + 1 != text_.size() && !IsMember(e, c);
            default:
                return false;
        }
    }

    bool KnownFailure(std::size_t element, std::size_t p) const {
        const auto& bits = failed_[element];
        return !bits.empty() && (bits[p >> 6] >> (p & 63) & 1u);
    }

    void RememberFailure(std::size_t element, std::size_t p) {
        auto& bits = failed_[element];
        if (bits.empty()) {
            // The memo only saves time: a pattern with a great many stars over a huge text
            // goes without it rather than taking unbounded memory.
            const std::size_t words = text_.size() / 64 + 1;
            if (memoWords_ + words > kMemoWordBudget) return;
            memoWords_ += words;
            bits.assign(words, 0);
        }
        bits[p >> 6] |= std::uint64_t{1} << (p & 63);
    }

    // End position of the first (greedy) match of all elements at `start`; kNoMatch when none.
    std::size_t Match(std::size_t start) {
        const std::size_t n = text_.size();
        const std::size_t count = elements_.size();
        stack_.clear();
        std::size_t i = 0;
        std::size_t p = start;
        for (;;) {
            bool ok = true;
            while (i < count) {
                const WildcardElement& e = elements_[i];
                if (e.repeated) {
                    if (IsZeroWidth(e)) {
                        // Zero repetitions of an anchor always do.
                        ++i;
                        continue;
                    }
                    const std::size_t q = RunEnd(i, p);
                    const RepeatMemo& memo = repeats_[i];
                    if (memo.failedLo <= p && q <= memo.failedHi) {
                        ok = false;
                        break;
                    }
                    stack_.push_back(Frame{i, p, q, q});
                    i += 1;
                    p = q;
                    if (KnownFailure(i, p)) {
                        ok = false;
                        break;
                    }
                    continue;
                }
                if (e.kind == WildcardKind::EndAnchor) {
                    if (p + 1 != n && p != n) ok = false;
                } else if (e.kind == WildcardKind::StartAnchor) {
                    if (p != 0) ok = false;
                } else if (p >= n || !MatchesOne(e, p)) {
                    ok = false;
                } else {
                    ++p;
                }
                if (!ok) break;
                ++i;
            }
            if (ok) return p;
            // Back off one repetition of the innermost repeated element that still can.
            bool resumed = false;
            while (!stack_.empty()) {
                Frame& f = stack_.back();
                RememberFailure(f.element + 1, f.current);
                // Jump over a stretch already known to fail in one step.
                const RepeatMemo& memo = repeats_[f.element];
                if (memo.failedLo <= f.current && f.current <= memo.failedHi) {
                    f.current = std::max(memo.failedLo, f.minPos);
                }
                if (f.current == f.minPos) {
                    RememberFailedRange(f.element, f.minPos, f.maxPos);
                    stack_.pop_back();
                    continue;
                }
                --f.current;
                if (KnownFailure(f.element + 1, f.current)) continue;
                i = f.element + 1;
                p = f.current;
                resumed = true;
                break;
            }
            if (!resumed) return kNoMatch;
        }
    }

    std::string_view text_;
    const std::vector<WildcardElement>& elements_;
    bool caseSensitive_;
    // Per element index: one bit per text position where the elements from there failed.
    std::vector<std::vector<std::uint64_t>> failed_;
    std::size_t memoWords_ = 0;
    std::vector<RepeatMemo> repeats_;
    std::vector<Frame> stack_;
};

}  // namespace

std::string WildcardsToPattern(std::string_view wildcards) {
    std::string out;
    out.reserve(wildcards.size() + 8);
    for (char c : wildcards) {
        if (c == '*') {
            out += ".*";
        } else if (c == '?') {
            out += '.';
        } else {
            out += c;
        }
    }
    return out;
}

std::vector<WildcardElement> CompileWildcards(std::string_view pattern) {
    std::vector<WildcardElement> out;
    const std::size_t n = pattern.size();
    for (std::size_t i = 0; i < n; ++i) {
        const char c = pattern[i];
        if (c == '.') {
            out.push_back(MakeElement(WildcardKind::AnyChar));
        } else if (c == '^' && i == 0) {
            out.push_back(MakeElement(WildcardKind::StartAnchor));
        } else if (c == '$' && i == n - 1) {
            out.push_back(MakeElement(WildcardKind::EndAnchor));
        } else if (c == '[') {
            std::size_t j = i + 1;
            WildcardElement e = MakeElement(WildcardKind::Class);
            if (j < n && pattern[j] == '^') {
                e.kind = WildcardKind::NegatedClass;
                ++j;
            }
            int previous = -1;  // the member a following "-" would start a range from
            bool closed = false;
            while (j < n) {
                const char d = pattern[j];
                if (d == ']') {
                    closed = true;
                    break;
                }
                if (d == '\\') {
                    const unsigned char m = j + 1 < n ? EscapedChar(pattern[j + 1]) : '\\';
                    e.members.set(m);
                    previous = m;
                    j += j + 1 < n ? 2 : 1;
                    continue;
                }
                const int after = j + 1 < n ? static_cast<unsigned char>(pattern[j + 1]) : -1;
                if (d == '-' && IsAsciiLetterOrDigit(previous) && IsAsciiLetterOrDigit(after) &&
                    previous <= after) {
                    for (int m = previous + 1; m <= after; ++m) e.members.set(m);
                    previous = after;
                    j += 2;
                    continue;
                }
                e.members.set(static_cast<unsigned char>(d));
                previous = static_cast<unsigned char>(d);
                ++j;
            }
            // An unclosed class and everything after its "[" add nothing.
            if (!closed) break;
            out.push_back(e);
            i = j;
        } else if (c == '*') {
            if (out.empty()) {
                out.push_back(MakeElement(WildcardKind::Literal, '*'));
            } else {
                out.back().repeated = true;
            }
        } else if (c == '\\') {
            if (i + 1 < n) {
                out.push_back(MakeElement(WildcardKind::Literal, EscapedChar(pattern[i + 1])));
                ++i;
            } else {
                out.push_back(MakeElement(WildcardKind::Literal, '\\'));
            }
        } else {
            out.push_back(MakeElement(WildcardKind::Literal, static_cast<unsigned char>(c)));
        }
    }
    return out;
}

std::optional<WildcardMatch> FindWildcardMatch(std::string_view text, std::size_t from,
                                               const std::vector<WildcardElement>& elements,
                                               bool caseSensitive) {
    WildcardSearch search(text, elements, caseSensitive);
    return search.Find(from);
}

std::string WildcardReplace(std::string_view text, std::string_view find, std::string_view replace,
                            bool caseSensitive) {
    if (find.empty()) return std::string(text);
    const std::vector<WildcardElement> elements = CompileWildcards(WildcardsToPattern(find));
    // Matching runs over the original text while the output is built beside it: the text after
    // the resume point is the same in both, and the start anchor keeps meaning the true start.
    WildcardSearch search(text, elements, caseSensitive);
    std::string out;
    std::size_t copied = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::optional<WildcardMatch> m = search.Find(pos);
        if (!m) break;
        if (m->length == 0) {
            pos = m->start + 1;
            continue;
        }
        if (out.empty()) out.reserve(text.size() + replace.size());
        out.append(text.data() + copied, m->start - copied);
        out.append(replace);
        copied = pos = m->start + m->length;
    }
    out.append(text.data() + copied, text.size() - copied);
    return out;
}

}  // namespace tavrik
