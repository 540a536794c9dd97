#include "html/HtmlParser.h"

#include "base/Errors.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavrik {
namespace {

// The inner texts of the tags a scan finds, in order.
std::vector<std::string> TagTexts(const std::string& text) {
    THtmlParser parser;
    parser.SetText(text);
    std::vector<std::string> found;
    while (parser.NextTag()) found.push_back(parser.CurrentTag()->TagText());
    EXPECT_EQ(parser.Text(), text) << "a scan without edits changed the text";
    return found;
}

TEST(THtmlParser, FindsTagsAsBracketPairs) {
    struct Row {
        const char* name;
        std::string text;
        std::vector<std::string> tags;
    };
    const Row rows[] = {
        {"no tags", "plain text > with a bracket", {}},
        {"empty document", "", {}},
        {"open without close", "a <b c", {}},
        {"simple", "x<p>y</p>", {"p", "/p"}},
        {"comment and doctype", "<!DOCTYPE html><!-- c -->", {"!DOCTYPE html", "!-- c --"}},
        // The first ">" ends a tag even inside quotes; the rest is plain text.
        {"quoted bracket cuts tag", "<a title=\"x>y\">", {"a title=\"x"}},
        // The search restarts just after the "<", so a "<" inside a tag starts another tag.
        {"nested open bracket", "<a <b>", {"a <b", "b"}},
        {"last tag at the very end", "text<br>", {"br"}},
    };
    for (const Row& r : rows) EXPECT_EQ(TagTexts(r.text), r.tags) << r.name;
}

TEST(TTag, ParseSplitsAttributes) {
    struct Row {
        const char* name;
        std::string inner;
        std::string tagName;
        std::vector<std::string> params;
    };
    const Row rows[] = {
        {"name only", "br", "br", {}},
        {"line break keeps name whole", "img\r\nsrc=\"a.gif\"", "img\r\nsrc=\"a.gif\"", {}},
        {"tab keeps name whole", "img\tsrc=a", "img\tsrc=a", {}},
        {"quoted and bare",
         "img src=\"a b.gif\" ismap alt=x",
         "img",
         {"src=\"a b.gif\"", "ismap", "alt=x"}},
        {"back to back quotes", "a href=\"x\"title=\"y\"", "a", {"href=\"x\"", "title=\"y\""}},
        {"other quote inside",
         "a title=\"it's\" alt='say \"hi\"'",
         "a",
         {"title=\"it's\"", "alt='say \"hi\"'"}},
        {"spaces around equals", "a href = \"x\"", "a", {"href", "=", "\"x\""}},
        {"line breaks after quotes trimmed",
         "a  href=\"x\"\r\n   title=\"y\"  ",
         "a",
         {"href=\"x\"", "title=\"y\""}},
        {"leading space empty name", " x=1", "", {"x=1"}},
        {"unclosed quote runs to end", "a alt=\"one two", "a", {"alt=\"one two"}},
    };
    for (const Row& r : rows) {
        TTag tag;
        tag.Parse(r.inner);
        EXPECT_EQ(tag.Name, r.tagName) << r.name;
        EXPECT_EQ(tag.Params.Entries(), r.params) << r.name;
    }
}

TEST(TTag, FindsAttributesOnlyByNameBeforeEquals) {
    TTag tag;
    tag.Parse("img SRC=\"a.gif\" ismap Width=10 = \"x\" alt = y");
    EXPECT_EQ(tag.GetParam("src"), "\"a.gif\"");
    EXPECT_EQ(tag.GetParam("WIDTH"), "10");
    EXPECT_TRUE(tag.HasParam("Src"));
    EXPECT_FALSE(tag.HasParam("ismap"));  // a bare word has no name
    EXPECT_FALSE(tag.HasParam("alt"));    // spaces around "=" split the attribute
    EXPECT_EQ(tag.GetParam("alt"), "");
    EXPECT_EQ(tag.UpperName(), "IMG");
}

TEST(TTag, ChangesNotifyAndRebuild) {
    TTag tag;
    tag.Parse("meta  NAME=\"keywords\"   content=\"a\"  name=x");
    int changes = 0;
    tag.OnChange = [&] { ++changes; };

    tag.SetParam("Content", "b c", true);
    EXPECT_EQ(tag.TagText(), "meta NAME=\"keywords\" content=\"b c\" name=x");
    tag.SetParam("missing", "v", true);  // nothing happens without such an entry
    EXPECT_EQ(changes, 1);

    tag.RenameParam("name", "HTTP-EQUIV");  // every entry of that name
    EXPECT_EQ(tag.TagText(), "meta HTTP-EQUIV=\"keywords\" content=\"b c\" HTTP-EQUIV=x");
    tag.DeleteParam("http-equiv");
    EXPECT_EQ(tag.TagText(), "meta content=\"b c\"");

    tag.Params.SetValue("Alt", "\"t\"");  // appended with the name as passed
    tag.Params.SetValue("CONTENT", "\"d\"");
    EXPECT_EQ(tag.TagText(), "meta CONTENT=\"d\" Alt=\"t\"");
    tag.Params.SetValue("alt", "");  // an empty value deletes
    EXPECT_EQ(tag.TagText(), "meta CONTENT=\"d\"");
    EXPECT_GE(changes, 6);
}

TEST(THtmlParser, WriteBackKeepsRestByteForByte) {
    const std::string before = "<!-- head -->\r\n<p   class=x>text</p>\r\n";
    const std::string after = "\r\n<br >\n<i>end";
    const std::string text = before + "<img src=\"a.gif\"   alt=\"A\"\r\n width=3>" + after;
    THtmlParser parser;
    parser.SetText(text);
    while (parser.NextTag()) {
        TTag& tag = *parser.CurrentTag();
        // Two changes to one tag leave one consistent rebuilt tag.
        if (tag.HasParam("alt")) {
            tag.SetParam("alt", "B", true);
            tag.SetParam("width", "10", true);
        }
    }
    EXPECT_EQ(parser.Text(), before + "<img src=\"a.gif\" alt=\"B\" width=\"10\">" + after);
}

TEST(THtmlParser, ChangeThenContinueFindsFollowingTags) {
    THtmlParser parser;
    parser.SetText("<a href=x><b><a href=y>");
    std::vector<std::string> names;
    while (parser.NextTag()) {
        TTag& tag = *parser.CurrentTag();
        names.push_back(tag.Name);
        // The rebuilt tag is longer than the old one; the scan must still find the next tags.
        if (tag.HasParam("href")) tag.SetParam("href", "a-much-longer-value", true);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"a", "b", "a"}));
    EXPECT_EQ(parser.Text(), "<a href=\"a-much-longer-value\"><b><a href=\"a-much-longer-value\">");
}

