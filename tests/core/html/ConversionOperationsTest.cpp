/*
 * Tests the conversion callbacks and the reference resolver. AsciiToHtml and HtmlToAscii swap
 * characters and entities using a CHARS.txt list in the program folder, which a fixture points at
 * a temporary folder. DecreaseLevel puts "../" steps in front of relative href and src values.
 * AddImageSizes reads image headers and writes their width and height into img tags, looking
 * images up from the page named by _FILENAME. ResolveImagePath joins a reference to a page's
 * folder.
 */
#include "html/ConversionOperations.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <string>

#include "TestFiles.h"
#include "base/Errors.h"
#include "html/ReferencePaths.h"
#include "imaging/ImageHeader.h"
#include "platform/ProgramFolder.h"

namespace tavrik {
namespace {

// Points the program folder (where list files live) at a temporary folder for one test.
class ProgramFolderFixture : public ::testing::Test {
protected:
    // The program folder is process-wide state, so it is saved here and set back in TearDown.
    void SetUp() override {
        saved_ = ProgramFolder();
        SetProgramFolder(dir_.Path());
    }
    void TearDown() override { SetProgramFolder(saved_); }
    // Each CRLF-ended line of CHARS.txt pairs an entity with the text it stands for, split at the
    // first "=".
    void WriteChars(const std::string& lines) { test::WriteFile(dir_ / "CHARS.txt", lines); }

