/*
 * Fills an OperationTable with the HTML text operations in the order they are registered: tag
 * removal and stripping, body, meta, stylesheet and DOCTYPE edits, and tag case. Then come
 * comment, script and event removal, the directive-code and find-and-replace rows, conditional
 * replace, image sizes, the two text conversions and the reference level. Each Text call adds one
 * Websites text-pass row with its keys. The lines after it look the row up by command through Row
 * to attach help, a block check, a prepare step, fixed lines or the extension flag.
 */
#include "html/HtmlOperations.h"

#include "engine/OperationTable.h"
#include "engine/ParamBlock.h"
#include "html/ConditionalReplace.h"
#include "html/ConversionOperations.h"
#include "html/DirectiveFindOperations.h"
#include "html/HeadBodyOperations.h"
#include "html/TagOperations.h"

namespace tavrik {

namespace {

// The style element the stylesheet dialog would build from a location and a type.
std::string StylesheetPrepare(const std::string& block) {
    // A block that already has NEWSTYLE is left as it is, so an element given by hand wins.
    // Otherwise NEWSTYLE is built from LOCATION: LOCATION=css/site.css with the flag off gives
    // <style href="css/site.css" type="text/css">. With INTELLIREFERENCE=1 the href is "?", which
    // StylesheetCallback later replaces by each page's own reference.
    if (!ParamValue(block, StylesheetKeys::kNewStyle).empty()) return block;
    const std::string location = ParamValue(block, StylesheetKeys::kLocation);
    if (location.empty()) return block;  // nothing to build from; the check refuses it
    const std::string href = ParamFlag(block, StylesheetKeys::kIntelliReference) ? "?" : location;
    std::string result = block;
    AppendParam(result, StylesheetKeys::kNewStyle,
                "<style href=\"" + href + "\" type=\"text/css\">");
    return result;
}

// Adds a Websites text-pass row with its texts, question, callback and keys.
Operation& Text(OperationTable& table, const char* command, const char* title,
                const char* description, const char* progress, const char* done,
                const char* question, TextCallback callback, std::vector<OperationKey> keys) {
    // Like the directive rows' helper, plus the confirmation question; the row returned is the
    // stored one, found again by command after the local op was moved into the table.
    Operation op =
        MakeRow(FileMode::Websites, PassKind::Text, command, title, description, progress, done);
    op.question = question;
    op.textCallback = std::move(callback);
    op.keys = std::move(keys);
    table.Add(std::move(op));
    return *table.Find(command);
}

// Meant only for commands added above: the row found is dereferenced as it is.
Operation& Row(OperationTable& table, std::string_view command) {
    return *table.Find(command);
}

// Overwrites any help already set on the row.
void SetHelp(OperationTable& table, std::string_view command, std::string help) {
    Row(table, command).help = std::move(help);
}

}  // namespace

// The rows end up in the order of the calls below; the directive and find-and-replace rows are
// added between remove-events and conditional-replace.
void RegisterHtmlOperations(OperationTable& table) {
    using K = KeyType;

    Text(table, "remove-tag", "Remove Tag", "Remove Tag", "Removing tag...", "Done removing tag.",
         "", RemoveTagCallback,
         {{RemoveTagKeys::kTag, K::Text, "", "tag name without brackets, e.g. font", {}}});
    // An empty name would make "< " start a tag to remove, cutting any "< ... >" out of the text.
    if (Operation* op = &Row(table, "remove-tag")) {
        // A non-empty string returned refuses the block and is shown as the reason; an empty one
        // lets it run.
        op->check = [](const std::string& block) -> std::string {
            if (ParamValue(block, RemoveTagKeys::kTag).empty())
                return "Give the tag to remove with TAG=NAME.";
            return {};
        };
    }
    SetHelp(table, "remove-tag",
            "Removes every opening and closing tag of the given name; the content between them "
            "stays.");

    // Takes no keys and asks before running.
    Text(table, "strip-all-tags", "Strip All Tags", "Strip All Tags", "Stripping all tags...",
         "Done stripping all tags.", "Strip all tags?", StripAllTagsCallback, {});
    SetHelp(table, "strip-all-tags", "Removes every tag, keeping the text and the comments.");

    // With the default BODYTAG "<body>", the page's first body tag is replaced by a bare one,
    // dropping its attributes.
    Text(table, "body-tag", "Body Tag", "Body Tag", "", "", "", BodyTagCallback,
         {{BodyTagKeys::kBodyTag,
           K::Text,
           "<body>",
           "the complete new body tag; \"?\" stands for the background image",
           {}},
          PathKey(BodyTagKeys::kBgImage, "background image file for IntelliReference",
                  BodyTagKeys::kIntelliReference),
          {BodyTagKeys::kIntelliReference,
           K::Flag,
           "0",
           "1: replace \"?\" by the reference from each page to BGIMAGE",
           {}}});
    SetHelp(table, "body-tag", "Replaces the first body tag of each page by the given tag.");

    Text(table, "meta-tags", "Meta Tags", "Meta Tags", "Adding/changing meta tags...",
         "Done adding/changing meta tags.", "", MetaTagCallback,
         {{MetaTagKeys::kName, K::Text, "", "meta name, e.g. keywords (any case)", {}},
          {MetaTagKeys::kValue, K::Text, "", "the new content", {}},
          {MetaTagKeys::kMetaType, K::Text, "NAME", "NAME or HTTP-EQUIV", {}}});
    if (Operation* op = &Row(table, "meta-tags")) {
        // METATYPE is compared exactly, so only upper-case NAME or HTTP-EQUIV passes;
        // MetaTagCallback lower-cases it for a new tag and uses it as given when renaming the
        // attribute of an existing one.
        op->check = [](const std::string& block) -> std::string {
            const std::string type = ParamValue(block, MetaTagKeys::kMetaType);
            if (type != "NAME" && type != "HTTP-EQUIV") {
                return "METATYPE must be NAME or HTTP-EQUIV, not '" + type + "'.";
            }
            return {};
        };
    }
    SetHelp(table, "meta-tags",
            "Changes the content of the meta tags with the given name, or adds such a meta tag "
            "after <head>; pages without <head> stay as they are.");

    Text(table, "add-stylesheet-link", "Add Stylesheet Link", "Add Stylesheet Link",
         "Adding stylesheet link...", "Done adding stylesheet link.", "", StylesheetCallback,
         {{StylesheetKeys::kNewStyle,
           K::Text,
           "",
           "the complete element to insert (default: <style href=\"LOCATION\" type=\"text/css\">); "
           "\"?\" stands for the reference",
           {}},
          PathKey(StylesheetKeys::kLocation, "stylesheet file or address",
                  StylesheetKeys::kIntelliReference),
          {StylesheetKeys::kIntelliReference,
           K::Flag,
           "0",
           "1: replace \"?\" by the reference from each page to LOCATION",
           {}}});
    // StylesheetPrepare builds NEWSTYLE when only LOCATION is given, and the check refuses a block
    // that has neither.
    if (Operation* op = &Row(table, "add-stylesheet-link")) {
        op->prepare = StylesheetPrepare;
        op->check = [](const std::string& block) -> std::string {
            if (ParamValue(block, StylesheetKeys::kNewStyle).empty() &&
                ParamValue(block, StylesheetKeys::kLocation).empty()) {
                return "Give the stylesheet with LOCATION=FILE or the element with NEWSTYLE=TEXT.";
            }
            return {};
        };
    }
    SetHelp(table, "add-stylesheet-link",
            "Inserts a style element with the stylesheet's reference before </head>.");

    // The default "<!DOCTYPE html>" replaces an existing statement through its first ">", or goes
    // at the start of a page that has none.
    Text(table, "doctype", "DOCTYPE statement", "Add/Change DOCTYPE", "Adding/changing DOCTYPE...",
         "Done adding/changing DOCTYPE.", "", DocTypeCallback,
         {{DocTypeKeys::kDocType,
           K::Text,
           "<!DOCTYPE html>",
           "the complete DOCTYPE statement, brackets included",
           {}}});
    SetHelp(table, "doctype",
            "Replaces the DOCTYPE statement of each page, or adds one at the start.");

    Text(table, "lowercase-tags", "Lowercase tags", "Make tags lowercase",
         "Making tags lowercase...", "Done making tags lowercase.", "Change tag case?",
         TagCaseCallback, {});
    // Both case rows share TagCaseCallback and take no user keys; this fixed CASE line, LOWER here
    // and UPPER below, is what tells them apart.
    Row(table, "lowercase-tags").fixedLines = "CASE=LOWER\r\n";
    SetHelp(table, "lowercase-tags",
            "Lower-cases tag and attribute names; values, comments and text stay as written.");
    Text(table, "uppercase-tags", "Uppercase tags", "Make tags uppercase",
         "Making tags uppercase...", "Done making tags uppercase.", "Change tag case?",
         TagCaseCallback, {});
    Row(table, "uppercase-tags").fixedLines = "CASE=UPPER\r\n";
    SetHelp(table, "uppercase-tags",
            "Upper-cases tag and attribute names; values, comments and text stay as written.");

    // REMOVEDIRECTIVES defaults to 0, keeping the markers that the remove and replace
    // directive-code operations look for.
    Text(table, "remove-comments", "Remove Comments", "Remove Comments", "Removing comments...",
         "Done removing comments.", "", RemoveCommentsCallback,
         {{RemoveCommentsKeys::kRemoveDirectives,
           K::Flag,
           "0",
           "1: remove directive code markers too (the code between them stays)",
           {}}});
    SetHelp(table, "remove-comments",
            "Removes comments; comments inside scripts stay, directive markers stay unless "
            "asked.");

    Text(table, "remove-scripts", "Remove Scripts", "Remove Scripts", "Removing scripts...",
         "Done removing scripts.", "Remove all scripts?", RemoveScriptsCallback, {});
    SetHelp(table, "remove-scripts", "Removes every script block, from <script through </script>.");

    Text(table, "remove-events", "Remove Events", "Remove Events", "Removing events...",
         "Done removing events.", "Remove all events?", RemoveEventsCallback, {});
    SetHelp(table, "remove-events",
            "Removes double-quoted event attributes such as onclick=\"...\" and onload=\"...\".");

    // The directive code and find-and-replace rows stand between here on the toolbar.
    RegisterDirectiveFindOperations(table);

    // The two Choice keys store the index of their item: RELATION=0 is "is" and ACTION=0 is
    // "change it to", so the defaults act on tags whose attribute equals CONDVAL. ACTIONVAL is not
    // used by the last two actions, which remove the attribute or the tag.
    Text(table, "conditional-replace", "Conditional Replace", "Conditional Replace",
         "Doing conditional replace...", "Done conditional replace.", "",
         ConditionalReplaceCallback,
         {{ConditionalReplaceKeys::kTag, K::Text, "", "tag name to act on, e.g. img", {}},
          {ConditionalReplaceKeys::kAttribute,
           K::Text,
           "",
           "attribute to test and change, e.g. alt",
           {}},
          {ConditionalReplaceKeys::kCondVal, K::Text, "", "value the relation compares with", {}},
          {ConditionalReplaceKeys::kActionVal, K::Text, "", "text used by actions 0, 1 and 2", {}},
          {ConditionalReplaceKeys::kRelation,
           K::Choice,
           "0",
           "how the attribute's value is compared",
           {"is", "is not", "starts with", "ends with", "contains"}},
          {ConditionalReplaceKeys::kAction,
           K::Choice,
           "0",
           "what is done to a tag that qualifies",
           {"change it to", "add code to start", "add code to end", "remove the attribute",
            "remove the tag"}}});
    SetHelp(table, "conditional-replace",
            "Changes or removes one attribute, or removes the tag, in every tag of a name whose "
            "attribute value meets a condition.");

    // Both flags default to 1, so width and height are both written unless one is set to 0.
    Text(table, "add-image-sizes", "Add Image Sizes", "Add Image Sizes", "Adding image sizes...",
         "Done adding image sizes.", "", AddImageSizesCallback,
         {{AddImageSizesKeys::kWidth, K::Flag, "1", "1: add or update the width", {}},
          {AddImageSizesKeys::kHeight, K::Flag, "1", "1: add or update the height", {}}});
    SetHelp(table, "add-image-sizes",
            "Writes the pixel width and height of each image into its img tag; images are looked "
            "up from the page's folder.");

    // EXTENSION is given without a dot: htm here, and txt for the reverse row.
    Text(table, "ascii-to-html", "Convert ASCII to HTML", "Convert ASCII to HTML",
         "Converting ASCII to HTML...", "Done converting ASCII to HTML.", "", AsciiToHtmlCallback,
         {{ConvertTextKeys::kExtension,
           K::Text,
           "htm",
           "new extension of the converted files",
           {}}});
    // Set on both conversion rows, so the files are renamed to EXTENSION before their text is
    // converted.
    Row(table, "ascii-to-html").extensionFirst = true;
    SetHelp(table, "ascii-to-html",
            "Renames the files to the new extension, then turns each line break into <p> and "
            "each symbol of CHARS.txt into its entity.");

    Text(table, "html-to-ascii", "Convert HTML to ASCII", "Convert HTML to ASCII",
         "Converting HTML to ASCII...", "Done converting HTML to ASCII.", "", HtmlToAsciiCallback,
         {{ConvertTextKeys::kExtension,
           K::Text,
           "txt",
           "new extension of the converted files",
           {}}});
    Row(table, "html-to-ascii").extensionFirst = true;
    SetHelp(table, "html-to-ascii",
            "Renames the files to the new extension, then removes tags and comments, turning "
            "<br> into line breaks, <hr> into a line of hyphens and entities into symbols.");

    // LEVELS runs from 0 to 100; LEVELS=2 puts "../../" in front of each relative href and src.
    Text(table, "decrease-reference-level", "Decrease Reference Level", "Decrease Reference Level",
         "Decreasing reference level...", "Done decreasing reference level", "",
         DecreaseLevelCallback,
         {IntegerKey(DecreaseLevelKeys::kLevels, "0", "number of \"../\" steps to add (0 to 100)",
                     0, 100)});
    SetHelp(table, "decrease-reference-level",
            "Puts \"../\" steps in front of every relative href and src, for pages moved deeper "
            "into a site.");
}

}  // namespace tavrik