TEST(THtmlParser, RemoveTagThenNextFindsFollowingTag) {
    struct Row {
        const char* name;
        std::string text;
        std::string remove;  // names of tags to remove
        std::string expected;
        std::vector<std::string> seen;
    };
    const Row rows[] = {
        {"adjacent", "<x><x><y>", "x", "<y>", {"x", "x", "y"}},
        {"with text", "a<x>b<x>c<y>d", "x", "abc<y>d", {"x", "x", "y"}},
        {"last tag", "a<y><x>", "x", "a<y>", {"y", "x"}},
        {"whole document", "<x>", "x", "", {"x"}},
    };
    for (const Row& r : rows) {
        THtmlParser parser;
        parser.SetText(r.text);
        std::vector<std::string> seen;
        while (parser.NextTag()) {
            seen.push_back(parser.CurrentTag()->Name);
            if (parser.CurrentTag()->Name == r.remove) {
                parser.RemoveTag();
                EXPECT_EQ(parser.CurrentTag(), nullptr) << r.name;
            }
        }
        EXPECT_EQ(seen, r.seen) << r.name;
        EXPECT_EQ(parser.Text(), r.expected) << r.name;
        EXPECT_FALSE(parser.NextTag()) << r.name;  // past the end it stays past the end
        EXPECT_EQ(parser.TakeText(), r.expected) << r.name;
    }
}

TEST(THtmlParser, RewrittenTagIsNotScannedAgain) {
    // A value written into a tag may itself hold a tag; the walk goes on after the rewritten tag,
    // so it cannot keep finding and rewriting its own output. An unchanged tag is still searched
    // from just after its "<".
    THtmlParser parser;
    parser.SetText("<a t=1><b <c>>z");
    std::vector<std::string> names;
    while (parser.NextTag()) {
        TTag& tag = *parser.CurrentTag();
        names.push_back(tag.Name);
        if (tag.Name == "a") tag.SetParam("t", "<a t=1>", false);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(parser.Text(), "<a t=<a t=1>><b <c>>z");
}

TEST(THtmlParser, ManyOverlappingTagsGiveAnErrorNotAnEndlessScan) {
    // Every "<" starts a tag that runs to the one ">" at the end: scanning them all would parse
    // the text again for each "<".
    std::string text;
    for (int i = 0; i < 100'000; ++i) text += "x << ";
    text += ">";
    THtmlParser parser;
    parser.SetText(text);
    EXPECT_THROW(
        {
            while (parser.NextTag()) {
            }
        },
        TavrikError);

    // A long page of ordinary tags is well inside the limit.
    std::string page;
    for (int i = 0; i < 100'000; ++i) page += "<p class=x>text <b>bold</b></p>\r\n";
    parser.SetText(page);
    int tags = 0;
    while (parser.NextTag()) ++tags;
    EXPECT_EQ(tags, 400'000);
}

TEST(THtmlParser, ManyChangesToOneTagRebuildItOnce) {
    std::string inner = "a";
    for (int i = 0; i < 20'000; ++i) inner += " x=" + std::to_string(i) + " y=1";
    THtmlParser parser;
    parser.SetText("<" + inner + ">tail");
    ASSERT_TRUE(parser.NextTag());
    TTag& tag = *parser.CurrentTag();
    for (std::size_t i = 0; i < tag.Params.Count(); ++i) {
        if (tag.Params.Names(i) == "y") tag.Params.SetStrings(i, "y=2");
    }
    tag.DeleteParam("x");
    std::string expected = "<a";
    for (int i = 0; i < 20'000; ++i) expected += " y=2";
    EXPECT_EQ(parser.Text(), expected + ">tail");
    EXPECT_FALSE(parser.NextTag());
    EXPECT_EQ(parser.TakeText(), expected + ">tail");
}

TEST(THtmlParser, ChangesAfterEndGoNowhere) {
    THtmlParser parser;
    parser.SetText("<a x=1>rest");
    ASSERT_TRUE(parser.NextTag());
    TTag* tag = parser.CurrentTag();
    ASSERT_FALSE(parser.NextTag());
    EXPECT_EQ(parser.CurrentTag(), nullptr);
    tag->Params.Add("y=2");  // the emptied tag is not connected to the document any more
    EXPECT_EQ(parser.Text(), "<a x=1>rest");
}

}  // namespace
}  // namespace tavrik
