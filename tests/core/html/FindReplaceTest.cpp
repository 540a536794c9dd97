/*
 * Tests the find and replace callback, which rewrites a page from a parameter block of mode flags
 * and packed find and replace texts. It also tests the step that fills that block from a replace
 * list file. The table covers plain, case-sensitive, wildcard and regular expression modes,
 * together with trimming of trailing blanks and empty find texts. Further tests cover a raw block
 * written without packing, a bad expression, and requests that name a list file.
 */
#include "html/FindReplace.h"

#include <gtest/gtest.h>

#include "TestFiles.h"
#include "base/Errors.h"
#include "engine/ParamBlock.h"
#include "html/ReplaceListFile.h"

namespace tavrik {
namespace {

// The block the dialog builds: mode lines, then the packed find and replace texts.
std::string Block(std::string_view find, std::string_view replace, const char* modes) {
    std::string block = "_DESCRIPTION=Find && Replace\r\n";
    block += modes;
    AppendParam(block, "FIND", PackLines(find));
    AppendParam(block, "REPLACE", PackLines(replace));
    return block;
}

// The mode lines as the block carries them, one set of flags per constant.
constexpr const char* kPlain = "WILDCARDS=0\r\nCASESENSITIVE=0\r\nREGEX=0\r\n";
constexpr const char* kExact = "WILDCARDS=0\r\nCASESENSITIVE=1\r\nREGEX=0\r\n";
constexpr const char* kWild = "WILDCARDS=1\r\nCASESENSITIVE=0\r\nREGEX=0\r\n";
constexpr const char* kRegex = "WILDCARDS=0\r\nCASESENSITIVE=0\r\nREGEX=1\r\n";

struct FindReplaceCase {
    const char* name;
    std::string text;
    const char* find;
    const char* replace;
    const char* modes;
    std::string expected;
};

class FindReplaceCallbackTest : public ::testing::TestWithParam<FindReplaceCase> {};

TEST_P(FindReplaceCallbackTest, RewritesTheText) {
    const auto& c = GetParam();
    EXPECT_EQ(FindReplaceCallback(c.text, Block(c.find, c.replace, c.modes)), c.expected);
}

// Together the cases show that case is ignored unless CASESENSITIVE=1, and trailing blanks and
// line breaks are trimmed from both texts. Replaced text is not searched again, so a to aa gives
// aa b, and * spans to the last possible match. REGEX=1 overrides WILDCARDS and matches case
// exactly, $1 is copied as written, and an empty or all-blank find leaves the text alone.
INSTANTIATE_TEST_SUITE_P(
    Modes, FindReplaceCallbackTest,
    ::testing::Values(
        FindReplaceCase{"PlainIgnoresCase", "Harbor harbor HARBOR", "HARBOR", "port", kPlain,
                        "port port port"},
        FindReplaceCase{"PlainCaseSensitive", "Harbor harbor HARBOR", "HARBOR", "port", kExact,
                        "Harbor harbor port"},
        FindReplaceCase{"MissingModeKeysMeanPlainIgnoringCase", "Harbor", "harbor", "port", "",
                        "port"},
        FindReplaceCase{"TrailingBlanksOfFindAreDropped", "harbor  x", "harbor  \r\n", "port",
                        kPlain, "port  x"},
        FindReplaceCase{"TrailingBlanksOfReplaceAreDropped", "a harbor", "harbor", "port \r\n",
                        kPlain, "a port"},
        FindReplaceCase{"MultiLineFindWithCommasAndQuotes", "x a, \"b\"\r\nc y",
                        "a, \"b\"\r\nc\r\n", "Z", kPlain, "x Z y"},
        FindReplaceCase{"MultiLineReplacement", "<hr>", "<hr>", "<hr>\r\n<br>", kPlain,
                        "<hr>\r\n<br>"},
        FindReplaceCase{"ReplacementContainingTheFindText", "a b", "a", "aa", kPlain, "aa b"},
        FindReplaceCase{"WildcardsAreGreedy", "foo 1 bar foo 2 bar!", "foo*bar", "#", kWild, "#!"},
        FindReplaceCase{"WildcardsFoldCaseUnlessAsked", "FOO", "f?o", "#", kWild, "#"},
        FindReplaceCase{"RegexWinsOverWildcards", "aaa+", "a+", "#",
                        "WILDCARDS=1\r\nCASESENSITIVE=0\r\nREGEX=1\r\n", "#+"},
        FindReplaceCase{"RegexIgnoresTheCaseKey", "ABC abc", "abc", "#", kRegex, "ABC #"},
        FindReplaceCase{"RegexReplacementIsLiteral", "ab", "(a)", "$1", kRegex, "$1b"},
        FindReplaceCase{"EmptyFindPlain", "abc", "", "X", kPlain, "abc"},
        FindReplaceCase{"EmptyFindWildcards", "abc", "", "X", kWild, "abc"},
        FindReplaceCase{"EmptyFindRegex", "abc", "", "X", kRegex, "abc"},
        FindReplaceCase{"FindOfOnlyBlanksIsEmpty", "a b", " \r\n", "X", kPlain, "a b"}),
    [](const auto& info) { return std::string(info.param.name); });

// The help topics fill their page template by calling the callback directly.
TEST(FindReplaceCallbackTest, FillsAHelpTemplate) {
    // The block is written without PackLines and has no REGEX key; both placeholders, in differing
    // case, are replaced.
    const std::string page = "<a href=\"__TOPIC__\">x</a><iframe src=\"__topic__\">";
    const std::string block =
        "FIND=__TOPIC__\r\nREPLACE=adddircode.html\r\nCASESENSITIVE=0\r\nWILDCARDS=0\r\n";
    EXPECT_EQ(FindReplaceCallback(page, block),
              "<a href=\"adddircode.html\">x</a><iframe src=\"adddircode.html\">");
}

// The unclosed group makes the expression invalid, and that fails the whole call.
TEST(FindReplaceCallbackTest, InvalidExpressionFailsTheFile) {
    EXPECT_THROW(FindReplaceCallback("text", Block("(ab", "x", kRegex)), TavrikError);
}

// The list file stores a find and a replace text; PrepareFindReplaceBlock reads them into packed
// FIND and REPLACE values, keeping commas, quotes and the blank line inside. The result goes
// straight to the callback.
TEST(PrepareFindReplaceBlockTest, ListGivesFindAndReplace) {
    test::TempDir dir;
    const std::string path = dir / "l.tfr";
    WriteReplaceList(path, {"old, \"one\"\r\n\r\nline\r\n", "new\r\n"});
    const std::string block = PrepareFindReplaceBlock("WILDCARDS=0\r\nLIST=" + path + "\r\n");
    EXPECT_EQ(UnpackLines(ParamValue(block, "FIND")), "old, \"one\"\r\n\r\nline\r\n");
    EXPECT_EQ(UnpackLines(ParamValue(block, "REPLACE")), "new\r\n");
    EXPECT_EQ(FindReplaceCallback("x old, \"one\"\r\n\r\nline y", block), "x new y");

    // Without LIST the block is left alone.
    EXPECT_EQ(PrepareFindReplaceBlock("FIND=a\r\n"), "FIND=a\r\n");
}

// LIST may not come with a FIND or REPLACE key, and the lower-case replace is refused too. A
// missing file, or one that is not a replace list, fails as well.
TEST(PrepareFindReplaceBlockTest, RefusesBadRequests) {
    test::TempDir dir;
    const std::string path = dir / "l.tfr";
    WriteReplaceList(path, {"a", "b"});
    EXPECT_THROW(PrepareFindReplaceBlock("FIND=\r\nLIST=" + path + "\r\n"), TavrikError);
    EXPECT_THROW(PrepareFindReplaceBlock("LIST=" + path + "\r\nreplace=x\r\n"), TavrikError);
    EXPECT_THROW(PrepareFindReplaceBlock("LIST=" + (dir / "missing.tfr") + "\r\n"), TavrikError);
    test::WriteFile(dir / "bad.tfr", "\xff\xff\xff\xff");
    EXPECT_THROW(PrepareFindReplaceBlock("LIST=" + (dir / "bad.tfr") + "\r\n"), TavrikError);
}

}  // namespace
}  // namespace tavrik
