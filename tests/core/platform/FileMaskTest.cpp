/*
 * Table-driven tests of MatchesMask, where a mask must match the whole path text, and of the
 * FileMask constructor, which must reject malformed bracket sets with a message naming the mask
 * and a position.
 */
#include "platform/FileMask.h"

#include <gtest/gtest.h>

#include "base/Errors.h"

namespace tavrik {
namespace {

// One row: its name (also the generated test's name), the mask, the text to match and the expected
// answer.
struct MaskCase {
    const char* name;
    const char* mask;
    const char* text;
    bool matches;
};

class FileMaskTest : public ::testing::TestWithParam<MaskCase> {};

TEST_P(FileMaskTest, MatchesTheWholeText) {
    const auto& c = GetParam();
    EXPECT_EQ(MatchesMask(c.text, c.mask), c.matches) << c.mask << " vs " << c.text;
}

// The last argument makes each case's name the test name, so the names must be unique and valid
// identifiers.
INSTANTIATE_TEST_SUITE_P(
    Masks, FileMaskTest,
    ::testing::Values(
        MaskCase{"StarDotStarNeedsADot", "*.*", "/site/readme", false},
        MaskCase{"DotInFolderCounts", "*.*", "/site.old/readme", true},
        MaskCase{"ExtensionIgnoresCase", "*.txt", "/a/B.TXT", true},
        MaskCase{"ExtensionMustEndThePath", "*.txt", "/a/b.txt.bak", false},
        MaskCase{"StarCrossesFolders", "/a/*.htm", "/a/b/c.htm", true},
        MaskCase{"QuestionIsExactlyOne", "/a/?.htm", "/a/ab.htm", false},
        MaskCase{"QuestionMatchesOne", "/a/??.htm", "/a/ab.htm", true},
        MaskCase{"BacktracksOverEarlierMatch", "*ab*abc", "xxabyyabababc", true},
        MaskCase{"SetRange", "*.[a-c]", "f.B", true},
        MaskCase{"SetRangeMiss", "*.[a-c]", "f.d", false},
        MaskCase{"NegatedSet", "*.[!a-c]", "f.d", true},
        MaskCase{"NegatedSetMiss", "*.[!a-c]", "f.a", false},
        MaskCase{"SetOfLetters", "*.ht[mx]", "p.HTX", true},
        MaskCase{"EmptyTextMatchesStar", "*", "", true},
        MaskCase{"TwoPeriodsSelectNothingUseful", "*..txt", "/a/b.txt", false},
        MaskCase{"AccentedBytesCompareExactly", "*\xc3\xa9*", "caf\xc3\xa9.txt", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FileMaskErrors, InvalidMasksNameTheMaskAndPosition) {
    struct Bad {
        const char* mask;
        const char* message;
    };
    // Positions count from 1 and point where the fault is found: in "*.[ab" at the unclosed '['
    // (3), in "[]x" at the ']' of the empty set (2), and in "a[b-]" at the '-' with no end (4).
    for (const Bad& b : {Bad{"*.[ab", "'*.[ab' is an invalid mask at (3)"},
                         Bad{"[]x", "'[]x' is an invalid mask at (2)"},
                         Bad{"a[b-]", "'a[b-]' is an invalid mask at (4)"}}) {
        try {
            FileMask m(b.mask);
            ADD_FAILURE() << "accepted " << b.mask;
        } catch (const TavrikError& e) {
            EXPECT_EQ(std::string(e.what()), b.message);
        }
    }
}

}  // namespace
}  // namespace tavrik
