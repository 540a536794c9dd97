/*
 * Tests the wildcard find-and-replace. A table of find texts runs through WildcardReplace, and
 * separate tests check the element list CompileWildcards builds, the dot forms WildcardsToPattern
 * writes, and the start and length FindWildcardMatch reports. A user's find text first becomes a
 * pattern with WildcardsToPattern, then a list of elements with CompileWildcards, and those
 * elements are what the matcher walks. A long-page test bounds how long starred patterns may take.
 * A randomised test compares FindWildcardMatch and WildcardReplace with ReferenceMatcher, a
 * memo-free recursive matcher that spells out the same rules.
 */
#include "html/WildcardPattern.h"

#include <gtest/gtest.h>

#include <random>

namespace tavrik {
namespace {

// One row of the replace table; name becomes the test's suffix through the lambda at the end of
// the instantiation, so it may hold only letters, digits and underscores.
struct WildcardCase {
    const char* name;
    std::string text;
    const char* find;
    const char* replace;
    // False folds letters, so "harbor" also replaces "Harbor" and "HARBOR"; true keeps them exact.
    bool caseSensitive;
    std::string expected;
};

// Parameterised fixture over WildcardCase; it adds no state of its own.
class WildcardReplaceTest : public ::testing::TestWithParam<WildcardCase> {};

// The raw user find text goes straight to WildcardReplace, so every row tests the wildcard
// conversion, the compiling and the replace loop together.
TEST_P(WildcardReplaceTest, ReplacesEveryMatch) {
    const auto& c = GetParam();
    EXPECT_EQ(WildcardReplace(c.text, c.find, c.replace, c.caseSensitive), c.expected);
}

// Worked case: "x1y2y3" with "x*y" lets the star run to the end, then back off until a "y"
// follows, which first happens at index 4; the match is "x1y2y" and only "3" is left.
INSTANTIATE_TEST_SUITE_P(
    Cases, WildcardReplaceTest,
    ::testing::Values(
        // "*" runs as far as it can and backs off until the rest matches.
        WildcardCase{"StarIsGreedyToTheLastOccurrence", "start foo x bar foo y bar end", "foo*bar",
                     "#", false, "start # end"},
        WildcardCase{"StarBacksOffToLetTheRestMatch", "x1y2y3", "x*y", "#", false, "#3"},
        WildcardCase{"SeveralStarsBacktrack", "aXbYbZc!", "a*b*c", "#", false, "#!"},
        WildcardCase{"StarMayBeEmpty", "ab", "a*b", "#", false, "#"},
        WildcardCase{"StarCrossesLineBreaks", "<p>\r\none\r\n</p>", "<p>*</p>", "P", false, "P"},
        WildcardCase{"StarAtTheEndRunsToTheEnd", "keep abc", "ab*", "#", false, "keep #"},
        WildcardCase{"QuestionMatchesALineBreak", "a\r\nb", "a??b", "#", false, "#"},
        WildcardCase{"QuestionNeedsOneCharacter", "ab", "a?b", "#", false, "ab"},
        WildcardCase{"TypedDotIsAnyCharacter", "a.b axb", "a.b", "#", false, "# #"},
        WildcardCase{"LiteralsFoldCase", "Harbor HARBOR harbor", "harbor", "#", false, "# # #"},
        WildcardCase{"LiteralsExactWhenCaseSensitive", "Harbor harbor", "harbor", "#", true,
                     "Harbor #"},
        WildcardCase{"ClassRangeFoldsCase", "xBx xbx xdx", "x[a-c]x", "#", false, "# # xdx"},
        WildcardCase{"ClassRangeExactWhenCaseSensitive", "xBx xbx", "x[a-c]x", "#", true, "xBx #"},
        WildcardCase{"DigitRange", "a1b22", "[0-9]", "#", false, "a#b##"},
        WildcardCase{"ReversedRangeIsThreeMembers", "xbx x-x xcx", "x[c-a]x", "#", false,
                     "xbx # #"},
        WildcardCase{"RangeNeedsLettersOrDigits", "x+x x,x x-x", "x[+-/]x", "#", false, "# x,x #"},
        WildcardCase{"EscapedCloseBracketIsMember", "x]x x\\x", "x[\\]]x", "#", false, "# x\\x"},
        WildcardCase{"StarInsideClassBecomesDotAndStar", "a*b a.b axb", "a[*]b", "#", false,
                     "# # axb"},
        WildcardCase{"NegatedClass", "xax, xbx", "x[^a]x", "#", false, "xax, #"},
        WildcardCase{"NegatedClassFoldsCase", "xAx, xbx", "x[^a]x", "#", false, "xAx, #"},
        WildcardCase{"NegatedClassNeverTakesTheLastCharacter", "ab", "a[^x]", "#", false, "ab"},
        WildcardCase{"NegatedClassBeforeTheLastCharacter", "abc", "a[^x]", "#", false, "#c"},
        WildcardCase{"UnclosedClassEndsThePattern", "abc[d", "b[d", "#", false, "a#c[d"},
        WildcardCase{"StartAnchor", "aXa", "^a", "#", false, "#Xa"},
        WildcardCase{"StartAnchorOnlyAtTheTrueStart", "aab", "^a", "", false, "ab"},
        WildcardCase{"CaretElsewhereIsLiteral", "a^b ab", "a^b", "#", false, "# ab"},
        WildcardCase{"EndAnchorAllowsOneFinalCharacter", "xb\r\nb\n", "b$", "#", false,
                     "xb\r\n#\n"},
        WildcardCase{"EndAnchorAtTheVeryEnd", "ab", "b$", "#", false, "a#"},
        WildcardCase{"DollarElsewhereIsLiteral", "a$b", "a$b", "#", false, "#"},
        WildcardCase{"BackslashStarIsARunOfDots", "a...b axb", "a\\*b", "#", false, "# axb"},
        WildcardCase{"BackslashQuestionIsOneDot", "a.b axb", "a\\?b", "#", false, "# axb"},
        WildcardCase{"BackslashTIsTab", "a\tb atb", "a\\tb", "#", false, "# atb"},
        WildcardCase{"TrailingBackslashIsLiteral", "a\\ b", "a\\", "#", false, "# b"},
        WildcardCase{"EmptyFindChangesNothing", "abc", "", "#", false, "abc"},
        WildcardCase{"EmptyReplacementDeletesEveryMatch", "aaa", "a", "", false, ""},
        WildcardCase{"EmptyTextHasNoMatch", "", "*", "#", false, ""},
        WildcardCase{"ZeroLengthMatchChangesNothing", "abc", "^", "#", false, "abc"},
        // The search resumes after the inserted replacement, so these runs end.
        WildcardCase{"ReplacementContainingTheFindText", "cat dog", "cat", "concatenate", false,
                     "concatenate dog"},
        WildcardCase{"StarAloneWithALongerReplacement", "abc", "*", "xyz", false, "xyz"}),
    [](const auto& info) { return std::string(info.param.name); });

// Checks that ".*" folds into one repeated AnyChar element rather than two elements, which is why
// the seven-character run "^a.*" and the class need only four elements.
TEST(CompileWildcardsTest, BuildsTheElements) {
    // Inside the class, "\t" becomes a real tab and the trailing '-' has no end character, so it
    // stays a plain member; "\*" outside the class is a literal star.
    const auto e = CompileWildcards("^a.*[^b-d\\t-]\\*x$");
    ASSERT_EQ(e.size(), 7u);
    EXPECT_EQ(e[0].kind, WildcardKind::StartAnchor);
    EXPECT_EQ(e[1].kind, WildcardKind::Literal);
    EXPECT_EQ(e[1].ch, 'a');
    EXPECT_FALSE(e[1].repeated);
    EXPECT_EQ(e[2].kind, WildcardKind::AnyChar);
    EXPECT_TRUE(e[2].repeated);
    EXPECT_EQ(e[3].kind, WildcardKind::NegatedClass);
    // Members are gathered in byte order, so the tab (9) comes before '-' (45), which comes before
    // b, c and d.
    std::string members;
    for (int c = 0; c < 256; ++c) {
        if (e[3].members.test(c)) members += static_cast<char>(c);
    }
    EXPECT_EQ(members, "\t-bcd");
    EXPECT_EQ(e[4].kind, WildcardKind::Literal);
    EXPECT_EQ(e[4].ch, '*');
    EXPECT_EQ(e[5].ch, 'x');
    EXPECT_EQ(e[6].kind, WildcardKind::EndAnchor);
}

// "\*" becomes "\.*", an escaped dot repeated, so it matches a run of typed dots, as
// BackslashStarIsARunOfDots shows.
TEST(CompileWildcardsTest, UserWildcardsBecomeDotForms) {
    EXPECT_EQ(WildcardsToPattern("a*b?c\\*"), "a.*b.c\\.*");
}

TEST(FindWildcardMatchTest, ReportsStartAndLength) {
    const auto e = CompileWildcards(WildcardsToPattern("b*d"));
    // From 0 the first 'b' is at 1, and the greedy star keeps going to the last 'd' at 5, giving
    // start 1 and length 5.
    auto m = FindWildcardMatch("abcdbd!", 0, e, false);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->start, 1u);
    EXPECT_EQ(m->length, 5u);
    // From 2 the next 'b' is at 4 and a 'd' follows at once, so the match is "bd", length 2.
    m = FindWildcardMatch("abcdbd!", 2, e, false);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->start, 4u);
    EXPECT_EQ(m->length, 2u);
    // From 5 only "d!" remains and holds no 'b', so the optional comes back empty.
    EXPECT_FALSE(FindWildcardMatch("abcdbd!", 5, e, false));
}

