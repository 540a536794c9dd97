#include "base/TextLines.h"

#include <gtest/gtest.h>

#include <string>

namespace tavrik {
namespace {

using namespace std::string_literals;

struct FormCase {
    std::string text;
    bool hasNul;
    bool crLfLines;
};

TEST(TextLinesTest, ScanTellsNulAndCrLfLinesInOnePass) {
    const std::string line = "a line long enough to cross a block\r\n";  // 37 bytes
    const FormCase cases[] = {
        {"", false, true},
        {"\r\n", false, true},
        {line + line, false, true},
        {"no ending", false, false},
        {line + "last", false, false},
        {line + "lf only\n", false, false},
        {line + "cr only\r", false, false},
        {"\n\r", false, false},
        {"a\r\r\n", false, false},
        {"a\r\n\n", false, false},
        {line + "x\0y\r\n"s, true, false},
        {"\0"s, true, false},
        {"lone\rcr inside a crlf file\r\n", false, false},
    };
    for (const auto& c : cases) {
        const TextForm form = ScanTextForm(c.text);
        EXPECT_EQ(form.hasNul, c.hasNul) << c.text;
        if (!c.hasNul) {
            EXPECT_EQ(form.crLfLines, c.crLfLines) << c.text;
            EXPECT_EQ(form.crLfLines, IsCrLfLines(c.text)) << c.text;
        }
    }
}

// One stray byte at every position of a text of CR LF lines, across the blocks of sixteen the
// scan reads at once and the bytes after them.
TEST(TextLinesTest, ScanFindsAStrayByteAtEveryPosition) {
    std::string base;
    for (int i = 0; i < 5; ++i) base += "0123456789\r\n";
    ASSERT_TRUE(ScanTextForm(base).crLfLines);
    for (size_t at = 0; at < base.size(); ++at) {
        for (const char stray : {'\0', '\r', '\n'}) {
            std::string text = base;
            if (text[at] == stray) continue;
            text[at] = stray;
            const TextForm form = ScanTextForm(text);
            EXPECT_EQ(form.hasNul, stray == '\0') << at;
            if (stray != '\0') {
                EXPECT_EQ(form.crLfLines, IsCrLfLines(text)) << at;
            }
        }
    }
}

TEST(TextLinesTest, ConvertGivesCrLfLines) {
    EXPECT_EQ(ConvertToCrLfLines("a\nb\rc\r\nd"), "a\r\nb\r\nc\r\nd\r\n");
    EXPECT_EQ(ToCrLfLines("a\r\n"), "a\r\n");
}

}  // namespace
}  // namespace tavrik
