/*
 * Drives the batch program's find-and-replace and directive-code operations end to end. Each test
 * writes pages into a temporary folder and runs a command line through Batch with that folder as
 * the working directory. It then compares the files' bytes and the captured output. Find texts
 * come inline, from a file (FIND@=) or from a binary list built by ListBytes. An undo archive
 * written by one run is replayed by a later undo run, and refused command lines must leave the
 * page exactly as written.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "BatchRunner.h"
#include "TestFiles.h"

namespace tavrik {
namespace {

using test::ReadFile;
using test::ShellQuote;
using test::TempDir;
using test::WriteFile;

using test::Batch;

// A find-and-replace list as the desktop program saves it, written byte by byte.
std::string ListBytes(const std::string& find, const std::string& replace) {
    // Each text is stored as a four-byte length, lowest byte first, followed by its bytes. For
    // example, ListBytes("ab", "cd") gives 02 00 00 00 'a' 'b' 02 00 00 00 'c' 'd', twelve bytes
    // in all.
    std::string out;
    for (const std::string* text : {&find, &replace}) {
        const auto n = static_cast<std::uint32_t>(text->size());
        for (int shift = 0; shift < 32; shift += 8) out += static_cast<char>((n >> shift) & 0xFF);
        out += *text;
    }
    return out;
}

const char* const kPage = "<p>Harbor view</p>\r\n<p>the harbor, \"old\"\r\nquay</p>\r\n";

TEST(FindReplaceCliTest, FindGivenInlineFromAFileAndFromAList) {
    TempDir dir;
    WriteFile(dir / "a.htm", kPage);
    WriteFile(dir / "b.htm", "HARBOR\n");
    std::string out;
    ASSERT_EQ(Batch(dir.Path(), "find-replace FIND=harbor REPLACE=port a.htm b.htm", &out), 0)
        << out;
    // Matching ignores case by default, so both "Harbor" and "harbor" become "port". The page's
    // CRLF line ends are kept.
    EXPECT_EQ(ReadFile(dir / "a.htm"), "<p>port view</p>\r\n<p>the port, \"old\"\r\nquay</p>\r\n");
    // b.htm had a bare LF, yet the expected result ends in CRLF, so the written file gets CRLF
    // line ends.
    EXPECT_EQ(ReadFile(dir / "b.htm"), "port\r\n");
    EXPECT_NE(out.find("Find && Replace Complete."), std::string::npos) << out;

    // A multi-line find text with quotes and commas, read from a file.
    WriteFile(dir / "find.txt", "the port, \"old\"\nquay\n");
    // find.txt uses LF line ends and ends with one, yet the expected result shows it matching the
    // CRLF text in a.htm up to "quay" and not the line end after it.
    ASSERT_EQ(
        Batch(dir.Path(), "find-replace FIND@=find.txt REPLACE=X CASESENSITIVE=1 a.htm", &out), 0)
        << out;
    EXPECT_EQ(ReadFile(dir / "a.htm"), "<p>port view</p>\r\n<p>X</p>\r\n");

    // The same pair from a saved list, given by a relative path.
    WriteFile(dir / "lists/swap.tfr", ListBytes("<p>X</p>\r\n", "<div>\r\nY\r\n</div>\r\n"));
    // The pair now comes from the list, so no FIND or REPLACE is given, and --quiet must leave the
    // captured output empty.
    ASSERT_EQ(Batch(dir.Path(), "--quiet find-replace LIST@=lists/swap.tfr a.htm", &out), 0) << out;
    EXPECT_EQ(out, "");
    EXPECT_EQ(ReadFile(dir / "a.htm"), "<p>port view</p>\r\n<div>\r\nY\r\n</div>\r\n");
}

TEST(FindReplaceCliTest, WildcardAndRegexModes) {
    TempDir dir;
    WriteFile(dir / "a.htm", "<b>one</b> and <b>two</b>\r\n");
    // The * wildcard spans from the first <b> to the last </b>, so both bold runs and the text
    // between them collapse into one B.
    ASSERT_EQ(Batch(dir.Path(), "find-replace WILDCARDS=1 'FIND=<b>*</b>' REPLACE=B a.htm"), 0);
    EXPECT_EQ(ReadFile(dir / "a.htm"), "B\r\n");
    WriteFile(dir / "a.htm", "<b>one</b> and <b>two</b>\r\n");
    // The replacement $1 is written literally, not as the captured group, so each match becomes
    // the two characters $1.
    ASSERT_EQ(Batch(dir.Path(), "find-replace REGEX=1 'FIND=<b>(.*?)</b>' 'REPLACE=$1' a.htm"), 0);
    EXPECT_EQ(ReadFile(dir / "a.htm"), "$1 and $1\r\n");
}

TEST(FindReplaceCliTest, UndoRestoresTheFiles) {
    TempDir dir;
    WriteFile(dir / "a.htm", kPage);
    ASSERT_EQ(Batch(dir.Path(), "--undo-archive run.dat find-replace FIND=harbor REPLACE=X a.htm"),
              0);
    // Confirms the run really changed the page, so the later equality shows the undo did the
    // restoring.
    EXPECT_NE(ReadFile(dir / "a.htm"), kPage);
    std::string out;
    ASSERT_EQ(Batch(dir.Path(), "undo run.dat", &out), 0) << out;
    EXPECT_EQ(ReadFile(dir / "a.htm"), kPage);
}

TEST(FindReplaceCliTest, BadListsAndExpressionsChangeNothing) {
    TempDir dir;
    WriteFile(dir / "a.htm", kPage);
    // Overwrites the find text's four-byte length field with 0xFF bytes and keeps the rest of an
    // empty pair. The run must refuse this as a negative length.
    WriteFile(dir / "neg.tfr", std::string("\xff\xff\xff\xff", 4) + ListBytes("", "").substr(4));
    // Keeps the length field for "ab" (2) and only the one byte 'a' after it, so the list claims 2
    // bytes but holds 1.
    WriteFile(dir / "long.tfr", ListBytes("ab", "cd").substr(0, 5));
    WriteFile(dir / "ok.tfr", ListBytes("harbor\r\n", "X\r\n"));
    struct Case {
        const char* name;
        const char* args;
        int status;
        const char* message;
    };
    const Case cases[] = {
        {"NegativeLength", "find-replace LIST@=neg.tfr a.htm", 2, "negative length"},
        {"PastTheEnd", "find-replace LIST@=long.tfr a.htm", 2, "claims 2 bytes but only 1"},
        {"MissingList", "find-replace LIST@=none.tfr a.htm", 2, "Cannot open file"},
        {"ListAndFind", "find-replace LIST@=ok.tfr FIND=x a.htm", 2, "not both"},
        {"InvalidExpression", "find-replace REGEX=1 'FIND=a(b' REPLACE=x a.htm", 1,
         "missing closing parenthesis at position 4"},
    };
    // All cases share one page, so a case that wrote to it would also break the checks of every
    // later case. List problems exit 2, while the bad regular expression exits 1.
    for (const Case& c : cases) {
        std::string out;
        EXPECT_EQ(Batch(dir.Path(), c.args, &out), c.status) << c.name << ": " << out;
        EXPECT_NE(out.find(c.message), std::string::npos) << c.name << ": " << out;
        EXPECT_EQ(ReadFile(dir / "a.htm"), kPage) << c.name;
    }
}

TEST(FindReplaceCliTest, DirectiveCodeAddReplaceRemove) {
    TempDir dir;
    const std::string page = "<html><body>\r\n<p>x</p>\r\n</body></html>\r\n";
    WriteFile(dir / "a.htm", page);
    WriteFile(dir / "code.txt", "<script>run()</script>\n\n");
    std::string out;
    ASSERT_EQ(Batch(dir.Path(),
                    "add-directive-code KEY=s POSITION=bb PRIORITY=2 CODE@=code.txt a.htm", &out),
              0)
        << out;
    ASSERT_EQ(Batch(dir.Path(), "add-directive-code KEY=t PRIORITY=1 CODE=T a.htm", &out), 0)
        << out;
    // KEY=t has no POSITION and lands right after <body>, with tb in its markers. KEY=s with
    // POSITION=bb lands before </body>. Each marker pair carries the key, the priority and the
    // position, and the trailing blank lines of code.txt are not inserted.
    EXPECT_EQ(ReadFile(dir / "a.htm"),
              "<html><body><!-- JS-TAVRIK-DIRECTIVE-START: t 1 tb -->T"
              "<!-- JS-TAVRIK-DIRECTIVE-END: t 1 tb -->\r\n<p>x</p>\r\n"
              "<!-- JS-TAVRIK-DIRECTIVE-START: s 2 bb --><script>run()</script>"
              "<!-- JS-TAVRIK-DIRECTIVE-END: s 2 bb --></body></html>\r\n");
    ASSERT_EQ(Batch(dir.Path(), "replace-directive-code KEY=s CODE=new a.htm", &out), 0) << out;
    // Replacing by key swaps only the text between that key's markers.
    EXPECT_NE(ReadFile(dir / "a.htm").find("s 2 bb -->new<!--"), std::string::npos);
    ASSERT_EQ(Batch(dir.Path(), "remove-directive-code KEY=s a.htm", &out), 0) << out;
    ASSERT_EQ(Batch(dir.Path(), "remove-directive-code KEY=t a.htm", &out), 0) << out;
    // Removing both keys must give back the original page byte for byte, markers and all.
    EXPECT_EQ(ReadFile(dir / "a.htm"), page);

    // Each of these refused commands exits 2, and the page is checked as unchanged after all
    // three.
    EXPECT_EQ(Batch(dir.Path(), "add-directive-code KEY=k POSITION=middle a.htm", &out), 2);
    EXPECT_NE(out.find("'middle' is not a directive position"), std::string::npos) << out;
    EXPECT_EQ(Batch(dir.Path(), "add-directive-code KEY=k PRIORITY=high a.htm", &out), 2);
    EXPECT_NE(out.find("'high' is not a valid integer value"), std::string::npos) << out;
    EXPECT_EQ(Batch(dir.Path(), "add-directive-code 'KEY=two words' a.htm", &out), 2);
    EXPECT_NE(out.find("must not contain spaces"), std::string::npos) << out;
    EXPECT_EQ(ReadFile(dir / "a.htm"), page);
}

}  // namespace
}  // namespace tavrik