// Several stars over a long page without a match must give up in reasonable time: failed
// positions are remembered instead of being tried again for every start.
TEST(FindWildcardMatchTest, ManyStarsOnALongTextWithoutMatchEnd) {
    // Each repeat is 35 characters, so the page ends up a little over 200000 characters long.
    std::string page;
    while (page.size() < 200000) page += "<p class=\"a\">abcd abcd abcd</p>\r\n";
    // The page holds no 'e', 'f' or 'z', so every start fails and the text must come back
    // unchanged.
    EXPECT_EQ(WildcardReplace(page, "a*b*c*d*e*f*z", "#", false), page);
    // The only 'z' is the appended final character; "<p" matches at 0 and the star stretches to
    // that 'z', so the whole text becomes one "#".
    const std::string once = WildcardReplace(page + "z", "<p*z", "#", false);
    EXPECT_EQ(once, "#");
}

// The matching rules written out plainly, without any memo, to check the real matcher against.
class ReferenceMatcher {
public:
    // Keeps a view of the text and a reference to the elements, so both must outlive the matcher;
    // in the test they are locals of the same round.
    ReferenceMatcher(std::string_view text, const std::vector<WildcardElement>& e, bool cs)
        : t_(text), e_(e), cs_(cs) {}

    // The first start whose Match succeeds wins, with length end minus start. Starts at or past
    // the end are never tried, so empty text and from == size always give no match. A zero-length
    // result, such as "^" at 0, is returned like any other.
    std::optional<WildcardMatch> Find(std::size_t from) const {
        for (std::size_t s = from; s < t_.size(); ++s) {
            const std::size_t end = Match(0, s);
            if (end != kNone) return WildcardMatch{s, end - s};
        }
        return std::nullopt;
    }

private:
    // The largest size_t; a real end position is at most the text size, so it cannot be confused
    // with one.
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

