/*
 * Checks that DiffRowsOf, fed the output of UnifiedDiff, turns a unified diff into side-by-side
 * rows whose kinds and line numbers match the two texts. Lines splits a text so that row numbers
 * can be looked up in it. Shape reduces rows to one letter each. The first test compares each
 * case's shape and checks that every numbered side quotes the right line. The second checks that
 * malformed or non-diff text gives no rows at all.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/DiffRows.h"
#include "base/UnifiedDiff.h"

namespace tavrik {
namespace {

using Kind = DiffRow::Kind;

// Splits at each '\n' and drops the ends, so "a\nb\n" gives {"a", "b"} and "" gives none; line n
// of the text sits at index n - 1, matching the 1-based row numbers.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// A compact picture of the rows: S same, C changed, R removed, A added, . gap.
std::string Shape(const std::vector<DiffRow>& rows) {
    std::string shape;
    // Indexes the letter string by the kind's integer value, so it holds only while the
    // enumerators run Same, Changed, Removed, Added, Gap from zero.
    for (const DiffRow& r : rows) shape += "SCRA."[static_cast<int>(r.kind)];
    return shape;
}

TEST(DiffRowsTest, EveryRowShowsTheLinesOfItsNumbersOnEachSide) {
    struct Case {
        const char* name;
        std::string before, after;
        const char* shape;
    };
    const Case cases[] = {
        {"OneLineChanged", "1\n2\n3\n4\n5\n6\n7\n8\n", "1\n2\n3\n4\nX\n6\n7\n8\n", ".SSSCSSS"},
        {"RemovedBesideAdded", "a\nb\nc\n", "a\nB1\nB2\nB3\nc\n", "SCAAS"},
        {"MoreRemovedThanAdded", "a\nb\nc\nd\n", "a\nX\nd\n", "SCRS"},
        {"TwoHunks", "a\n1\n2\n3\n4\n5\n6\n7\nb\n", "A\n1\n2\n3\n4\n5\n6\n7\nB\n", "CSSS.SSSC"},
        {"InsertIntoEmpty", "", "new\n", "A"},
        {"DeleteAll", "x\ny\n", "", "RR"},
        // Page lines that look like diff lines are still page lines.
        {"LinesThatLookLikeDiff", "@@ -1 +1 @@\n--- x\nkeep\n", "@@ -9 +9 @@\n+++ y\nkeep\n",
         "CCS"},
    };
    for (const Case& c : cases) {
        const std::vector<DiffRow> rows = DiffRowsOf(UnifiedDiff("p.htm", c.before, c.after));
        EXPECT_EQ(Shape(rows), c.shape) << c.name;
        const std::vector<std::string> before = Lines(c.before), after = Lines(c.after);
        for (const DiffRow& r : rows) {
            // A number of 0 means the side is empty; ASSERT_LE stops the case before a bad number
            // could index past the vector.
            if (r.leftNumber > 0) {
                ASSERT_LE(r.leftNumber, int(before.size())) << c.name;
                EXPECT_EQ(r.left, before[r.leftNumber - 1]) << c.name;
            }
            if (r.rightNumber > 0) {
                ASSERT_LE(r.rightNumber, int(after.size())) << c.name;
                EXPECT_EQ(r.right, after[r.rightNumber - 1]) << c.name;
            }
            // A row has a left line exactly when it is neither Added nor Gap, and a right line
            // exactly when it is neither Removed nor Gap.
            EXPECT_EQ(r.leftNumber > 0, r.kind != Kind::Added && r.kind != Kind::Gap) << c.name;
            EXPECT_EQ(r.rightNumber > 0, r.kind != Kind::Removed && r.kind != Kind::Gap) << c.name;
        }
    }
}

TEST(DiffRowsTest, TextThatIsNotAUnifiedDiffGivesNoRows) {
    const char* texts[] = {
        "",
        "p.htm: only the line ends change\n",
        "/a/old.txt -> /a/new.txt",
        "--- p\n+++ p\n@@ -1,2 +1,2 @@\n-a\n+b\n",  // a hunk shorter than its header says
        "--- p\n+++ p\n@@ -x +1 @@\n+b\n",
        "--- p\n+++ p\n@@ -1 +1 @@\n?a\n+b\n",
    };
    // Each bad text must give an empty result, not the rows parsed before the fault: a hunk with
    // fewer lines than its header counts, a range that is not a number, or a line prefix other
    // than space, '-' or '+'.
    for (const char* text : texts) EXPECT_TRUE(DiffRowsOf(text).empty()) << text;
}

}  // namespace
}  // namespace tavrik
