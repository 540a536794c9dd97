/*
 * Checks the helpers for parameter blocks made of KEY=value lines. ParamValue looks up a key,
 * ParamFlag tests for the exact value 1, and PackLines and UnpackLines turn multi-line text into
 * one comma-separated line and back. The lookup and packing tables run as parameterised suites.
 * Each case is named by its own name field, so a failure shows which rule broke.
 */
#include "engine/ParamBlock.h"

#include <gtest/gtest.h>

namespace tavrik {
namespace {

struct LookupCase {
    const char* name;
    std::string block;
    const char* key;
    const char* expected;
};

class ParamValueTest : public ::testing::TestWithParam<LookupCase> {};

// The table pins down these lookup rules: the key compares without regard to case; it must start
// the line and be followed at once by '='; only the first '=' splits; CR LF, LF or CR each end a
// line; a NUL ends the whole text. In NulEndsTheText the explicit length 9 keeps the NUL, so the
// B=2 after it is never reached.
TEST_P(ParamValueTest, FindsTheFirstMatchingLine) {
    const auto& c = GetParam();
    EXPECT_EQ(ParamValue(c.block, c.key), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Lookup, ParamValueTest,
    ::testing::Values(
        LookupCase{"FirstMatchWinsIgnoringCase", "A=1\r\na=2\r\n", "a", "1"},
        LookupCase{"UpperKeyFindsLowerLine", "tag=b\r\n", "TAG", "b"},
        LookupCase{"OnlyFirstEqualsSeparates", "FIND=x=y", "FIND", "x=y"},
        LookupCase{"SpaceBeforeEqualsDoesNotMatch", "TAG =b\r\n", "TAG", ""},
        LookupCase{"LeadingSpaceDoesNotMatch", " TAG=b\r\n", "TAG", ""},
        LookupCase{"MissingKeyIsEmpty", "X=1\r\n", "TAG", ""},
        LookupCase{"ValueKeepsItsSpaces", "SEP= - \r\n", "SEP", " - "},
        LookupCase{"LfOnlyLines", "A=1\nB=2\nC=3", "B", "2"},
        LookupCase{"CrOnlyLines", "A=1\rB=2\rC=3", "C", "3"},
        LookupCase{"LineWithoutEqualsIsSkipped", "junk\r\nB=2", "B", "2"},
        LookupCase{"NulEndsTheText", std::string("A=1\r\n\0B=2", 9), "B", ""},
        LookupCase{"EmptyValue", "A=\r\n", "A", ""},
        LookupCase{"LastLineWithoutEnding", "A=1\r\nB=xyz", "B", "xyz"}),
    [](const auto& info) { return std::string(info.param.name); });

// Only the exact value 1 counts. A leading space, 11, true, yes and a different key all read as
// unset.
TEST(ParamFlagTest, OnlyExactlyOneIsSet) {
    EXPECT_TRUE(ParamFlag("F=1", "F"));
    for (const char* v : {"F=0", "F=true", "F=yes", "F= 1", "F=11", "G=1"}) {
        EXPECT_FALSE(ParamFlag(v, "F")) << v;
    }
}

struct PackCase {
    const char* name;
    std::string text;
    std::string packed;
    std::string unpacked;  // what UnpackLines gives back
};

class PackLinesTest : public ::testing::TestWithParam<PackCase> {};

// UnpackLines ends every line with CR LF, so unpacked equals the original text only when that text
// already ends that way. A line holding a space, tab, comma or quote is quoted, with inner quotes
// doubled. A lone empty line packs as "" so that it differs from no lines at all.
TEST_P(PackLinesTest, PacksAndUnpacks) {
    const auto& c = GetParam();
    EXPECT_EQ(PackLines(c.text), c.packed);
    EXPECT_EQ(UnpackLines(c.packed), c.unpacked);
}

INSTANTIATE_TEST_SUITE_P(
    Packing, PackLinesTest,
    ::testing::Values(
        PackCase{"SpaceQuotesTheLine", "a b\r\nc", "\"a b\",c", "a b\r\nc\r\n"},
        PackCase{"SingleEmptyLine", "\r\n", "\"\"", "\r\n"},
        PackCase{"TrailingEmptyLines", "x\r\n\r\n\r\n", "x,,", "x\r\n\r\n\r\n"},
        PackCase{"QuotesAreDoubled", "say \"hi\"", "\"say \"\"hi\"\"\"", "say \"hi\"\r\n"},
        PackCase{"CommaQuotes", "a,b", "\"a,b\"", "a,b\r\n"},
        PackCase{"PlainLines", "<b>\n</b>\n", "<b>,</b>", "<b>\r\n</b>\r\n"},
        PackCase{"NoLines", "", "", ""},
        PackCase{"EmptyLineInTheMiddle", "a\r\n\r\nb", "a,,b", "a\r\n\r\nb\r\n"},
        PackCase{"TabQuotes", "a\tb", "\"a\tb\"", "a\tb\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// Text already in CR LF lines, with its last line closed, comes back byte for byte, including
// leading spaces, tabs, quotes and commas.
TEST(PackLinesTest, RoundTripKeepsEveryLine) {
    const std::string text =
        "<!-- begin -->\r\n  indented \"quoted\", with comma\r\n\r\n\tlast line ,\r\n";
    EXPECT_EQ(UnpackLines(PackLines(text)), text);
}

}  // namespace
}  // namespace tavrik
