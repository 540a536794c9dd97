/*
 * Runs the batch program's HTML operations on a mixed-case page and checks the exact bytes each
 * one leaves. These cover tag, script, event and comment removal, head additions, doctype,
 * conditional attribute replacement, text/HTML conversion and reference levels. Runs given
 * --undo-archive are later undone one level at a time, newest first. An undo refuses pages changed
 * since its run unless forced. Refusals for bad or missing keys are checked to leave pages
 * untouched.
 */
#include <gtest/gtest.h>

#include <string>

#include "BatchRunner.h"
#include "TestFiles.h"

namespace tavrik {
namespace {

using test::Exists;
using test::ReadFile;
using test::ShellQuote;
using test::TempDir;
using test::WriteFile;

using test::Batch;

const std::string kPage =
    "<HTML><Head><title>T</title></HEAD>\r\n"
    "<BODY onLoad=\"init()\">\r\n"
    "<script>x()</script>\r\n"
    "<P>Hi <!-- note --><FONT face=\"Arial\">there</font><IMG SRC=\"a.png\"></P>\r\n"
    "</body></HTML>\r\n";

TEST(HtmlCliTest, TagOperationsThenUndoRestoresEveryPage) {
    TempDir dir;
    WriteFile(dir / "a.htm", kPage);
    WriteFile(dir / "sub/b.htm", kPage);
    std::string out;
    ASSERT_EQ(Batch(dir.Path(), "--undo-archive u1.dat remove-tag TAG=font a.htm sub/b.htm", &out),
              0)
        << out;
    ASSERT_EQ(Batch(dir.Path(), "--undo-archive u2.dat remove-scripts a.htm sub/b.htm", &out), 0)
        << out;
    ASSERT_EQ(Batch(dir.Path(), "lowercase-tags a.htm", &out), 0) << out;
    ASSERT_EQ(Batch(dir.Path(), "remove-events a.htm", &out), 0) << out;
    ASSERT_EQ(Batch(dir.Path(), "remove-comments a.htm", &out), 0) << out;
    // a.htm also went through lowercase-tags, remove-events and remove-comments. Tag and attribute
    // names are lowercased, and the onLoad attribute goes but leaves its space in "<body >". The
    // script line goes together with its line end, and the comment is removed.
    EXPECT_EQ(ReadFile(dir / "a.htm"),
              "<html><head><title>T</title></head>\r\n"
              "<body >\r\n"
              "<p>Hi there<img src=\"a.png\"></p>\r\n"
              "</body></html>\r\n");
    // b.htm saw only the two archived runs, so its letter case, event attribute and comment
    // remain.
    EXPECT_EQ(ReadFile(dir / "sub/b.htm"),
              "<HTML><Head><title>T</title></HEAD>\r\n"
              "<BODY onLoad=\"init()\">\r\n"
              "<P>Hi <!-- note -->there<IMG SRC=\"a.png\"></P>\r\n"
              "</body></HTML>\r\n");

    // Undo level by level: the script removal first (forced: a.htm was changed by the runs
    // after it), then the tag removal, whose files are again as that run left them.
    EXPECT_EQ(Batch(dir.Path(), "undo u2.dat", &out), 1) << out;
    // The refusal names the page by its full path.
    EXPECT_NE(out.find(dir / "a.htm" + ": changed since the run"), std::string::npos) << out;
    ASSERT_EQ(Batch(dir.Path(), "undo --force u2.dat", &out), 0) << out;
    // The forced undo puts the script back in b.htm as well as in a.htm.
    EXPECT_NE(ReadFile(dir / "sub/b.htm").find("<script>x()</script>"), std::string::npos);
    ASSERT_EQ(Batch(dir.Path(), "undo u1.dat", &out), 0) << out;
    EXPECT_EQ(ReadFile(dir / "a.htm"), kPage);
    EXPECT_EQ(ReadFile(dir / "sub/b.htm"), kPage);
}

TEST(HtmlCliTest, HeadOperationsAndConditionalReplace) {
    TempDir dir;
    WriteFile(dir / "style.css", "p{}");
    WriteFile(dir / "sub/p.htm", kPage);
    WriteFile(dir / "nohead.htm", "<p>x</p>\r\n");
    std::string out;
    ASSERT_EQ(Batch(dir.Path(),
                    "add-stylesheet-link INTELLIREFERENCE=1 LOCATION@=style.css sub/p.htm", &out),
              0)
        << out;
    ASSERT_EQ(Batch(dir.Path(), "meta-tags NAME=keywords 'VALUE=a, b' sub/p.htm nohead.htm", &out),
              0)
        << out;
    ASSERT_EQ(Batch(dir.Path(), "doctype sub/p.htm", &out), 0) << out;
    ASSERT_EQ(Batch(dir.Path(),
                    "conditional-replace TAG=img ATTRIBUTE=alt RELATION=0 CONDVAL= ACTION=0 "
                    "ACTIONVAL=picture sub/p.htm",
                    &out),
              0)
        << out;
    // The meta tag follows the head's opening tag, and the link uses style.css's path relative to
    // sub/, which is ../style.css. The doctype becomes its own first line, and the img that had no
    // alt gains alt="picture".
    EXPECT_EQ(ReadFile(dir / "sub/p.htm"),
              "<!DOCTYPE html>\r\n"
              "<HTML><Head>\r\n"
              "<meta name=\"keywords\" content=\"a, b\"><title>T</title>"
              "<style href=\"../style.css\" type=\"text/css\">\r\n"
              "</HEAD>\r\n"
              "<BODY onLoad=\"init()\">\r\n"
              "<script>x()</script>\r\n"
              "<P>Hi <!-- note --><FONT face=\"Arial\">there</font>"
              "<IMG SRC=\"a.png\" alt=\"picture\"></P>\r\n"
              "</body></HTML>\r\n");
    // A page with no head is left as it is, while the run still exits 0.
    EXPECT_EQ(ReadFile(dir / "nohead.htm"), "<p>x</p>\r\n");
}

TEST(HtmlCliTest, ConversionsRenameThenConvert) {
    TempDir dir;
    WriteFile(dir / "notes.txt", "one\r\ntwo\r\n");
    std::string out;
    ASSERT_EQ(Batch(dir.Path(), "ascii-to-html notes.txt", &out), 0) << out;
    EXPECT_FALSE(Exists(dir / "notes.txt"));
    // The input is renamed to .htm, each line end becomes <p>, and one CRLF ends the file.
    EXPECT_EQ(ReadFile(dir / "notes.htm"), "one<p>two<p>\r\n");

    WriteFile(dir / "page.htm", "<p>a<BR>b</p>\r\n");
    ASSERT_EQ(Batch(dir.Path(), "html-to-ascii EXTENSION=asc page.htm", &out), 0) << out;
    // EXTENSION picks the new file's extension. The <BR> becomes a CRLF and the p tags are
    // dropped.
    EXPECT_EQ(ReadFile(dir / "page.asc"), "a\r\nb\r\n");
}

TEST(HtmlCliTest, BadLevelStopsAtTheFileAndLeavesIt) {
    TempDir dir;
    WriteFile(dir / "p.htm", "<a href=x>\r\n");
    std::string out;
    // This bad value exits 1, not the 2 of refusals made before the run, and the file is still
    // left as it was.
    EXPECT_EQ(Batch(dir.Path(), "decrease-reference-level LEVELS=two p.htm", &out), 1) << out;
    EXPECT_NE(out.find("'two' is not a valid integer value"), std::string::npos) << out;
    EXPECT_EQ(ReadFile(dir / "p.htm"), "<a href=x>\r\n");

    ASSERT_EQ(Batch(dir.Path(), "decrease-reference-level LEVELS=2 p.htm", &out), 0) << out;
    // Two levels prefix ../../, and the unquoted value comes back quoted.
    EXPECT_EQ(ReadFile(dir / "p.htm"), "<a href=\"../../x\">\r\n");
}

TEST(HtmlCliTest, MissingRequiredKeysAreRefusedBeforeAnyChange) {
    TempDir dir;
    WriteFile(dir / "p.htm", "a < b > c\r\n");
    std::string out;
    // Each of these lacks a required key and exits 2. For remove-tag the message names the missing
    // key in the form TAG=NAME.
    EXPECT_EQ(Batch(dir.Path(), "remove-tag p.htm", &out), 2) << out;
    EXPECT_NE(out.find("TAG=NAME"), std::string::npos) << out;
    EXPECT_EQ(Batch(dir.Path(), "add-stylesheet-link p.htm", &out), 2) << out;
    EXPECT_EQ(Batch(dir.Path(), "meta-tags NAME=x METATYPE=PROPERTY p.htm", &out), 2) << out;
    EXPECT_EQ(ReadFile(dir / "p.htm"), "a < b > c\r\n");
}

}  // namespace
}  // namespace tavrik
