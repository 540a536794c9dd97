#pragma once

#include <bitset>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavrik {

// What one element of a compiled wildcard pattern matches.
enum class WildcardKind {
    Literal,       // the character `ch`
    AnyChar,       // any one character, line breaks included
    Class,         // one of `members`
    NegatedClass,  // one character that is not a member and not the last of the text
    StartAnchor,   // the start of the text (matches no character)
    EndAnchor,     // the last position of the text or the end (matches no character)
};

// One element of a compiled wildcard pattern.
struct WildcardElement {
    WildcardKind kind = WildcardKind::Literal;
    bool repeated = false;     // zero or more repetitions, greedy with backtracking
    unsigned char ch = 0;      // for Literal
    std::bitset<256> members;  // for Class and NegatedClass
};

// A match found in a text: 0-based start and length in bytes.
struct WildcardMatch {
    std::size_t start = 0;
    std::size_t length = 0;
};

// The user's wildcards in the pattern language: every "*" becomes ".*", every "?" becomes ".".
std::string WildcardsToPattern(std::string_view wildcards);

// Compiles a pattern ("." any, "[...]" and "[^...]" classes, "^" and "$" anchors at the ends of
// the pattern, "*" repeating the element before it, backslash escapes). Never fails: an unclosed
// class ends the pattern before its "[".
std::vector<WildcardElement> CompileWildcards(std::string_view pattern);

// First match at or after `from`, trying each start in turn; none in an empty text. Letter case
// is folded (a-z only) unless `caseSensitive`.
std::optional<WildcardMatch> FindWildcardMatch(std::string_view text, std::size_t from,
                                               const std::vector<WildcardElement>& elements,
                                               bool caseSensitive);

// Every match of the user's wildcards `find` replaced by `replace`, left to right; the search
// resumes after each inserted replacement, so replacements are never searched again and every
// run ends. A match of zero length changes nothing. An empty `find` gives the text unchanged.
std::string WildcardReplace(std::string_view text, std::string_view find, std::string_view replace,
                            bool caseSensitive);

}  // namespace tavrik