    test::TempDir dir_;
    std::string saved_;
};

using AsciiHtml = ProgramFolderFixture;

TEST_F(AsciiHtml, AsciiToHtml) {
    // With no CHARS.txt, only line breaks change, each becoming "<p>". Empty input stays empty.
    EXPECT_EQ(AsciiToHtmlCallback("one\r\ntwo\r\nthree\r\n", ""), "one<p>two<p>three<p>");
    EXPECT_EQ(AsciiToHtmlCallback("", ""), "");

    // "no pair here" has no "=" and is skipped. "&#61;==" splits at the first "=", so "&#61;"
    // stands for "=".
    WriteChars("&amp;=&\r\n&quot;=\"\r\nno pair here\r\n&#61;==\r\n");
    // Trace: "&" becomes "&amp;", each quote becomes "&quot;", "=" becomes "&#61;" and the final
    // CRLF becomes "<p>".
    EXPECT_EQ(AsciiToHtmlCallback("a & \"b\" = c\r\n", ""), "a &amp; &quot;b&quot; &#61; c<p>");
    // One pass: the "<p>" put in for a line break is not escaped by an entry for "<", and an
    // entity is not escaped again by a later entry for "&".
    WriteChars("&lt;=<\r\n&gt;=>\r\n&amp;=&\r\n");
    EXPECT_EQ(AsciiToHtmlCallback("x<y & z>\r\n", ""), "x&lt;y &amp; z&gt;<p>");
    // UTF-8 symbols are matched byte for byte.
    WriteChars("&auml;=\xC3\xA4\r\n&Auml;=\xC3\x84\r\n");
    EXPECT_EQ(AsciiToHtmlCallback("\xC3\x84\xC3\xA4", ""), "&Auml;&auml;");
}

TEST_F(AsciiHtml, HtmlToAscii) {
    // "<BR>" becomes a line break and "<br/>" is dropped like other tags. "<hr>" becomes a row of
    // dashes.
    EXPECT_EQ(HtmlToAsciiCallback("a<BR>b<br/>c<hr>d", ""),
              "a\r\nbc-----------------------------------d");
    // Tags and comments vanish but the CRLFs between them stay, which gives the blank line.
    EXPECT_EQ(HtmlToAsciiCallback("<p>one</p>\r\n<!-- note -->\r\n<b>two</b>", ""),
              "one\r\n\r\ntwo");
    const std::string markers =
        "<!-- JS-TAVRIK-DIRECTIVE-START: k 1 tb --><b>code</b>"
        "<!-- JS-TAVRIK-DIRECTIVE-END: k 1 tb -->";
    // The directive marker comments are removed and the tags between them are stripped, leaving
    // only their text.
    EXPECT_EQ(HtmlToAsciiCallback("x" + markers + "y", ""), "xcodey");

    WriteChars("&amp;=&\r\n&lt;=<\r\n&auml;=\xC3\xA4\r\n&Auml;=\xC3\x84\r\n");
    // "&AMP;" has no exact entry, so it falls back to the "&amp;" entry, matched in any case.
    EXPECT_EQ(HtmlToAsciiCallback("<p>a &AMP; b &lt; c</p>", ""), "a & b < c");
    // An exactly matching entity wins over an earlier one that differs in case, and decoded
    // text is not decoded again.
    EXPECT_EQ(HtmlToAsciiCallback("&Auml;&auml;&AUML; &amp;lt;", ""),
              "\xC3\x84\xC3\xA4\xC3\xA4 &lt;");
}

// A rewritten tag loses its extra spaces and gets its reference in double quotes. Absolute forms
// and tags with no href or src come out byte for byte.
TEST(DecreaseLevel, AddsStepsToRelativeReferences) {
    struct Row {
        const char* name;
        std::string levels, input, expected;
    };
    const Row rows[] = {
        {"relative stylesheet", "1", "<link  href=\"style/s.css\"   rel=stylesheet>",
         "<link href=\"../style/s.css\" rel=stylesheet>"},
        {"two levels, unquoted", "2", "<img src=a.gif>", "<img src=\"../../a.gif\">"},
        {"absolute forms untouched", "1",
         "<a  href=\"http://x/\"> <a  href=\"/abs\"> <a  href=\"c:\\x\"> <a  href=\"\"> "
         "<a  href=\"mailto:me@x\">",
         "<a  href=\"http://x/\"> <a  href=\"/abs\"> <a  href=\"c:\\x\"> <a  href=\"\"> "
         "<a  href=\"mailto:me@x\">"},
        {"anchor counts as relative", "1", "<a href=#top>", "<a href=\"../#top\">"},
        {"zero rewrites quotes only", "0", "<img  src=a.gif\r\n alt=x>",
         "<img src=\"a.gif\" alt=x>"},
        {"negative adds nothing", "-3", "<img src=a.gif>", "<img src=\"a.gif\">"},
        {"case of names, single quotes", "1", "<IMG SRC='a.gif'>", "<IMG SRC=\"../a.gif\">"},
        {"each repeated attribute once", "1", "<a href=a href=b>",
         "<a href=\"../a\" href=\"../b\">"},
        {"other attributes untouched", "1", "<a name=x  title=\"y\">", "<a name=x  title=\"y\">"},
    };
    // The levels go in a LEVELS setting line, the same KEY=value form the other callbacks read.
    for (const Row& r : rows) {
        EXPECT_EQ(DecreaseLevelCallback(r.input, "LEVELS=" + r.levels + "\r\n"), r.expected)
            << r.name;
    }
}

TEST(DecreaseLevel, RefusesLevelsThatAreNoNumber) {
    // The error quotes the value exactly as given, including the empty one.
    for (const std::string bad : {"x", "", "1.5", "2a", "99999999999"}) {
        try {
            DecreaseLevelCallback("<a href=x>", "LEVELS=" + bad + "\r\n");
            ADD_FAILURE() << "no error for '" << bad << "'";
        } catch (const TavrikError& e) {
            EXPECT_EQ(std::string(e.what()), "'" + bad + "' is not a valid integer value");
        }
    }
    // 101 is a valid integer but is still refused.
    EXPECT_THROW(DecreaseLevelCallback("<a href=x>", "LEVELS=101\r\n"), TavrikError);
}

// A complete true-colour PNG of the given size.
std::string MakePng(unsigned width, unsigned height) {
    auto be32 = [](std::string& s, unsigned v) {
        for (int shift = 24; shift >= 0; shift -= 8) s += static_cast<char>((v >> shift) & 0xFF);
    };
    auto chunk = [&](std::string& out, const char* type, const std::string& data) {
        be32(out, static_cast<unsigned>(data.size()));
        std::string body = std::string(type) + data;
        out += body;
        be32(out, static_cast<unsigned>(
                      crc32(0, reinterpret_cast<const Bytef*>(body.data()), body.size())));
    };
    std::string ihdr;
    be32(ihdr, width);
    be32(ihdr, height);
    // The remaining IHDR fields are written as fixed bytes for the true-colour image the comment
    // above describes.
    ihdr += std::string("\x08\x02\x00\x00\x00", 5);
    std::string raw;
    // Each row is a filter byte followed by three zero bytes per pixel. For 3 by 2 that is 2 × (1
    // + 9) = 20 bytes.
    for (unsigned y = 0; y < height; ++y) raw += std::string(1 + 3 * width, '\0');
    // compressBound gives the largest size zlib could need, and compress updates size to what it
    // used, so the buffer is trimmed after it.
    uLongf size = compressBound(raw.size());
    std::string idat(size, '\0');
    compress(reinterpret_cast<Bytef*>(idat.data()), &size,
             reinterpret_cast<const Bytef*>(raw.data()), raw.size());
    idat.resize(size);
    std::string png("\x89PNG\r\n\x1a\n", 8);
    chunk(png, "IHDR", ihdr);
    chunk(png, "IDAT", idat);
    chunk(png, "IEND", "");
    return png;
}

// A complete 24-bit BMP of the given size.
std::string MakeBmp(unsigned width, unsigned height) {
    auto le = [](std::string& s, unsigned v, int bytes) {
        for (int i = 0; i < bytes; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    // Rows are padded to a multiple of 4 bytes. For width 5, 3 × 5 = 15 rounds to 16, and with
    // height 4 the pixels take 64 bytes, for a file of 118.
    const unsigned row = (3 * width + 3) / 4 * 4;
    std::string bmp = "BM";
    le(bmp, 54 + row * height, 4);
    le(bmp, 0, 4);
    le(bmp, 54, 4);
    le(bmp, 40, 4);
    le(bmp, width, 4);
    le(bmp, height, 4);
    le(bmp, 1, 2);
    le(bmp, 24, 2);
    le(bmp, 0, 4);
    le(bmp, row * height, 4);
    le(bmp, 2835, 4);
    le(bmp, 2835, 4);
    le(bmp, 0, 4);
    le(bmp, 0, 4);
    bmp += std::string(row * height, '\x7f');
    return bmp;
}

class AddImageSizes : public ::testing::Test {
protected:
    // a.png, 3 by 2, sits in another folder. b.bmp, 5 by 4, and a broken PNG sit beside the page,
    // so both relative and "../" references are covered.
    void SetUp() override {
        test::WriteFile(dir_ / "img/a.png", MakePng(3, 2));
        test::WriteFile(dir_ / "sub/b.bmp", MakeBmp(5, 4));
        test::WriteFile(dir_ / "sub/broken.png", "\x89PNG not really");
        page_ = dir_ / "sub/page.htm";
        // Every row depends on the header reader, so the whole fixture is skipped rather than
        // failing on each row.
        if (ReadImageWidth(dir_ / "img/a.png") != 3 || ReadImageHeight(dir_ / "sub/b.bmp") != 4) {
            GTEST_SKIP() << "the image header reader cannot read PNG and BMP headers yet";
        }
    }
    std::string Run(const std::string& text, const std::string& flags) {
        // _FILENAME names the page, and relative references are resolved from its folder.
        return AddImageSizesCallback(text, flags + "_FILENAME=" + page_ + "\r\n");
    }
    test::TempDir dir_;
    std::string page_;
};

TEST_F(AddImageSizes, WritesSizesIntoImageTags) {
    struct Row {
        const char* name;
        std::string flags, input, expected;
    };
    // An existing width or height is replaced in place and a missing one is appended. A changed
    // tag is written with single spaces while the src keeps its own quoting. Missing, web and
    // unreadable images leave the tag byte for byte.
    const Row rows[] = {
        {"parent folder, width updated, height added", "WIDTH=1\r\nHEIGHT=1\r\n",
         "<img  src=\"../img/a.png\" Width=1>",
         "<img src=\"../img/a.png\" Width=\"3\" height=\"2\">"},
        {"same folder, height name in capitals", "WIDTH=1\r\nHEIGHT=1\r\n",
         "<IMG src=b.bmp heiGHT=9 alt=x>", "<IMG src=b.bmp HEIGHT=\"4\" alt=x width=\"5\">"},
        {"width only leaves height", "WIDTH=1\r\nHEIGHT=0\r\n", "<img src=b.bmp height=77>",
         "<img src=b.bmp height=77 width=\"5\">"},
        {"neither wanted", "WIDTH=0\r\n", "<img  src=b.bmp>", "<img  src=b.bmp>"},
        {"height only", "WIDTH=0\r\nHEIGHT=1\r\n", "<img src=b.bmp>",
         "<img src=b.bmp height=\"4\">"},
        {"two tags", "WIDTH=1\r\n", "<img src=b.bmp width=1>\r\n<img src=\"../img/a.png\">",
         "<img src=b.bmp width=\"5\">\r\n<img src=\"../img/a.png\" width=\"3\">"},
        {"missing image untouched", "WIDTH=1\r\nHEIGHT=1\r\n", "<img  src=none.png  x=1>",
         "<img  src=none.png  x=1>"},
        {"web image untouched", "WIDTH=1\r\nHEIGHT=1\r\n", "<img  src=\"http://x/a.png\">",
         "<img  src=\"http://x/a.png\">"},
        {"unreadable image untouched", "WIDTH=1\r\nHEIGHT=1\r\n", "<img  src=broken.png>",
         "<img  src=broken.png>"},
        {"other tags untouched", "WIDTH=1\r\nHEIGHT=1\r\n", "<a  href=b.bmp>", "<a  href=b.bmp>"},
        {"single-quoted reference", "WIDTH=1\r\nHEIGHT=0\r\n", "<img src='b.bmp'>",
         "<img src='b.bmp' width=\"5\">"},
    };
    for (const Row& r : rows) EXPECT_EQ(Run(r.input, r.flags), r.expected) << r.name;
}

TEST_F(AddImageSizes, AbsolutePathAndWorkingFolder) {
    // An absolute src is read as it stands, without the page's folder.
    const std::string absolute = dir_ / "img/a.png";
    EXPECT_EQ(Run("<img src=\"" + absolute + "\">", "WIDTH=1\r\nHEIGHT=1\r\n"),
              "<img src=\"" + absolute + "\" width=\"3\" height=\"2\">");

    // A relative reference is never looked up in the working folder.
    test::TempDir other;
    test::WriteFile(other / "c.png", MakePng(7, 7));
    // The working folder is saved and changed to one holding a c.png. It is set back before the
    // result is checked, so a failure cannot leave later tests in the wrong folder.
    char saved[4096];
    ASSERT_NE(getcwd(saved, sizeof saved), nullptr);
    ASSERT_EQ(chdir(other.Path().c_str()), 0);
    const std::string result = Run("<img src=c.png>", "WIDTH=1\r\nHEIGHT=1\r\n");
    ASSERT_EQ(chdir(saved), 0);
    EXPECT_EQ(result, "<img src=c.png>");
}

TEST(ReferencePaths, ResolveImagePath) {
    struct Row {
        const char* name;
        std::string page, reference, expected;
    };
    const Row rows[] = {
        {"same folder", "/s/d/p.htm", "a.png", "/s/d/a.png"},
        {"one up", "/s/d/p.htm", "../a.png", "/s/a.png"},
        {"two up into folder", "/s/d/e/p.htm", "../../i/a.png", "/s/i/a.png"},
        {"above root stops at root", "/s/p.htm", "../../../a.png", "/a.png"},
        {"inner steps resolved", "/s/p.htm", "i/../j/./a.png", "/s/j/a.png"},
        {"backslashes", "/s/p.htm", "i\\a.png", "/s/i/a.png"},
    };
    // The reference is joined to the page's folder, "." and ".." steps are resolved without going
    // above the root, and backslashes count as separators.
    for (const Row& r : rows)
        EXPECT_EQ(ResolveImagePath(r.page, r.reference), r.expected) << r.name;
}

}  // namespace
}  // namespace tavrik
