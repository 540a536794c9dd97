/*
 * Checks how the batch program reads KEY=VALUE arguments. Key names are compared without regard to
 * case and the first one is kept. Path values are rewritten only when read as local files, and
 * numbers outside a key's range are refused up front. It also checks the slideshow's closing
 * status line. Each test runs Batch in a temporary folder and checks the exit status, the output
 * and the files afterwards.
 */
#include <gtest/gtest.h>

#include <regex>

#include "../core/image/ImageFixtures.h"
#include "BatchRunner.h"
#include "TestFiles.h"
#include "imaging/Codecs.h"

namespace tavrik {
namespace {

using test::Batch;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;

// Keys match without regard to letter case and the first line of a key wins, as in the block.
TEST(KeyRulesCliTest, KeysMatchWithoutRegardToCaseFirstOneWins) {
    TempDir dir;
    const std::string page = "<i>a</i><b>b</b>\r\n";
    struct Case {
        const char* keys;
        const char* expected;
    };
    // In each case, the tag given on the first matching line is removed. A later line with the
    // same key, in any letter case, is ignored.
    const Case cases[] = {
        {"tag=i TAG=b", "a<b>b</b>\r\n"},
        {"tag=i", "a<b>b</b>\r\n"},
        {"Tag=b tag=i", "<i>a</i>b\r\n"},
    };
    for (const Case& c : cases) {
        // The page is written afresh before each case, so every case starts with both tags.
        WriteFile(dir / "p.htm", page);
        std::string out;
        EXPECT_EQ(Batch(dir.Path(), std::string("remove-tag ") + c.keys + " -- p.htm", &out), 0)
            << c.keys << ": " << out;
        EXPECT_EQ(ReadFile(dir / "p.htm"), c.expected) << c.keys;
    }
}

// Only a value the operation reads as a file name is taken against the working folder.
TEST(KeyRulesCliTest, PathKeysStayAsTypedUnlessReadAsLocalFiles) {
    TempDir dir;
    WriteFile(dir / "style.css", "p{}");
    const std::string page = "<head></head>\r\n";
    struct Case {
        const char* keys;
        std::string element;
    };
    // A URL stays as typed even with INTELLIREFERENCE=1, and so does a relative path without it.
    // Only style.css with INTELLIREFERENCE=1 is found in the working folder and written relative
    // to sub/, as ../style.css.
    const Case cases[] = {
        {"LOCATION=http://example.com/s.css", "<style href=\"http://example.com/s.css\""},
        {"LOCATION=http://example.com/s.css INTELLIREFERENCE=1",
         "<style href=\"http://example.com/s.css\""},
        {"LOCATION=css/site.css", "<style href=\"css/site.css\""},
        {"LOCATION=style.css INTELLIREFERENCE=1", "<style href=\"../style.css\""},
    };
    for (const Case& c : cases) {
        WriteFile(dir / "sub/p.htm", page);
        std::string out;
        ASSERT_EQ(
            Batch(dir.Path(), std::string("add-stylesheet-link ") + c.keys + " -- sub/p.htm", &out),
            0)
            << c.keys << ": " << out;
        const std::string result = ReadFile(dir / "sub/p.htm");
        EXPECT_NE(result.find(c.element), std::string::npos) << c.keys << ": " << result;
    }
}

TEST(KeyRulesCliTest, SlideShowEndsWithItsClosingStatus) {
    TempDir dir;
    SaveImage(test::MakePhoto(40, 30), dir / "a.jpg");
    std::string out;
    ASSERT_EQ(Batch(dir.Path(), "slideshow KIND=WEBSITE TARGET_DIR=show -- a.jpg", &out), 0) << out;
    // The last line is "[" + time of day + "]: Done creating slideshow".
    EXPECT_TRUE(std::regex_search(
        out, std::regex("\n\\[[0-9]{2}:[0-9]{2}:[0-9]{2}\\]: Done creating slideshow\n$")))
        << out;
}

// Numbers outside a key's range are refused before the run, naming the key and its range.
TEST(KeyRulesCliTest, OutOfRangeNumbersAreRefusedBeforeAnyFileIsTouched) {
    TempDir dir;
    SaveImage(test::MakePhoto(20, 10), dir / "a.png");
    WriteFile(dir / "p.htm", "<a href=x>\r\n");
    const std::string picture = ReadFile(dir / "a.png");
    struct Case {
        const char* args;
        const char* message;
    };
    // -2147483648 is the smallest 32-bit integer and 999999999999 does not fit 32 bits, yet each
    // message repeats the number exactly as typed.
    const Case cases[] = {
        {"resize WIDTH=-5 HEIGHT=4 -- a.png", "WIDTH must lie between -1 and 65535, not -5."},
        {"resize WIDTH=5 HEIGHT=4 WIDTH_UNIT=7 -- a.png",
         "WIDTH_UNIT must lie between 0 and 1, not 7."},
        {"resize WIDTH=-2147483648 HEIGHT=4 -- a.png",
         "WIDTH must lie between -1 and 65535, not -2147483648."},
        {"decrease-reference-level LEVELS=999999999999 -- p.htm",
         "LEVELS must lie between 0 and 100, not 999999999999."},
    };
    for (const Case& c : cases) {
        std::string out;
        EXPECT_EQ(Batch(dir.Path(), c.args, &out), 2) << c.args << ": " << out;
        // The output must be exactly this one refusal line, with nothing printed before or after
        // it.
        EXPECT_EQ(out, std::string("tavrik-batch: ") + c.message + "\n") << c.args;
    }
    // Checked once after all cases, since every case must leave both files untouched.
    EXPECT_EQ(ReadFile(dir / "a.png"), picture);
    EXPECT_EQ(ReadFile(dir / "p.htm"), "<a href=x>\r\n");
}

}  // namespace
}  // namespace tavrik
