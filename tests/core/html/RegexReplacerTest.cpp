/*
 * Tests regular-expression replacement through the one-shot RegexReplaceAll and the reusable
 * RegexReplacer. One table fixes the engine settings: case, dot, anchors, literal replacement,
 * empty matches and raw bytes. A second table checks that compile errors name the problem, its
 * position and the expression. Two plain tests cover reusing one compiled expression and handling
 * long or runaway input. Every failure arrives as a TavrikError, so the tests catch that type and
 * search its message.
 */
#include "html/RegexReplacer.h"

#include <gtest/gtest.h>

#include "base/Errors.h"

namespace tavrik {
namespace {

struct RegexCase {
    const char* name;
    const char* expression;
    std::string text;
    const char* replacement;
    std::string expected;
};

class RegexReplaceTest : public ::testing::TestWithParam<RegexCase> {};

// Zero-length matches follow from these rows: "x*" on "ab" matches empty before "a", before "b"
// and at the end, giving "-a-b-". On "xa" the match "x" is followed by an empty match at index 1,
// giving "--a-". Replaced matches never overlap: "aaaaa" with "aa" gives "##a".
TEST_P(RegexReplaceTest, ReplacesEveryMatch) {
    const auto& c = GetParam();
    EXPECT_EQ(RegexReplaceAll(c.expression, c.text, c.replacement), c.expected);
}

// One row per engine setting.
INSTANTIATE_TEST_SUITE_P(
    Settings, RegexReplaceTest,
    ::testing::Values(
        RegexCase{"CaseSensitiveByDefault", "abc", "ABC abc", "#", "ABC #"},
        RegexCase{"InlineModifierIgnoresCase", "(?i)abc", "ABC abc", "#", "# #"},
        RegexCase{"DotMatchesLineBreaks", "a.b", "a\nb a\rb", "#", "# #"},
        RegexCase{"DotStarCrossesLines", "<p>.*</p>", "<p>\r\none\r\n</p>\r\n", "P", "P\r\n"},
        RegexCase{"RepetitionIsGreedy", "<.+>", "<a><b> c", "#", "# c"},
        RegexCase{"CaretOnlyAtTheStartOfTheText", "^x", "x\nx\r\nx", "#", "#\nx\r\nx"},
        RegexCase{"DollarOnlyAtTheVeryEnd", "x$", "x\nx\r\nx", "#", "x\nx\r\n#"},
        RegexCase{"DollarNotBeforeAFinalLineBreak", "x$", "x\r\nx\n", "#", "x\r\nx\n"},
        RegexCase{"ReplacementIsLiteral", "(a)(b)", "ab", "$1\\2${1}&", "$1\\2${1}&"},
        RegexCase{"ZeroLengthMatchMovesOnByOne", "x*", "ab", "-", "-a-b-"},
        RegexCase{"EmptyMatchAfterAMatch", "x*", "xa", "-", "--a-"},
        RegexCase{"MatchesDoNotOverlap", "aa", "aaaaa", "#", "##a"},
        RegexCase{"BytesAreNotDecoded", "\xE9", "caf\xE9 \xC3\xA9", "#", "caf# \xC3\xA9"},
        RegexCase{"NoMatchKeepsTheText", "zz", "abc", "#", "abc"},
        RegexCase{"LookbehindSeesEarlierText", "(?<=a)b", "abcb", "#", "a#cb"}),
    [](const auto& info) { return std::string(info.param.name); });

struct BadExpression {
    const char* name;
    const char* expression;
    const char* problem;
    // Positions count characters from 1. In "a)b" the ")" at index 1 is position 2. In "(ab" the
    // missing ")" is reported at position 4, one past the last character.
    const char* position;
};

class RegexErrorTest : public ::testing::TestWithParam<BadExpression> {};

TEST_P(RegexErrorTest, NamesTheProblemAndItsPosition) {
    const auto& c = GetParam();
    try {
        // The constructor compiles the expression, so a bad pattern throws here before any text is
        // seen, and reaching FAIL means it compiled.
        RegexReplacer replacer(c.expression);
        FAIL() << "compiled";
    } catch (const TavrikError& e) {
        const std::string message = e.what();
        EXPECT_NE(message.find(c.problem), std::string::npos) << message;
        EXPECT_NE(message.find(c.position), std::string::npos) << message;
        EXPECT_NE(message.find(c.expression), std::string::npos) << message;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Errors, RegexErrorTest,
    ::testing::Values(
        BadExpression{"UnclosedGroup", "(ab", "missing closing parenthesis", "position 4"},
        BadExpression{"UnmatchedCloseParenthesis", "a)b", "unmatched closing parenthesis",
                      "position 2"},
        BadExpression{"NothingToRepeat", "*a", "quantifier does not follow", "position 1"},
        BadExpression{"UnclosedClass", "[ab", "missing terminating ]", "position 4"}),
    [](const auto& info) { return std::string(info.param.name); });

// Without (?i) the match is case-sensitive, so "HARBOR" comes back unchanged, and an empty text
// gives an empty result.
TEST(RegexReplacerTest, OneCompiledExpressionServesManyTexts) {
    RegexReplacer replacer("h(a|e)rbor");
    EXPECT_EQ(replacer.ReplaceAll("harbor herbor", "port"), "port port");
    EXPECT_EQ(replacer.ReplaceAll("", "port"), "");
    EXPECT_EQ(replacer.ReplaceAll("HARBOR", "port"), "HARBOR");
}

// Greedy runs over a long page finish; an expression that backtracks without end makes the
// engine give up with an error instead of hanging or reporting the text as done.
TEST(RegexReplacerTest, LongTextsAndRunawayBacktracking) {
    std::string page;
    while (page.size() < 300000) page += "<td>cell</td>\r\n";
    // Each row is 15 bytes, so the page holds exactly 20000 rows. Since dot crosses line breaks,
    // the greedy ".*" runs from the first "<td>" to the last "</td>", leaving only the final CR
    // LF.
    EXPECT_EQ(RegexReplaceAll("<td>.*</td>", page, "#"), "#\r\n");
    std::string rows;
    for (std::size_t i = 0; i < page.size() / 15; ++i) rows += "\r\n";
    EXPECT_EQ(RegexReplaceAll("(?i)<TD>.*?</td>", page, ""), rows);
    // The nested repetition gives the engine very many ways to split the forty letters, and the
    // "!" makes each one fail. The engine must hit its limit and surface as an error containing
    // "gave up".
    const std::string runaway = std::string(40, 'a') + "!";
    try {
        RegexReplaceAll("^(\\w+\\s?)*$", runaway, "#");
        FAIL() << "the engine did not give up";
    } catch (const TavrikError& e) {
        EXPECT_NE(std::string(e.what()).find("gave up"), std::string::npos) << e.what();
    }
}

}  // namespace
}  // namespace tavrik
