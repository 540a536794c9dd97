/*
 * Tests the head and body edits: setting the doctype, a meta tag, a stylesheet line and the body
 * tag, plus the relative path helper used when INTELLIREFERENCE=1. Each edit takes the page and a
 * parameter block and returns the changed page. The page comes back unchanged when the tag or
 * anchor the edit needs is absent. The last test makes real files in a temporary folder and checks
 * the relative path put into the ? placeholder for pages at three depths.
 */
#include "html/HeadBodyOperations.h"

#include <gtest/gtest.h>

#include <string>

#include "TestFiles.h"
#include "html/ReferencePaths.h"

namespace tavrik {
namespace {

// One table row: a label for the failure message, the request block, the page and the expected
// page.
struct Case {
    const char* name;
    std::string block;
    std::string input;
    std::string expected;
};

TEST(HeadBodyOperations, DocType) {
    const std::string dt = "DOCTYPE=<!DOCTYPE html>\r\n";
    // The first doctype is matched regardless of case and replaced whole. Without a complete one,
    // the new doctype and a CRLF go at offset 0, so an unfinished one stays behind them.
    const Case cases[] = {
        {"replaced, comment before kept", dt,
         "<!-- top -->\r\n<!doctype HTML PUBLIC \"x\">\r\n<html>",
         "<!-- top -->\r\n<!DOCTYPE html>\r\n<html>"},
        {"added at start", dt, "<html></html>", "<!DOCTYPE html>\r\n<html></html>"},
        {"unfinished statement: added", dt, "<!DOCTYPE html", "<!DOCTYPE html>\r\n<!DOCTYPE html"},
        {"only the first replaced", dt, "<!DOCTYPE a><!DOCTYPE b>", "<!DOCTYPE html><!DOCTYPE b>"},
        {"empty page", dt, "", "<!DOCTYPE html>\r\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(DocTypeCallback(c.input, c.block), c.expected) << c.name;
}

TEST(HeadBodyOperations, MetaTags) {
    const std::string keywords = "NAME=keywords\r\nVALUE=a, b\r\nMETATYPE=NAME\r\n";
    // A meta tag whose name matches in any case is rewritten in place: its attribute is renamed to
    // METATYPE as given, spacing inside it becomes single spaces, and its content is replaced. No
    // content is added where there was none. Without a match, a lower-case tag goes after the head
    // tag on a new line, and no head tag means no change. Other tags keep their spacing.
    const Case cases[] = {
        {"existing tag changed and respaced", keywords,
         "<head>\r\n<meta name=\"KeyWords\"   content=\"old\">\r\n<p  class=x>",
         "<head>\r\n<meta NAME=\"KeyWords\" content=\"a, b\">\r\n<p  class=x>"},
        {"inserted after head", keywords, "<html><HEAD><title>t</title>",
         "<html><HEAD>\r\n<meta name=\"keywords\" content=\"a, b\"><title>t</title>"},
        {"no head: unchanged", keywords, "<html><body>x</body></html>",
         "<html><body>x</body></html>"},
        {"no content stays without", keywords, "<meta name=keywords>", "<meta NAME=keywords>"},
        {"other meta untouched", keywords, "<head><meta name=\"author\"  content=\"me\">",
         "<head>\r\n<meta name=\"keywords\" content=\"a, b\"><meta name=\"author\"  "
         "content=\"me\">"},
        {"http-equiv type", "NAME=refresh\r\nVALUE=10\r\nMETATYPE=HTTP-EQUIV\r\n",
         "<meta http-equiv=\"Refresh\" content=\"5\">",
         "<meta HTTP-EQUIV=\"Refresh\" content=\"10\">"},
        {"type changes name to http-equiv", "NAME=expires\r\nVALUE=0\r\nMETATYPE=HTTP-EQUIV\r\n",
         "<meta name=\"expires\" content=\"1\">", "<meta HTTP-EQUIV=\"expires\" content=\"0\">"},
        {"new http-equiv inserted lower-case", "NAME=refresh\r\nVALUE=5\r\nMETATYPE=HTTP-EQUIV\r\n",
         "<head></head>", "<head>\r\n<meta http-equiv=\"refresh\" content=\"5\"></head>"},
    };
    for (const Case& c : cases) EXPECT_EQ(MetaTagCallback(c.input, c.block), c.expected) << c.name;
}

TEST(HeadBodyOperations, StylesheetAndBodyWithoutIntelliReference) {
    const std::string style =
        "NEWSTYLE=<style href=\"s.css\" type=\"text/css\">\r\nLOCATION=s.css\r\n"
        "INTELLIREFERENCE=0\r\n";
    // The NEWSTYLE line goes before the head end tag, which is found regardless of case, followed
    // by a CRLF.
    EXPECT_EQ(StylesheetCallback("<head><title>x</title></HEAD><body>", style),
              "<head><title>x</title><style href=\"s.css\" type=\"text/css\">\r\n</HEAD><body>");
    EXPECT_EQ(StylesheetCallback("<html>no head end</html>", style), "<html>no head end</html>");

    const std::string body =
        "BODYTAG=<body bgcolor=\"#FF0000\">\r\nBGIMAGE=\r\nINTELLIREFERENCE=0\r\n";
    // The whole first body tag, line breaks and all, is swapped for BODYTAG; a missing or
    // unfinished tag leaves the page as it was.
    const Case cases[] = {
        {"whole tag replaced", body, "<head></head>\r\n<BODY onload=\"go()\"\r\n text=red>x</body>",
         "<head></head>\r\n<body bgcolor=\"#FF0000\">x</body>"},
        {"no body tag", body, "<p>x</p>", "<p>x</p>"},
        {"unfinished body tag", body, "<body onload=", "<body onload="},
        {"only the first", body, "<body><body>", "<body bgcolor=\"#FF0000\"><body>"},
    };
    for (const Case& c : cases) EXPECT_EQ(BodyTagCallback(c.input, c.block), c.expected) << c.name;
}

TEST(ReferencePaths, RelativeReference) {
    struct Row {
        const char* name;
        std::string page, target, expected;
    };
    // The result climbs with ../ once for each folder of the page below the deepest shared folder,
    // then descends to the target. Folder names compare regardless of case and keep the target's
    // spelling, and . and .. steps are resolved first.
    const Row rows[] = {
        {"same folder", "/site/a.htm", "/site/s.css", "s.css"},
        {"one deeper", "/site/d1/b.htm", "/site/s.css", "../s.css"},
        {"two deeper", "/site/d1/d2/c.htm", "/site/s.css", "../../s.css"},
        {"target in sub folder", "/site/d1/b.htm", "/site/css/s.css", "../css/s.css"},
        {"target below page", "/site/a.htm", "/site/css/x/s.css", "css/x/s.css"},
        {"folders differ only in case", "/site/CSS/a.htm", "/site/css/s.css", "../css/s.css"},
        {"dot steps resolved", "/site/./d1/../a.htm", "/site/s.css", "s.css"},
        {"nothing shared", "/a/b/p.htm", "/c/s.css", "../../c/s.css"},
    };
    for (const Row& r : rows) EXPECT_EQ(RelativeReference(r.page, r.target), r.expected) << r.name;
}

TEST(HeadBodyOperations, IntelliReferenceAtSeveralDepths) {
    // Only the style sheet and the image exist on disk; the pages named by _FILENAME are never
    // written.
    test::TempDir dir;
    test::WriteFile(dir / "style.css", "p{}");
    test::WriteFile(dir / "img/bg.png", "x");
    struct Row {
        std::string page, styleRef, imageRef;
    };
    const Row rows[] = {
        {dir / "a.htm", "style.css", "img/bg.png"},
        {dir / "d1/b.htm", "../style.css", "../img/bg.png"},
        {dir / "d1/d2/c.htm", "../../style.css", "../../img/bg.png"},
    };
    for (const Row& r : rows) {
        // The ? in the new tag is replaced by the path from the page's folder to the style sheet.
        const std::string styleBlock =
            "NEWSTYLE=<style href=\"?\" type=\"text/css\">\r\nLOCATION=" + (dir / "style.css") +
            "\r\nINTELLIREFERENCE=1\r\n_FILENAME=" + r.page + "\r\n";
        EXPECT_EQ(StylesheetCallback("<head></head>", styleBlock),
                  "<head><style href=\"" + r.styleRef + "\" type=\"text/css\">\r\n</head>")
            << r.page;
        const std::string bodyBlock =
            "BODYTAG=<body background=\"?\">\r\nBGIMAGE=" + (dir / "img/bg.png") +
            "\r\nINTELLIREFERENCE=1\r\n_FILENAME=" + r.page + "\r\n";
        EXPECT_EQ(BodyTagCallback("<body>x", bodyBlock),
                  "<body background=\"" + r.imageRef + "\">x")
            << r.page;
    }
    // A location that is no file (an address) is put in as typed; a missing background image
    // leaves the "?" alone.
    EXPECT_EQ(StylesheetCallback("</head>",
                                 "NEWSTYLE=<style href=\"?\">\r\nLOCATION=http://x/s.css\r\n"
                                 "INTELLIREFERENCE=1\r\n_FILENAME=" +
                                     rows[1].page + "\r\n"),
              "<style href=\"http://x/s.css\">\r\n</head>");
    EXPECT_EQ(BodyTagCallback("<body>",
                              "BODYTAG=<body background=\"?\">\r\nBGIMAGE=" + (dir / "none.png") +
                                  "\r\nINTELLIREFERENCE=1\r\n_FILENAME=" + rows[1].page),
              "<body background=\"?\">");
}

}  // namespace
}  // namespace tavrik
