/*
 * Compiles a file mask into a list of tokens once, then matches whole texts against it with ASCII
 * letters folded to upper case. The constructor collapses runs of "*" and parses sets into folded
 * ranges; Matches walks tokens and text together, backtracking to the last "*" when a character
 * fails.
 */
#include "platform/FileMask.h"

#include <string>

#include "base/Errors.h"

namespace tavrik {

namespace {

// Only a to z are folded; every other byte, non-ASCII included, stays as it is.
unsigned char Fold(unsigned char c) { return (c >= 'a' && c <= 'z') ? c - 32 : c; }

[[noreturn]] void InvalidMask(std::string_view mask, size_t zeroBasedPos) {
    // Positions are reported from one, so a '[' at index 3 is given as (4).
    Fail("'%s' is an invalid mask at (%d)", {mask, std::to_string(zeroBasedPos + 1)});
}

}  // namespace

bool FileMask::Token::MatchesChar(unsigned char c) const {
    switch (kind) {
        case Literal:
            return Fold(c) == literal;
        case AnyOne:
            return true;
        case AnyRun:
            return true;
        case Set: {
            unsigned char f = Fold(c);
            bool in = false;
            for (auto [lo, hi] : ranges) {
                // A character is in the set when either its folded or its own value lies in a
                // range, so "[a-z]", stored as A-Z, takes both "b" and "B".
                if ((f >= lo && f <= hi) || (c >= lo && c <= hi)) {
                    in = true;
                    break;
                }
            }
            return in != negated;
        }
    }
    return false;
}

FileMask::FileMask(std::string_view mask) {
    for (size_t i = 0; i < mask.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(mask[i]);
        Token t{};
        if (c == '*') {
            // Consecutive stars match the same as one, so only one token is kept.
            if (!tokens_.empty() && tokens_.back().kind == Token::AnyRun) continue;
            t.kind = Token::AnyRun;
        } else if (c == '?') {
            t.kind = Token::AnyOne;
        } else if (c == '[') {
            size_t open = i;
            t.kind = Token::Set;
            ++i;
            if (i < mask.size() && mask[i] == '!') {
                t.negated = true;
                ++i;
            }
            bool closed = false;
            while (i < mask.size()) {
                unsigned char lo = static_cast<unsigned char>(mask[i]);
                if (lo == ']') {
                    closed = true;
                    break;
                }
                unsigned char hi = lo;
                if (i + 1 < mask.size() && mask[i + 1] == '-') {
                    // A dash with nothing after it, or right before the closing bracket as in
                    // "[a-]", is an error reported at the dash.
                    if (i + 2 >= mask.size() || mask[i + 2] == ']') InvalidMask(mask, i + 1);
                    hi = static_cast<unsigned char>(mask[i + 2]);
                    i += 2;
                }
                lo = Fold(lo);
                hi = Fold(hi);
                if (lo > hi) std::swap(lo, hi);
                t.ranges.emplace_back(lo, hi);
                ++i;
            }
            if (!closed) InvalidMask(mask, open);
            // A set closed at once, "[]" or "[!]", has no ranges and is reported at its closing
            // bracket.
            if (t.ranges.empty()) InvalidMask(mask, i);
        } else {
            t.kind = Token::Literal;
            t.literal = Fold(c);
        }
        tokens_.push_back(std::move(t));
    }
}

bool FileMask::Matches(std::string_view text) const {
    // Greedy matching with one backtrack point: the last "*" seen.
    size_t ti = 0, si = 0;
    size_t starToken = std::string::npos, starText = 0;
    while (si < text.size()) {
        if (ti < tokens_.size() && tokens_[ti].kind == Token::AnyRun) {
            starToken = ti++;
            starText = si;
        } else if (ti < tokens_.size() &&
                   tokens_[ti].MatchesChar(static_cast<unsigned char>(text[si]))) {
            ++ti;
            ++si;
        } else if (starToken != std::string::npos) {
            // The last star takes one more character and matching resumes after it: for "*b" on
            // "abb", the first "b" matched leaves one unmatched, so the star takes "ab" and the
            // final "b" matches.
            ti = starToken + 1;
            si = ++starText;
        } else {
            return false;
        }
    }
    while (ti < tokens_.size() && tokens_[ti].kind == Token::AnyRun) ++ti;
    return ti == tokens_.size();
}

bool MatchesMask(std::string_view text, std::string_view mask) {
    return FileMask(mask).Matches(text);
}

}  // namespace tavrik
