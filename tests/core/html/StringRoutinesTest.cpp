/*
 * Tests the byte-level text helpers: ASCII-only case folding, quote trimming and enclosing, exact
 * and no-case search, replace-all, the reusable TextSearcher and the bracket searches. Folding
 * changes only the 26 ASCII letters, so multibyte UTF-8 sequences pass through and never equal
 * their other-case forms. Searches are checked against hand-written tables and against a naive
 * position-by-position scan. The random texts include short ones from a tiny alphabet and long
 * ones shaped to catch errors in block scanning.
 */
#include "html/StringRoutines.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace tavrik {
namespace {

constexpr auto npos = std::string::npos;

TEST(StringRoutines, UpperTableFoldsOnlyAsciiLetters) {
    for (int i = 0; i < 256; ++i) {
        const int expected = (i >= 'a' && i <= 'z') ? i - 32 : i;
        // Only bytes 'a' through 'z' map to 32 less. Every other byte value, 128 to 255 included,
        // maps to itself.
        EXPECT_EQ(kUpperTable[i], expected) << i;
    }
    // A UTF-8 text survives both foldings byte for byte apart from its ASCII letters.
    EXPECT_EQ(UpperCaseText("\xC3\xA9t\xC3\xA9"), "\xC3\xA9T\xC3\xA9");
    EXPECT_EQ(LowerCaseText("\xC3\x89T\xC3\x89"), "\xC3\x89t\xC3\x89");
}

TEST(StringRoutines, TrimAndEnclose) {
    struct Row {
        const char* name;
        std::string text, trimmed, enclosed;
    };
    // TrimChar drops at most one quote at each end, so "\"\"x\"\"" keeps one pair. EncloseChar
    // adds a quote only where one is missing, so that same text comes back unchanged. Single
    // quotes are untouched because only '"' is passed.
    const Row rows[] = {
        {"empty", "", "", "\"\""},
        {"quote alone", "\"", "", "\"\""},
        {"two quotes", "\"\"", "", "\"\""},
        {"quoted", "\"a b\"", "a b", "\"a b\""},
        {"opening only", "\"abc", "abc", "\"abc\""},
        {"closing only", "abc\"", "abc", "\"abc\""},
        {"bare", "abc", "abc", "\"abc\""},
        {"double pair loses one", "\"\"x\"\"", "\"x\"", "\"\"x\"\""},
        {"single quotes kept", "'x'", "'x'", "\"'x'\""},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(TrimChar(r.text, '"'), r.trimmed) << r.name;
        EXPECT_EQ(EncloseChar(r.text, '"'), r.enclosed) << r.name;
    }
}

TEST(StringRoutines, FindTextExactAndNoCase) {
    struct Row {
        const char* name;
        std::string source, pattern;
        std::size_t start, exact, nocase;
    };
    // From start 1, the exact search skips "ABC" and finds index 6, while the no-case search stops
    // at 3. An empty pattern gives npos, not 0. '@' and '`', like '[' and '{', differ only in the
    // bit that separates letter cases, yet no-case search must not equate them. "`b{" is found at
    // 3 in "@b[`B{" only through the 'B'.
    const Row rows[] = {
        {"first match", "abcABCabc", "abc", 0, 0, 0},
        {"from start", "abcABCabc", "abc", 1, 6, 3},
        {"at very end", "xxab", "AB", 0, npos, 2},
        {"pattern longer than rest", "abc", "bcd", 1, npos, npos},
        {"empty pattern", "abc", "", 0, npos, npos},
        {"empty source", "", "a", 0, npos, npos},
        {"start past end", "abc", "c", 5, npos, npos},
        {"non-letters exact", "a<B>b<b>", "<b>", 0, 5, 1},
        {"utf8 bytes not folded", "\xC3\xA9\xC3\x89", "\xC3\x89", 0, 2, 2},
        {"only letters fold", "x@b[b", "`b{", 0, npos, npos},
        {"only letters fold, found", "@b[`B{", "`b{", 0, npos, 3},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(FindText(r.source, r.pattern, r.start), r.exact) << r.name;
        EXPECT_EQ(FindTextNoCase(r.source, r.pattern, r.start), r.nocase) << r.name;
    }
}

TEST(StringRoutines, ReplaceAllText) {
    struct Row {
        const char* name;
        std::string source, pattern, replacement;
        bool caseSensitive;
        std::string expected;
    };
    // Matches are replaced left to right without overlap, so "aaa" with "aa" gives "ba". Inserted
    // text is not searched again, so a replacement that holds the pattern does not repeat.
    const Row rows[] = {
        {"empty source", "", "a", "b", true, ""},
        {"empty pattern", "abc", "", "x", true, "abc"},
        {"every occurrence", "a-a-a", "a", "bb", true, "bb-bb-bb"},
        {"case sensitive skips", "aAa", "a", "x", true, "xAx"},
        {"no case folds", "aAa", "a", "x", false, "xxx"},
        {"replacement holds pattern", "abab", "ab", "abab", true, "abababab"},
        {"no overlap", "aaaa", "aa", "b", true, "bb"},
        {"no overlap odd", "aaa", "aa", "b", true, "ba"},
        {"empty replacement deletes", "<p>x<P>", "<p>", "", false, "x"},
        {"crlf", "a\r\nb\r\n", "\r\n", "<p>", false, "a<p>b<p>"},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(ReplaceAllText(r.source, r.pattern, r.replacement, r.caseSensitive), r.expected)
            << r.name;
    }
}

// The searchers against a plain position-by-position search, over texts from a tiny alphabet
// where partial matches overlap (the cases a skip table or a border table gets wrong).
TEST(StringRoutines, SearchesAgreeWithNaiveSearch) {
    // Reference search: it tries each start from 'from' while the pattern still fits, and gives
    // npos for an empty pattern to match the routines' rule.
    auto naive = [](const std::string& s, const std::string& p, std::size_t from, bool exact) {
        for (std::size_t i = from; !p.empty() && i + p.size() <= s.size(); ++i) {
            if (exact ? s.compare(i, p.size(), p) == 0 : MatchesAtNoCase(s, i, p)) return i;
        }
        return npos;
    };
    // A fixed seed replays the same rounds every run, so a failing text can be reproduced.
    std::mt19937 random(7);
    const char letters[] = "aAb";
    auto make = [&](std::size_t n) {
        std::string s;
        for (std::size_t i = 0; i < n; ++i) s += letters[random() % 3];
        return s;
    };
    for (int round = 0; round < 3000; ++round) {
        const std::string text = make(random() % 40);
        const std::string pattern = make(1 + random() % 6);
        // Starts run up to one past the text's end, so both the end and a start past it are tried.
        const std::size_t from = random() % (text.size() + 2);
        ASSERT_EQ(FindText(text, pattern, from), naive(text, pattern, from, true))
            << text << " / " << pattern << " from " << from;
        ASSERT_EQ(FindTextNoCase(text, pattern, from), naive(text, pattern, from, false))
            << text << " / " << pattern << " from " << from;
        // Repeated searches through one searcher find every non-overlapping match in turn.
        TextSearcher searcher(text, pattern, false);
        // Resuming just after each hit, as a replace-all loop does, must step through every
        // non-overlapping match.
        for (std::size_t at = 0;;) {
            const std::size_t hit = searcher.Find(at);
            ASSERT_EQ(hit, naive(text, pattern, at, false)) << text << " / " << pattern;
            if (hit == npos) break;
            at = hit + pattern.size();
        }
    }
}

// The same over longer texts, where the scan reads many positions at once: bytes that differ
// from letters only in the case bit ("@" and "`", "[" and "{"), matches across the blocks the
// scan reads, and texts made of the pattern's own bytes, on which the search changes method
// part way through.
TEST(StringRoutines, LongSearchesAgreeWithNaiveSearch) {
    auto naive = [](const std::string& s, const std::string& p, std::size_t from, bool exact) {
        for (std::size_t i = from; !p.empty() && i + p.size() <= s.size(); ++i) {
            if (exact ? s.compare(i, p.size(), p) == 0 : MatchesAtNoCase(s, i, p)) return i;
        }
        return npos;
    };
    std::mt19937 random(11);
    // The first alphabet pairs letters with their case-bit twins. The second is almost all 'a', so
    // texts repeat the pattern's own bytes. The third mixes CR LF with letters of both cases.
    const std::string alphabets[] = {"aAb@`[{", "aaaaaaaaaaaaaaaaaaab", "xyz\r\nhHarbor"};
    for (int round = 0; round < 2000; ++round) {
        const std::string& letters = alphabets[round % 3];
        auto make = [&](std::size_t n) {
            std::string s;
            for (std::size_t i = 0; i < n; ++i) s += letters[random() % letters.size()];
            return s;
        };
        const std::string text = make(random() % 400);
        const std::string pattern = make(1 + random() % 9);
        for (const bool exact : {true, false}) {
            TextSearcher searcher(text, pattern, exact);
            // The next start is the hit plus a random offset below the pattern length, and the
            // loop's increment adds one more. For a 3-byte pattern hit at 10, the next search
            // begins at 11, 12 or 13, inside the match just found.
            for (std::size_t at = random() % 8;; ++at) {
                const std::size_t hit = searcher.Find(at);
                ASSERT_EQ(hit, naive(text, pattern, at, exact))
                    << text << " / " << pattern << " from " << at;
                if (hit == npos) break;
                at = hit + random() % pattern.size();
            }
        }
    }
    // A long run of 'a' matches the pattern's first and last byte everywhere without a full match.
    // Appending the upper-case pattern then gives exactly one hit, at index 5000.
    const std::string as(5000, 'a');
    TextSearcher searcher(as, "abbba", false);
    EXPECT_EQ(searcher.Find(0), npos);
    EXPECT_EQ(FindTextNoCase(as + "ABBBA", "abbba"), as.size());
}

TEST(StringRoutines, BracketSearches) {
    const std::string text = "ab<cd>ef>";
    // In "ab<cd>ef>" the "<" is at 2 and the ">"s at 5 and 8. The backward search includes its
    // start position and treats a start past the end as starting from the last byte.
    EXPECT_EQ(FindOpenBracketBack(text, 5), 2u);
    EXPECT_EQ(FindOpenBracketBack(text, 2), 2u);
    EXPECT_EQ(FindOpenBracketBack(text, 1), npos);
    EXPECT_EQ(FindOpenBracketBack(text, 100), 2u);
    EXPECT_EQ(FindOpenBracketBack("", 0), npos);

    EXPECT_EQ(FindCloseBracket(text, 0), 5u);
    EXPECT_EQ(FindCloseBracket(text, 5), 5u);
    EXPECT_EQ(FindCloseBracket(text, 6), 8u);
    EXPECT_EQ(FindCloseBracket("abc", 0), npos);

    // The byte at the start position itself is never the end found.
    EXPECT_EQ(PosAfterTagEnd(text, 5), 9u);
    // Starting on the first ">" at 5, the next ">" is at 8, so the result is 9. With no later ">",
    // the result is the text size, as for "<abc" and for a start on the final ">".
    EXPECT_EQ(PosAfterTagEnd(text, 4), 6u);
    EXPECT_EQ(PosAfterTagEnd("<abc", 0), 4u);
    EXPECT_EQ(PosAfterTagEnd(text, 8), text.size());
}

}  // namespace
}  // namespace tavrik
