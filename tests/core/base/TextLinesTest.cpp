/*
 * Tests the text-line helpers. ScanTextForm reads text in blocks of sixteen bytes and tells in one
 * pass whether it holds a NUL and whether every line ends in CR LF. Fixed cases, a stray byte at
 * each position and random texts hold it against IsCrLfLines and the byte-by-byte PlainForm. The
 * same random texts check ConvertToCrLfLines and ForEachLine against PlainLines. crLfLines is
 * compared only for texts without a NUL.
 */
#include "base/TextLines.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace tavrik {
namespace {

using namespace std::string_literals;

// One expected result of ScanTextForm for a given text.
struct FormCase {
    std::string text;
    bool hasNul;
    bool crLfLines;
};

TEST(TextLinesTest, ScanTellsNulAndCrLfLinesInOnePass) {
    // At 37 bytes one line spans more than two blocks of sixteen, so its breaks land at different
    // offsets within a block.
    const std::string line = "a line long enough to cross a block\r\n";  // 37 bytes
    // Empty text counts as CR LF lines, while text without a final LF does not; "\n\r" and
    // "a\r\n\n" fail on a bare LF, and "a\r\r\n" fails on a lone CR.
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
        // With a NUL present the crLfLines value is not pinned, so only NUL-free texts check it
        // and its agreement with IsCrLfLines.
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
    // Five lines of 12 bytes make 60 bytes: three full blocks of sixteen and a last partial block
    // of 12.
    ASSERT_TRUE(ScanTextForm(base).crLfLines);
    for (size_t at = 0; at < base.size(); ++at) {
        for (const char stray : {'\0', '\r', '\n'}) {
            std::string text = base;
            // Skips positions that already hold the stray byte, such as '\r' at offset 10, since
            // nothing would change.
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

// Byte-by-byte forms of the scans, to hold the block-wise ones against.
TextForm PlainForm(const std::string& text) {
    TextForm form;
    form.hasNul = text.find('\0') != std::string::npos;
    form.crLfLines = text.empty() || text.back() == '\n';
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'))
            form.crLfLines = false;
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) form.crLfLines = false;
    }
    return form;
}

// Each CR LF pair, lone CR or lone LF ends one line, and a last unended line is kept only if
// non-empty: "a\rb\n\nc" gives {"a", "b", "", "c"}.
std::vector<std::string> PlainLines(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n') {
            line += text[i];
            continue;
        }
        // Consumes the LF of a pair so that CR LF ends one line, not two.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        lines.push_back(line);
        line.clear();
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

// Texts of a few hundred bytes, mostly letters with line breaks of every kind (and now and
// then a NUL), so that breaks, pairs split over two blocks and the last partial block all come
// up many times.
TEST(TextLinesTest, BlockScansAgreeWithByteByByteScans) {
    // The fixed seed makes all 4000 rounds repeatable, so a failing round number can be rerun.
    std::mt19937 random(5);
    const char bytes[] = {'a', 'b', 'c', 'd', 'e', 'f', '\r', '\n', '\r', '\n', '\0'};
    for (int round = 0; round < 4000; ++round) {
        // In even rounds every break drawn is written as CR LF, so many texts pass the check; odd
        // rounds mix lone CRs and LFs.
        const bool crLfOnly = round % 2 == 0;
        std::string text;
        // The text can end one byte past size, because a CR LF pair adds two bytes.
        const size_t size = random() % 300;
        while (text.size() < size) {
            // The NUL, the eleventh entry, can be drawn only in every third round; other rounds
            // draw from the first ten.
            const char c = bytes[random() % (round % 3 == 0 ? std::size(bytes) : 10)];
            if (crLfOnly && (c == '\r' || c == '\n')) {
                text += "\r\n";
            } else {
                text += c;
            }
        }
        const TextForm expected = PlainForm(text);
        const TextForm form = ScanTextForm(text);
        ASSERT_EQ(form.hasNul, expected.hasNul) << round;
        if (!expected.hasNul) ASSERT_EQ(form.crLfLines, expected.crLfLines) << round;
        ASSERT_EQ(IsCrLfLines(text), expected.crLfLines) << round;

        std::string joined;
        // ConvertToCrLfLines is expected to end every line in CR LF, the last one included, even
        // when the input's last line had no break.
        for (const std::string& line : PlainLines(text)) joined += line + "\r\n";
        ASSERT_EQ(ConvertToCrLfLines(text), joined) << round;
        std::vector<std::string> visited;
        // Returning true each time, the walk must reach every line, matching PlainLines.
        ForEachLine(text, [&](std::string_view line) {
            visited.emplace_back(line);
            return true;
        });
        ASSERT_EQ(visited, PlainLines(text)) << round;
    }
}

}  // namespace
}  // namespace tavrik