    // ASCII-only upper case; every byte outside a-z is returned unchanged, so folding touches
    // letters only.
    static char Up(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

    // Scans all 256 member bits. Without case sensitivity a member also matches its other case, so
    // "[^a]" rejects 'A' as well, as NegatedClassFoldsCase expects.
    bool Member(const WildcardElement& e, char c) const {
        for (int m = 0; m < 256; ++m) {
            if (!e.members.test(m)) continue;
            if (cs_ ? static_cast<char>(m) == c : Up(static_cast<char>(m)) == Up(c)) return true;
        }
        return false;
    }

    // Tests one element against the character at p; callers guarantee p < size. Anchors reach the
    // default and never consume a character.
    bool One(const WildcardElement& e, std::size_t p) const {
        const char c = t_[p];
        switch (e.kind) {
            case WildcardKind::Literal:
                return cs_ ? c == static_cast<char>(e.ch) : Up(c) == Up(static_cast<char>(e.ch));
            case WildcardKind::AnyChar:
                return true;
            case WildcardKind::Class:
                return Member(e, c);
            case WildcardKind::NegatedClass:
                // A negated class never takes the text's last character: "ab" with "a[^x]" fails,
                // while "abc" matches "ab".
                return p != t_.size() - 1 && !Member(e, c);
            default:
                return false;
        }
    }

    // Returns where elements i onward end when matched from p, or kNone. It tries the longest
    // choice first, so the first success is the greedy match.
    std::size_t Match(std::size_t i, std::size_t p) const {
        if (i == e_.size()) return p;
        const WildcardElement& e = e_[i];
        const bool anchor =
            e.kind == WildcardKind::StartAnchor || e.kind == WildcardKind::EndAnchor;
        // A repeated anchor matches nothing and is skipped. Any other repeated element first runs
        // q as far as One allows, then tries the rest from each stop between q and p, longest
        // first.
        if (e.repeated) {
            if (anchor) return Match(i + 1, p);
            std::size_t q = p;
            while (q < t_.size() && One(e, q)) ++q;
            // r starts one past q and is decremented after the test, so it takes q down to p
            // inclusive without wrapping below zero when p is 0.
            for (std::size_t r = q + 1; r-- > p;) {
                const std::size_t end = Match(i + 1, r);
                if (end != kNone) return end;
            }
            return kNone;
        }
        // The end anchor holds at the very end or one character before it: in "xb\r\nb\n", "b$"
        // matches only the 'b' just before the final "\n".
        if (e.kind == WildcardKind::EndAnchor) {
            return p + 1 == t_.size() || p == t_.size() ? Match(i + 1, p) : kNone;
        }
        // The start anchor holds only at position 0, so "^a" on "aab" replaces only the first 'a'.
        if (e.kind == WildcardKind::StartAnchor) return p == 0 ? Match(i + 1, p) : kNone;
        // Checking p against the size first keeps One from reading past the text.
        if (p >= t_.size() || !One(e, p)) return kNone;
        return Match(i + 1, p + 1);
    }

    // Text view, the element list and the case flag; none is changed after construction.
    std::string_view t_;
    const std::vector<WildcardElement>& e_;
    bool cs_;
};

// Random small patterns and texts: the memoised matcher finds exactly what the plain rules
// find, from every start position.
TEST(FindWildcardMatchTest, AgreesWithThePlainRules) {
    // A fixed seed makes every round repeat the same way, so a failing round can be rerun.
    std::mt19937 random(20261212);
    // Upper-case letters, a line break and '-' are in the text so that folding, '?' on line breaks
    // and the range character all come into play.
    const std::string textChars = "abAB\n-";
    // The pieces mix literals, user wildcards, plain, negated and ranged classes, and an escaped
    // star.
    const char* pieces[] = {"a", "b", "A", "*", "?", "[ab]", "[^a]", "[a-b]", "\\*", "-"};
    for (int round = 0; round < 3000; ++round) {
        std::string text;
        const int textLength = static_cast<int>(random() % 12);
        for (int k = 0; k < textLength; ++k) text += textChars[random() % textChars.size()];
        std::string find;
        // About a quarter of the finds get '^', and as many get '$', so anchors are tested in most
        // combinations.
        if (random() % 4 == 0) find += '^';
        const int pieceCount = 1 + static_cast<int>(random() % 6);
        for (int k = 0; k < pieceCount; ++k) find += pieces[random() % std::size(pieces)];
        if (random() % 4 == 0) find += '$';
        const bool cs = random() % 2 == 0;
        const auto elements = CompileWildcards(WildcardsToPattern(find));
        const ReferenceMatcher reference(text, elements, cs);
        // from goes up to text.size() inclusive, so the past-the-end start, which must find
        // nothing, is checked as well.
        for (std::size_t from = 0; from <= text.size(); ++from) {
            const auto expected = reference.Find(from);
            const auto got = FindWildcardMatch(text, from, elements, cs);
            ASSERT_EQ(expected.has_value(), got.has_value())
                << "find '" << find << "' text '" << text << "' from " << from;
            if (expected) {
                ASSERT_EQ(expected->start, got->start) << find << " / " << text;
                ASSERT_EQ(expected->length, got->length) << find << " / " << text;
            }
        }
        // Replace-all reuses one memo across its searches; it must give the plain loop's text.
        std::string expectedText;
        // copied marks how much of the text is already in expectedText; pos is where the next
        // search starts.
        std::size_t copied = 0;
        for (std::size_t pos = 0; pos < text.size();) {
            const auto m = reference.Find(pos);
            if (!m) break;
            // A zero-length match replaces nothing; moving one character on keeps the loop from
            // finding the same empty match forever.
            if (m->length == 0) {
                pos = m->start + 1;
                continue;
            }
            // Replaced text is never searched again: the next search starts right after the match,
            // so the inserted "<>" can't be matched.
            expectedText += text.substr(copied, m->start - copied) + "<>";
            copied = pos = m->start + m->length;
        }
        expectedText += text.substr(copied);
        ASSERT_EQ(WildcardReplace(text, find, "<>", cs), expectedText) << find << " / " << text;
    }
}

}  // namespace
}  // namespace tavrik
