/*
 * Text callbacks that edit a page's head and body: the DOCTYPE statement, meta tags, a stylesheet
 * element before the closing head tag, and the body tag. Each takes the page text and a parameter
 * block, reads its keys with ParamValue or ParamFlag and returns a new string. Most give the text
 * back unchanged when their anchor is missing, while DOCTYPE is added at the start instead. Meta
 * tags go through THtmlParser, first to learn whether any matching tag exists and then to rewrite
 * every match; the other edits splice strings at offsets found with FindTextNoCase.
 */
#include "html/HeadBodyOperations.h"

#include "engine/ParamBlock.h"
#include "html/HtmlParser.h"
#include "html/ReferencePaths.h"
#include "html/StringRoutines.h"
#include "platform/SafeFile.h"

namespace tavrik {

namespace {

// True when the attribute's value, with one pair of double quotes removed, is `upperName` when
// upper-cased.
bool ValueMatches(const TTag& tag, std::string_view attribute, std::string_view upperName) {
    if (!tag.HasParam(attribute)) return false;
    return UpperCaseText(TrimChar(tag.GetParam(attribute), '"')) == upperName;
}

// True when any META tag names `upperName` in its NAME or HTTP-EQUIV attribute.
bool HasMetaTag(const std::string& text, const std::string& upperName) {
    THtmlParser parser;
    parser.SetText(text);
    // Stops at the first match; a page with no matching META tag gives false, and MetaTagCallback
    // then inserts a new one.
    while (parser.NextTag()) {
        const TTag& tag = *parser.CurrentTag();
        if (tag.UpperName() != "META") continue;
        if (ValueMatches(tag, "NAME", upperName) || ValueMatches(tag, "HTTP-EQUIV", upperName)) {
            return true;
        }
    }
    return false;
}

// Gives every matching META tag the type from the block and the new content.
std::string ChangeMetaTags(const std::string& text, const std::string& upperName,
                           const std::string& metaType, const std::string& value) {
    THtmlParser parser;
    parser.SetText(text);
    while (parser.NextTag()) {
        TTag& tag = *parser.CurrentTag();
        if (tag.UpperName() != "META") continue;
        if (ValueMatches(tag, "NAME", upperName)) {
            tag.RenameParam("NAME", metaType);
            tag.SetParam("CONTENT", value, true);
        }
        // Checked after the rename, so a NAME just turned into HTTP-EQUIV is seen here again;
        // renaming it to the same type once more changes nothing.
        if (ValueMatches(tag, "HTTP-EQUIV", upperName)) {
            tag.RenameParam("HTTP-EQUIV", metaType);
            tag.SetParam("CONTENT", value, true);
        }
    }
    // The parser's text with the renamed attributes and new CONTENT values in it is the result.
    return parser.TakeText();
}

// Every "?" of `element` replaced by `reference`.
std::string FillReference(const std::string& element, const std::string& reference) {
    return ReplaceAllText(element, "?", reference, true);
}

}  // namespace

std::string DocTypeCallback(const std::string& text, const std::string& block) {
    const std::string doctype = ParamValue(block, DocTypeKeys::kDocType);
    // Only the first statement is replaced, from its "<!DOCTYPE" through the first ">" after it; a
    // "<!DOCTYPE" with no later ">" counts as absent, and the new statement goes at the start.
    const std::size_t start = FindTextNoCase(text, "<!DOCTYPE");
    if (start != std::string::npos) {
        const std::size_t end = text.find('>', start);
        if (end != std::string::npos) {
            std::string out;
            out.reserve(text.size() + doctype.size());
            out.append(text, 0, start).append(doctype).append(text, end + 1, std::string::npos);
            return out;
        }
    }
    std::string out;
    out.reserve(text.size() + doctype.size() + 2);
    out.append(doctype).append(kCrLf).append(text);
    return out;
}

std::string MetaTagCallback(const std::string& text, const std::string& block) {
    const std::string name = ParamValue(block, MetaTagKeys::kName);
    const std::string value = ParamValue(block, MetaTagKeys::kValue);
    const std::string metaType = ParamValue(block, MetaTagKeys::kMetaType);
    const std::string upperName = UpperCaseText(name);
    // Existing matching tags are changed in place rather than a second tag added, so running the
    // operation again does not add another tag.
    if (HasMetaTag(text, upperName)) return ChangeMetaTags(text, upperName, metaType, value);

    const std::size_t head = FindTextNoCase(text, "<head>");
    if (head == std::string::npos) return text;  // no anchor for a new tag: page left as it is
    // Six is the length of "<head>": with "<head>" at offset 10 the new tag goes in at 16, right
    // after its ">".
    const std::size_t at = head + 6;
    // The attribute name is METATYPE lower-cased, so METATYPE=NAME with NAME=keywords gives <meta
    // name="keywords" content="...">; NAME and VALUE are written as given.
    std::string tag =
        "\r\n<meta " + LowerCaseText(metaType) + "=\"" + name + "\" content=\"" + value + "\">";
    std::string out;
    out.reserve(text.size() + tag.size());
    out.append(text, 0, at).append(tag).append(text, at, std::string::npos);
    return out;
}

std::string StylesheetCallback(const std::string& text, const std::string& block) {
    std::string element = ParamValue(block, StylesheetKeys::kNewStyle);
    if (ParamFlag(block, StylesheetKeys::kIntelliReference)) {
        const std::string location = ParamValue(block, StylesheetKeys::kLocation);
        // An existing file gets a reference relative to the page named by the block's _FILENAME;
        // anything else, such as a web address, is used as written.
        const std::string reference =
            RegularFileExists(location)
                ? RelativeReference(ParamValue(block, "_FILENAME"), location)
                : location;
        element = FillReference(element, reference);
    }
    const std::size_t at = FindTextNoCase(text, "</head>");
    if (at == std::string::npos) return text;
    std::string out;
    out.reserve(text.size() + element.size() + 2);
    out.append(text, 0, at).append(element).append(kCrLf).append(text, at, std::string::npos);
    return out;
}

std::string BodyTagCallback(const std::string& text, const std::string& block) {
    std::string bodyTag = ParamValue(block, BodyTagKeys::kBodyTag);
    const std::string image = ParamValue(block, BodyTagKeys::kBgImage);
    // Without IntelliReference, or when BGIMAGE is not an existing file, any "?" in BODYTAG stays
    // as written.
    if (ParamFlag(block, BodyTagKeys::kIntelliReference) && RegularFileExists(image)) {
        bodyTag = FillReference(bodyTag, RelativeReference(ParamValue(block, "_FILENAME"), image));
    }
    // The replaced span runs from the first "<body" through the next ">", so the old tag's
    // attributes go with it.
    const std::size_t start = FindTextNoCase(text, "<body");
    if (start == std::string::npos) return text;
    const std::size_t end = text.find('>', start);
    if (end == std::string::npos) return text;  // an unfinished tag is not replaced
    std::string out;
    out.reserve(text.size() + bodyTag.size());
    out.append(text, 0, start).append(bodyTag).append(text, end + 1, std::string::npos);
    return out;
}

}  // namespace tavrik
