/*
 * Pins two escapers. HtmlEscaped turns only & < > " ' into entities and passes every other byte,
 * even invalid UTF-8. PercentEncodedPath keeps ASCII letters, digits, - . _ ~ and /, and writes
 * every other byte as % followed by two uppercase hex digits.
 */
#include "base/HtmlEscaping.h"

#include <gtest/gtest.h>

namespace tavrik {
namespace {

TEST(HtmlEscaping, EscapesTheFiveMarkupCharactersAndNothingElse) {
    const std::pair<const char*, const char*> cases[] = {
        {"plain name.jpg", "plain name.jpg"},
        {"\"><img src=x onerror=alert(1)>", "&quot;&gt;&lt;img src=x onerror=alert(1)&gt;"},
        {"it's", "it&#39;s"},
        {"&amp;", "&amp;amp;"},  // typed entity text stays text
        {"line\nbreak\t%#?", "line\nbreak\t%#?"},
        {"\xC3\xBC\xFF", "\xC3\xBC\xFF"},  // bytes above 127 pass unchanged, valid UTF-8 or not
    };
    for (const auto& [text, escaped] : cases) EXPECT_EQ(HtmlEscaped(text), escaped) << text;
}

TEST(HtmlEscaping, PercentEncodesEveryByteButUnreservedAndSlash) {
    // The last input is built with length 8 so that its NUL byte stays in the string; a bare char
    // pointer would end at it.
    const std::pair<std::string, const char*> cases[] = {
        {"Az09-._~/sub/x.png", "Az09-._~/sub/x.png"},
        {"a b#c?d%e", "a%20b%23c%3Fd%25e"},
        {"%41", "%2541"},  // a literal "%41" must not read as "A"
        {"\"<>'&", "%22%3C%3E%27%26"},
        {"line\r\nbreak", "line%0D%0Abreak"},
        {"back\\slash:colon", "back%5Cslash%3Acolon"},
        {"\xC3\xBC", "%C3%BC"},
        {std::string("nul\0byte", 8), "nul%00byte"},
    };
    for (const auto& [path, encoded] : cases) EXPECT_EQ(PercentEncodedPath(path), encoded) << path;
}

}  // namespace
}  // namespace tavrik
