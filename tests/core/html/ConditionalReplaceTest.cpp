/*
 * Tests ConditionalReplaceCallback, which reads a block of CRLF-ended KEY=value settings and
 * rewrites each tag of the given name whose attribute meets the condition. The relation is a
 * number picking a test, and the action is a number picking what is done to the attribute or tag.
 * Tags the callback changes are written again with single spaces and double-quoted values. All
 * other tags come out byte for byte.
 */
#include "html/ConditionalReplace.h"

#include <gtest/gtest.h>

#include <string>

#include "base/Errors.h"

namespace tavrik {
namespace {

// Builds the settings block the callback reads: tag and attribute names, condition and action
// values, and the relation and action as decimal numbers.
std::string Block(const std::string& tag, const std::string& attribute, int relation,
                  const std::string& condition, int action, const std::string& actionValue) {
    return "TAG=" + tag + "\r\nATTRIBUTE=" + attribute + "\r\nCONDVAL=" + condition +
           "\r\nACTIONVAL=" + actionValue + "\r\nRELATION=" + std::to_string(relation) +
           "\r\nACTION=" + std::to_string(action) + "\r\n";
}

TEST(ConditionalReplace, RelationsAndActions) {
    struct Row {
        const char* name;
        std::string block, input, expected;
    };
    // As the rows show, relations 0 to 4 are "is", "is not", "starts with", "ends with" and
    // "contains, any case". Actions 0 to 4 set the value, add to its start, add to its end, remove
    // the attribute and remove the tag. An empty condition under "is" also matches a missing
    // attribute. Tag and attribute names match in any case, but an added attribute is written with
    // the name as given in the block.
    const Row rows[] = {
        {"missing or empty alt gets text", Block("img", "alt", 0, "", 0, "photo"),
         "<img src=a><img  src=b alt=\"\"><img  src=c   alt=\"x\">",
         "<img src=a alt=\"photo\"><img src=b alt=\"photo\"><img  src=c   alt=\"x\">"},
        {"is, case-sensitive", Block("a", "target", 0, "_Blank", 0, "_self"),
         "<a target=_blank><a target=\"_Blank\">", "<a target=_blank><a target=\"_self\">"},
        {"is not", Block("a", "target", 1, "_top", 3, ""), "<a  target=_top><a href=x target=_new>",
         "<a  target=_top><a href=x>"},
        {"starts with", Block("a", "href", 2, "http:", 1, "x"),
         "<a href=\"http://a\"><a href=\"https://b\">",
         "<a href=\"xhttp://a\"><a href=\"https://b\">"},
        {"ends with, shorter value never", Block("img", "src", 3, ".gif", 2, "?v=2"),
         "<img src=a.gif><img src=gif><img src=a.png>",
         "<img src=\"a.gif?v=2\"><img src=gif><img src=a.png>"},
        {"contains, any case", Block("A", "HREF", 4, "ExAmple", 4, ""),
         "<a href=\"http://www.example.com\">x</a><a href=y>z</a>", "x</a><a href=y>z</a>"},
        {"add to start keeps one pair of quotes", Block("img", "alt", 1, "", 1, "\"A "),
         "<img alt=\"b\">", "<img alt=\"A b\">"},
        {"remove two tags in a row", Block("font", "size", 0, "2", 4, ""),
         "<font size=2><font size=\"2\">t<font size=3>", "t<font size=3>"},
        {"spaces around equals: attribute absent", Block("img", "alt", 0, "", 0, "n"),
         "<img alt = \"x\">", "<img alt = \"x\" alt=\"n\">"},
        {"remove attribute removes all of that name", Block("td", "bgcolor", 1, "", 3, ""),
         "<td bgcolor=red  x=1 BGCOLOR=blue>", "<td x=1>"},
        {"name typed in dialog used", Block("img", "ALT", 0, "x", 0, "y"), "<img alt=x>",
         "<img ALT=\"y\">"},
        {"unknown relation never holds", Block("img", "alt", 7, "", 4, ""), "<img>", "<img>"},
        {"unknown action does nothing", Block("img", "alt", 0, "", 9, ""), "<img  a=1>",
         "<img  a=1>"},
        {"other tags byte for byte", Block("img", "alt", 0, "", 0, "t"),
         "<p   class=x>\r\n<img\r\nsrc=y>", "<p   class=x>\r\n<img\r\nsrc=y>"},
    };
    // The row name is streamed into the failure message, so a broken row can be told apart.
    for (const Row& r : rows) {
        EXPECT_EQ(ConditionalReplaceCallback(r.input, r.block), r.expected) << r.name;
    }
}

TEST(ConditionalReplace, ValueHoldingAMatchingTagEnds) {
    // The new value holds a tag that qualifies itself; the walk must not rewrite its own output.
    EXPECT_EQ(ConditionalReplaceCallback("<img src=a>x<img src=b>",
                                         Block("img", "alt", 0, "", 0, "<img src=c>")),
              "<img src=a alt=\"<img src=c>\">x<img src=b alt=\"<img src=c>\">");
}

TEST(ConditionalReplace, Errors) {
    // A bad mask fails only where a tag is tested against it.
    EXPECT_EQ(ConditionalReplaceCallback("<p>", Block("img", "alt", 4, "[a", 0, "x")), "<p>");
    try {
        // "img" is a matching tag, so the mask "[a" is tested against its alt value and the
        // unclosed set throws.
        ConditionalReplaceCallback("<img alt=x>", Block("img", "alt", 4, "[a", 0, "x"));
        ADD_FAILURE() << "no error for an unclosed set";
    } catch (const TavrikError& e) {
        // Only part of the message is checked, since the rest holds the mask and a position.
        EXPECT_NE(std::string(e.what()).find("is an invalid mask at"), std::string::npos);
    }
    // A RELATION that is not a number is refused with TavrikError.
    EXPECT_THROW(ConditionalReplaceCallback("<img>", "TAG=img\r\nRELATION=x\r\nACTION=0\r\n"),
                 TavrikError);
}

}  // namespace
}  // namespace tavrik
