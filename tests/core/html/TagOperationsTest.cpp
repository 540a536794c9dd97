/*
 * Tests the tag operations. Each is a callback that takes the page text and a block of NAME=value
 * lines ending in CR LF, and returns the changed text. They remove one named tag, strip all tags,
 * change tag case, and remove comments, scripts and event attributes. Tables fix the edge rules of
 * each. Remove Scripts and Remove Tag are also run over thousands of random pages and held against
 * plain scans written here, which spell out their rules.
 */
#include "html/TagOperations.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "html/StringRoutines.h"

namespace tavrik {
namespace {

struct Case {
    const char* name;
    std::string block;
    std::string input;
    std::string expected;
};

using Callback = std::string (*)(const std::string&, const std::string&);

// Each case passes the page first and the block second, the order every callback takes.
void RunCases(Callback callback, std::initializer_list<Case> cases) {
    for (const Case& c : cases) EXPECT_EQ(callback(c.input, c.block), c.expected) << c.name;
}

TEST(TagOperations, EveryCallbackReturnsEmptyForEmptyText) {
    const Callback callbacks[] = {RemoveTagCallback,     StripAllTagsCallback,
                                  TagCaseCallback,       RemoveCommentsCallback,
                                  RemoveScriptsCallback, RemoveEventsCallback};
    // One block holding both TAG and CASE lines serves all six callbacks. With no text there is
    // nothing to change, whatever the settings.
    for (Callback cb : callbacks) EXPECT_EQ(cb("", "TAG=b\r\nCASE=UPPER\r\n"), "");
}

TEST(TagOperations, RemoveTag) {
    // "<b>" and "</b>" go in any case, and "<b " with attributes goes up to its ">". "<br>" stays
    // because the name must be followed by ">" or a space, and a line break does not count.
    // Removing "<b>" from "<<b>/b>" joins "</b>", which is then removed too.
    RunCases(RemoveTagCallback,
             {
                 {"open, close and attributed forms", "TAG=b\r\n",
                  "<B>bold</b> and <b class=\"x\">more</B>", "bold and more"},
                 {"br untouched", "TAG=b\r\n", "a<br>b<br/><b>c", "a<br>b<br/>c"},
                 {"attribute may hold a tag name", "TAG=font\r\n",
                  "<font face=\"Arial\" size=2>t</font>", "t"},
                 {"name followed by line break stays", "TAG=b\r\n", "<b\r\nid=1>x</b >",
                  "<b\r\nid=1>x</b >"},
                 {"unclosed attributed tag runs to end", "TAG=b\r\n", "x<b id=1 y", "x"},
                 {"removal may form a new closing tag", "TAG=b\r\n", "<<b>/b>x", "x"},
                 {"utf8 text kept", "TAG=i\r\n", "<i>\xC3\xA9t\xC3\xA9</i>", "\xC3\xA9t\xC3\xA9"},
             });
}

TEST(TagOperations, StripAllTags) {
    // A stray ">" in text is kept, while an unclosed "<" drops everything after it.
    RunCases(StripAllTagsCallback,
             {
                 {"tags go, text stays", "", "<p>one</p>\r\n<p class=x>two</p>", "one\r\ntwo"},
                 {"comment kept whole", "", "<p><!-- note --></p>", "<!-- note -->"},
                 {"tag in comment dropped, its end ends the comment", "", "<!-- a <b> c -->d",
                  "<!-- a > c -->d"},
                 {"stray close bracket kept", "", "a > b", "a > b"},
                 {"unclosed tag drops the rest", "", "a<b c", "a"},
             });
}

TEST(TagOperations, TagCase) {
    // Only the exact value UPPER raises case, and any other value, even "upper", lowers. Names are
    // folded, but values stay as written, whether double-quoted or unquoted up to the next space.
    // Single quotes do not protect a value, so the word after the space inside them is folded like
    // a name. In a DOCTYPE the quoted part is folded as well.
    RunCases(
        TagCaseCallback,
        {
            {"upper names, value kept", "CASE=UPPER\r\n", "<a href=\"Page.htm\">Link</a>",
             "<A HREF=\"Page.htm\">Link</A>"},
            {"lower names", "CASE=LOWER\r\n", "<IMG SRC=\"A.GIF\" WIDTH=10>",
             "<img src=\"A.GIF\" width=10>"},
            {"other case value means lower", "CASE=upper\r\n", "<P>", "<p>"},
            {"comment and text stay", "CASE=UPPER\r\n", "text <!-- <b>x</b> --> more",
             "text <!-- <b>x</b> --> more"},
            {"unquoted value ends at space", "CASE=UPPER\r\n", "<td width=50% align=left>",
             "<TD WIDTH=50% ALIGN=left>"},
            {"bracket inside quotes", "CASE=UPPER\r\n", "<a title=\"a>b\" x=1>c",
             "<A TITLE=\"a>b\" X=1>c"},
            {"doctype identifier folded too", "CASE=LOWER\r\n",
             "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD\">", "<!doctype html public \"-//w3c//dtd\">"},
            {"single quotes not recognised", "CASE=UPPER\r\n", "<a title='a b' c=d>",
             "<A TITLE='a B' C=d>"},
            {"utf8 bytes not touched", "CASE=UPPER\r\n", "<\xC3\xA9m>", "<\xC3\xA9M>"},
        });
}

TEST(TagOperations, RemoveComments) {
    // These two marker comments enclose code. With REMOVEDIRECTIVES=0 markers and code both stay,
    // and with 1 only the markers go.
    const std::string start = "<!-- JS-TAVRIK-DIRECTIVE-START: k 1 tb -->";
    const std::string end = "<!-- JS-TAVRIK-DIRECTIVE-END: k 1 tb -->";
    // A comment inside a SCRIPT block is kept while one after the block goes. A stray "-->" is
    // removed, and an unclosed "<!--" drops the rest of the text.
    RunCases(RemoveCommentsCallback,
             {
                 {"plain comment goes", "REMOVEDIRECTIVES=0\r\n", "a<!-- x -->b", "ab"},
                 {"markers kept", "REMOVEDIRECTIVES=0\r\n",
                  "a" + start + "<b>code</b>" + end + "<!--c-->z",
                  "a" + start + "<b>code</b>" + end + "z"},
                 {"markers removed, code kept", "REMOVEDIRECTIVES=1\r\n",
                  "a" + start + "<b>code</b>" + end + "z", "a<b>code</b>z"},
                 {"script comment kept", "REMOVEDIRECTIVES=0\r\n",
                  "<SCRIPT><!--\r\nx<1;\r\n//--></script><!-- gone -->after",
                  "<SCRIPT><!--\r\nx<1;\r\n//--></script>after"},
                 {"stray end removed", "REMOVEDIRECTIVES=0\r\n", "a-->b", "ab"},
                 {"unclosed comment drops rest", "REMOVEDIRECTIVES=0\r\n", "a<!-- b", "a"},
                 {"dashes in text stay", "REMOVEDIRECTIVES=0\r\n", "a - b -- c", "a - b -- c"},
             });
}

TEST(TagOperations, RemoveScripts) {
    // A block runs from "<script", so "<scripted" counts, to "/script>", and one line break right
    // after it is removed with the block. An unclosed block drops the rest of the text.
    RunCases(RemoveScriptsCallback,
             {
                 {"block and its CR LF", "", "a\r\n<script>x()</script>\r\nb", "a\r\nb"},
                 {"LF only", "", "<SCRIPT src=x></Script>\nb", "b"},
                 {"CR only", "", "<script></script>\rb", "b"},
                 {"nothing else swallowed", "", "<script></script>bc", "bc"},
                 {"two blocks", "", "<script>1</script><script>2</script>!", "!"},
                 {"unclosed runs to end", "", "a<script>x", "a"},
                 {"prefix test", "", "<scripted>x</script>y", "y"},
                 {"other tags kept", "", "<p>x</p>", "<p>x</p>"},
             });
}

// Remove Scripts as a position-by-position scan, to hold the searching one against.
std::string RemoveScriptsByHand(const std::string& text) {
    auto find = [&](const char* pattern, std::size_t from) {
        for (std::size_t i = from; i < text.size(); ++i) {
            if (MatchesAtNoCase(text, i, pattern)) return i;
        }
        return std::string::npos;
    };
    std::string out;
    for (std::size_t pos = 0;;) {
        const std::size_t open = find("<script", pos);
        if (open == std::string::npos) return out + text.substr(pos);
        out += text.substr(pos, open - pos);
        // The closing search starts at the opening and needs no "<", so a bare "/script>" ends a
        // block.
        const std::size_t close = find("/script>", open);
        if (close == std::string::npos) return out;
        pos = close + 8;
        // One CR LF pair is swallowed whole; otherwise a single CR or LF is, and anything else is
        // left.
        if (text.compare(pos, 2, "\r\n") == 0) {
            pos += 2;
        } else if (pos < text.size() && (text[pos] == '\r' || text[pos] == '\n')) {
            ++pos;
        }
    }
}

// Pages of a few hundred bytes made of script pieces and near misses in random order, so that
// openings and closings fall at every offset of the blocks the searches scan at once.
TEST(TagOperations, RemoveScriptsAgreesWithAPlainScan) {
    // The pieces mix cases, closings with and without "<", each kind of trailing line break, and
    // fragments that start like an opening without being one.
    const char* pieces[] = {"<script>",   "<SCRIPT language=x>",
                            "</script>",  "</Script>\r\n",
                            "/script>\n", "<scrip",
                            "text ",      "<p>",
                            "\r\n",       "<s",
                            "x",          "ScRiPt>\r"};
    std::mt19937 random(3);
    for (int round = 0; round < 3000; ++round) {
        std::string page;
        const int count = static_cast<int>(random() % 60);
        for (int i = 0; i < count; ++i) page += pieces[random() % std::size(pieces)];
        ASSERT_EQ(RemoveScriptsCallback(page, ""), RemoveScriptsByHand(page)) << page;
    }
}

// Remove Tag as position-by-position scans: each plain form removed in its own pass, then
// every "<name " up to its ">".
std::string RemoveTagByHand(std::string text, const std::string& tag) {
    // Each plain form gets its own pass with case ignored. The "</b>" pass therefore sees text
    // joined by the "<b>" pass, which is how "<<b>/b>x" ends as "x".
    for (const std::string form : {"<" + tag + ">", "</" + tag + ">"}) {
        std::string out;
        for (std::size_t i = 0; i < text.size();) {
            if (MatchesAtNoCase(text, i, form)) {
                i += form.size();
            } else {
                out += text[i++];
            }
        }
        text = out;
    }
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        // Only "<b" followed by a space starts an attributed tag. Its ">" is sought after those
        // three bytes, and when none is left the rest of the text goes.
        if (!MatchesAtNoCase(text, i, "<" + tag + " ")) {
            out += text[i++];
            continue;
        }
        const std::size_t gt = text.find('>', i + tag.size() + 2);
        i = gt == std::string::npos ? text.size() : gt + 1;
    }
    return out;
}

TEST(TagOperations, RemoveTagAgreesWithAPlainScan) {
    const char* pieces[] = {"<b>", "</B>", "<B class=x>", "<b\r\n", "<br>", "<",   "b",
                            ">",   " ",    "text",        "</b",    "<b ",  "\r\n"};
    std::mt19937 random(9);
    for (int round = 0; round < 3000; ++round) {
        std::string page;
        const int count = static_cast<int>(random() % 60);
        for (int i = 0; i < count; ++i) page += pieces[random() % std::size(pieces)];
        ASSERT_EQ(RemoveTagCallback(page, "TAG=b\r\n"), RemoveTagByHand(page, "b")) << page;
    }
}

TEST(TagOperations, RemoveEvents) {
    // Removed are event attributes written name="value" with "=" directly attached and a
    // double-quoted value. The spaces around them stay, so three spaces remain in the "several"
    // case. Single quotes or a spaced "=" keep the attribute, and the removal applies outside tags
    // as well. A missing closing quote drops the rest of the text, and oninput is not among the
    // removed names.
    RunCases(
        RemoveEventsCallback,
        {
            {"onclick", "", "<a href=\"x\" onClick=\"go()\">", "<a href=\"x\" >"},
            {"empty value", "", "<body onload=\"\">", "<body >"},
            {"several", "", "<img onmouseover=\"a()\" onmouseout=\"b()\" src=x>", "<img   src=x>"},
            {"single quotes kept", "", "<a onclick='x()'>", "<a onclick='x()'>"},
            {"spaces around equals kept", "", "<a onclick = \"x()\">", "<a onclick = \"x()\">"},
            {"outside tags too", "", "text onload=\"y\" end", "text  end"},
            {"no closing quote drops rest", "", "<a onblur=\"x", "<a "},
            {"unknown event kept", "", "<a oninput=\"x\">", "<a oninput=\"x\">"},
            {"word starting on kept", "", "one only", "one only"},
        });
}

}  // namespace
}  // namespace tavrik
