#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "base/ByteScan.h"

namespace tavrik {

// Positions in these routines are 0-based byte offsets into the text; std::string::npos means
// "not found" unless a routine says otherwise.

namespace detail {
// Builds the 256-entry table that upper-cases a-z and maps every other byte to itself.
constexpr std::array<unsigned char, 256> MakeUpperTable() {
    std::array<unsigned char, 256> table{};
    for (int i = 0; i < 256; ++i) {
        table[i] = static_cast<unsigned char>((i >= 'a' && i <= 'z') ? i - 'a' + 'A' : i);
    }
    return table;
}
// Builds the matching lower-case table (A-Z to a-z, every other byte unchanged).
constexpr std::array<unsigned char, 256> MakeLowerTable() {
    std::array<unsigned char, 256> table{};
    for (int i = 0; i < 256; ++i) {
        table[i] = static_cast<unsigned char>((i >= 'A' && i <= 'Z') ? i - 'A' + 'a' : i);
    }
    return table;
}
}  // namespace detail

// Upper-case form of every byte value; folds only a-z so multi-byte UTF-8 stays intact.
inline constexpr std::array<unsigned char, 256> kUpperTable = detail::MakeUpperTable();
// Lower-case form of every byte value; folds only A-Z.
inline constexpr std::array<unsigned char, 256> kLowerTable = detail::MakeLowerTable();

// The byte upper-cased through the table.
inline char UpperChar(char c) {
    return static_cast<char>(kUpperTable[static_cast<unsigned char>(c)]);
}
// The byte lower-cased through the table.
inline char LowerChar(char c) {
    return static_cast<char>(kLowerTable[static_cast<unsigned char>(c)]);
}

// The text upper-cased byte by byte through the table.
std::string UpperCaseText(std::string_view text);
// The text lower-cased byte by byte through the table.
std::string LowerCaseText(std::string_view text);

// True when `text` holds `pattern` at `pos`, comparing through the upper-case table; false when the
// pattern would run past the end.
bool MatchesAtNoCase(std::string_view text, std::size_t pos, std::string_view pattern);
// True when the two texts are equal, comparing through the upper-case table.
bool EqualsNoCase(std::string_view a, std::string_view b);

// Removes one `c` at the start (if present), then one at the end of what is left (if present).
std::string TrimChar(std::string_view text, char c);

// `c`, the text after TrimChar with `c`, and `c` again: exactly one enclosing pair.
std::string EncloseChar(std::string_view text, char c);

// First position at or after `start` where `pattern` occurs byte for byte; npos when there is
// none, when the pattern is empty or when it is longer than the rest of the source.
std::size_t FindText(std::string_view source, std::string_view pattern, std::size_t start = 0);

// As FindText, comparing both bytes through the upper-case table.
std::size_t FindTextNoCase(std::string_view source, std::string_view pattern,
                           std::size_t start = 0);

// Finds one pattern again and again through one text, left to right. Candidates come from a
// scan of many positions at once for the pattern's first and last bytes (in either case when
// the search ignores case), each checked in full. A text on which the checks keep failing (made
// of the pattern's own bytes) hands over to Knuth-Morris-Pratt over case-folded bytes, with
// memchr skipping to the next byte that can start a match: the time stays linear in the text
// and the pattern together, however the text is made. Find() calls must not go back: each
// `from` is at or after the previous one.
class TextSearcher {
public:
    TextSearcher(std::string_view text, std::string_view pattern, bool caseSensitive);
    // First position at or after `from` where the pattern occurs; npos when there is none or the
    // pattern is empty.
    std::size_t Find(std::size_t from);

private:
    unsigned char Fold(char c) const;
    std::size_t NextPair(std::size_t from);
    bool MatchesAt(std::size_t at);
    void StartBorderSearch();
    std::size_t FindByBorders(std::size_t from);
    std::size_t NextCandidate(std::size_t from);

    std::string_view text_;
    std::string pattern_;  // folded when the search ignores case
    bool caseSensitive_;
    bool searchable_ = false;  // a pattern that fits in the text
    std::size_t last_ = 0;     // the last position a match can start at
    BytePair ends_;            // the first and last bytes the scan looks for
    // The first candidate of the scan at or after some earlier position (npos: none up to
    // last_), kept so that calls from positions before it do not scan the same bytes again.
    std::size_t nextPair_ = 0;
    bool pairKnown_ = false;
    std::size_t checked_ = 0;          // bytes compared at candidates so far
    bool byBorders_ = false;           // the scan gave way to the border table
    std::vector<std::size_t> border_;  // longest proper border of each pattern prefix
    // The next byte at or after some earlier position, in each letter case, that can start a
    // match; kept between calls so the text is scanned for each only once.
    std::size_t nextUpper_ = 0, nextLower_ = 0;
    bool upperKnown_ = false, lowerKnown_ = false;
};

// Every non-overlapping leftmost occurrence of `pattern` replaced by `replacement` in one pass;
// text produced by a replacement is never searched again. An empty pattern gives the source.
std::string ReplaceAllText(std::string_view source, std::string_view pattern,
                           std::string_view replacement, bool caseSensitive);

// The largest position at or before `pos` that holds "<"; npos when there is none. A `pos` past
// the end is taken as the last position.
std::size_t FindOpenBracketBack(std::string_view text, std::size_t pos);

// The smallest position at or after `pos` that holds ">"; npos when there is none.
std::size_t FindCloseBracket(std::string_view text, std::size_t pos);

// The position just after the first ">" that lies after `pos` (the byte at `pos` itself is not
// examined); text.size() when there is none.
std::size_t PosAfterTagEnd(std::string_view text, std::size_t pos);

}  // namespace tavrik
