/*
 * Tests the find-and-replace list file. FormatReplaceList builds its bytes, WriteReplaceList saves
 * them, and ReadReplaceList loads them back into a ReplaceList of find and replace texts. The file
 * is two records, each a little-endian 32-bit length followed by that many bytes, with lines
 * ending in CR LF. Round trips go through a TempDir. Malformed files are written byte for byte and
 * must be refused with a TavrikError that names both the path and the problem.
 */
#include "html/ReplaceListFile.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "TestFiles.h"
#include "base/Errors.h"

namespace tavrik {
namespace {

using test::ReadFile;
using test::TempDir;
using test::WriteFile;

// Little-endian 32-bit length field.
std::string Length(std::uint32_t n) {
    std::string s;
    // Shifts of 0, 8, 16 and 24 emit the lowest byte first, so Length(6) yields the bytes 06 00 00
    // 00.
    for (int shift = 0; shift < 32; shift += 8) s += static_cast<char>((n >> shift) & 0xFF);
    return s;
}

TEST(ReplaceListFileTest, WritesTwoLengthPrefixedRecordsOfCrLfLines) {
    // A lone LF becomes CR LF and a final line without a break gains one, so "a\nb" grows from 3
    // to 6 bytes. An existing CR LF is not doubled, so "x\r\n" stays 3 bytes, and an empty text
    // stays empty with length 0.
    EXPECT_EQ(FormatReplaceList({"a\nb", ""}), Length(6) + "a\r\nb\r\n" + Length(0));
    EXPECT_EQ(FormatReplaceList({"x\r\n", "y"}), Length(3) + "x\r\n" + Length(3) + "y\r\n");
}

struct RoundTripCase {
    const char* name;
    std::string find;
    std::string replace;
};

class ReplaceListRoundTripTest : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(ReplaceListRoundTripTest, SavedListLoadsBackTheSameTexts) {
    const auto& c = GetParam();
    TempDir dir;
    const std::string path = dir / "list.tfr";
    WriteReplaceList(path, {c.find, c.replace});
    const ReplaceList back = ReadReplaceList(path);
    EXPECT_EQ(back.find, c.find);
    EXPECT_EQ(back.replace, c.replace);
    // Saving over an existing list replaces it whole.
    WriteReplaceList(path, {"other\r\n", ""});
    // For the longer lists, leftover bytes of the old file past the new, shorter records would
    // make the read refuse the file, as the trailing-bytes case below shows.
    EXPECT_EQ(ReadReplaceList(path).find, "other\r\n");
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ReplaceListRoundTripTest,
    ::testing::Values(RoundTripCase{"OneLineEach", "harbor\r\n", "port\r\n"},
                      RoundTripCase{"EmptyLinesInside", "a\r\n\r\n\r\nb\r\n", "\r\nc\r\n"},
                      RoundTripCase{"BothEmpty", "", ""},
                      RoundTripCase{"QuotesCommasAndBytes", "\"a\", 'b'\r\n\xE9\xC3\xA9\r\n",
                                    "<p class=\"x\">\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

struct MalformedCase {
    const char* name;
    std::string bytes;
    const char* message;
};

class MalformedListTest : public ::testing::TestWithParam<MalformedCase> {};

TEST_P(MalformedListTest, IsRefusedWithAClearError) {
    const auto& c = GetParam();
    TempDir dir;
    const std::string path = dir / "bad.tfr";
    WriteFile(path, c.bytes);
    try {
        ReadReplaceList(path);
        FAIL() << "loaded";
    } catch (const TavrikError& e) {
        const std::string message = e.what();
        EXPECT_NE(message.find(path), std::string::npos) << message;
        EXPECT_NE(message.find(c.message), std::string::npos) << message;
    }
}

// Lengths are read as signed 32-bit values. 0xFFFFFFFF is reported as -1 and 0x80000000 as
// -2147483648. A positive length is checked against the bytes actually left, as with 2147483647
// against 3. Bytes left over after the replace record are counted in the message.
INSTANTIATE_TEST_SUITE_P(
    Files, MalformedListTest,
    ::testing::Values(
        MalformedCase{"Empty", "", "length of the find text is cut short"},
        MalformedCase{"LengthCutShort", std::string("\x03\x00\x00", 3),
                      "length of the find text is cut short"},
        MalformedCase{"NegativeFindLength", Length(0xFFFFFFFFu) + Length(0),
                      "find text has a negative length (-1)"},
        MalformedCase{"FindRunsPastTheEnd", Length(10) + "abc", "claims 10 bytes but only 3"},
        MalformedCase{"HugeFindLength", Length(0x7FFFFFFFu) + "abc",
                      "claims 2147483647 bytes but only 3"},
        MalformedCase{"ReplaceLengthMissing", Length(1) + "a",
                      "length of the replace text is cut short"},
        MalformedCase{"NegativeReplaceLength", Length(1) + "a" + Length(0x80000000u),
                      "replace text has a negative length (-2147483648)"},
        MalformedCase{"ReplaceRunsPastTheEnd", Length(1) + "a" + Length(5) + "xy",
                      "claims 5 bytes but only 2"},
        MalformedCase{"BytesAfterTheRecords", Length(1) + "a" + Length(1) + "b" + "zz",
                      "2 bytes follow the replace text"},
        MalformedCase{"AnHtmlFile", "<html><body></body></html>\r\n", "is not a find-and-replace"}),
    [](const auto& info) { return std::string(info.param.name); });

// The message is the path followed by the system's text for a missing file, checked as one exact
// string.
TEST(ReplaceListFileTest, MissingFileNamesThePath) {
    TempDir dir;
    try {
        ReadReplaceList(dir / "none.tfr");
        FAIL();
    } catch (const TavrikError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Cannot open file " + (dir / "none.tfr") + ": No such file or directory");
    }
}

}  // namespace
}  // namespace tavrik
