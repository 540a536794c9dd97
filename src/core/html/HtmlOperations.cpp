#include "html/HtmlOperations.h"

#include "engine/OperationTable.h"
#include "engine/ParamBlock.h"
#include "html/ConditionalReplace.h"
#include "html/ConversionOperations.h"
#include "html/HeadBodyOperations.h"
#include "html/TagOperations.h"

namespace tavrik {

namespace {

// The style element the stylesheet dialog would build from a location and a type.
std::string StylesheetPrepare(const std::string& block) {
    if (!ParamValue(block, "NEWSTYLE").empty()) return block;
    const std::string location = ParamValue(block, "LOCATION");
    if (location.empty()) return block;  // nothing to build from; the check refuses it
    const std::string href = ParamFlag(block, "INTELLIREFERENCE") ? "?" : location;
    std::string result = block;
    AppendParam(result, "NEWSTYLE", "<style href=\"" + href + "\" type=\"text/css\">");
    return result;
}

void SetHelp(OperationTable& table, std::string_view command, std::string help) {
    if (Operation* op = table.Find(command)) op->help = std::move(help);
}

}  // namespace

void RegisterHtmlOperations(OperationTable& table) {
    using K = KeyType;

    table.BindText("remove-tag", RemoveTagCallback,
                   {{"TAG", K::Text, "", "tag name without brackets, e.g. font", {}}});
    // An empty name would make "< " start a tag to remove, cutting any "< ... >" out of the text.
    if (Operation* op = table.Find("remove-tag")) {
        op->check = [](const std::string& block) -> std::string {
            if (ParamValue(block, "TAG").empty()) return "Give the tag to remove with TAG=NAME.";
            return {};
        };
    }
    SetHelp(table, "remove-tag",
            "Removes every opening and closing tag of the given name; the content between them "
            "stays.");

    table.BindText("strip-all-tags", StripAllTagsCallback, {});
    SetHelp(table, "strip-all-tags", "Removes every tag, keeping the text and the comments.");

    table.BindText("body-tag", BodyTagCallback,
                   {{"BODYTAG",
                     K::Text,
                     "<body>",
                     "the complete new body tag; \"?\" stands for the background image",
                     {}},
                    {"BGIMAGE", K::Path, "", "background image file for IntelliReference", {}},
                    {"INTELLIREFERENCE",
                     K::Flag,
                     "0",
                     "1: replace \"?\" by the reference from each page to BGIMAGE",
                     {}}});
    SetHelp(table, "body-tag", "Replaces the first body tag of each page by the given tag.");

    table.BindText("meta-tags", MetaTagCallback,
                   {{"NAME", K::Text, "", "meta name, e.g. keywords (any case)", {}},
                    {"VALUE", K::Text, "", "the new content", {}},
                    {"METATYPE", K::Text, "NAME", "NAME or HTTP-EQUIV", {}}});
    if (Operation* op = table.Find("meta-tags")) {
        op->check = [](const std::string& block) -> std::string {
            const std::string type = ParamValue(block, "METATYPE");
            if (type != "NAME" && type != "HTTP-EQUIV") {
                return "METATYPE must be NAME or HTTP-EQUIV, not '" + type + "'.";
            }
            return {};
        };
    }
    SetHelp(table, "meta-tags",
            "Changes the content of the meta tags with the given name, or adds such a meta tag "
            "after <head>; pages without <head> stay as they are.");

    table.BindText(
        "add-stylesheet-link", StylesheetCallback,
        {{"NEWSTYLE",
          K::Text,
          "",
          "the complete element to insert (default: <style href=\"LOCATION\" type=\"text/css\">); "
          "\"?\" stands for the reference",
          {}},
         {"LOCATION", K::Path, "", "stylesheet file or address", {}},
         {"INTELLIREFERENCE",
          K::Flag,
          "0",
          "1: replace \"?\" by the reference from each page to LOCATION",
          {}}});
    if (Operation* op = table.Find("add-stylesheet-link")) {
        op->prepare = StylesheetPrepare;
        op->check = [](const std::string& block) -> std::string {
            if (ParamValue(block, "NEWSTYLE").empty() && ParamValue(block, "LOCATION").empty()) {
                return "Give the stylesheet with LOCATION=FILE or the element with NEWSTYLE=TEXT.";
            }
            return {};
        };
    }
    SetHelp(table, "add-stylesheet-link",
            "Inserts a style element with the stylesheet's reference before </head>.");

    table.BindText("doctype", DocTypeCallback,
                   {{"DOCTYPE",
                     K::Text,
                     "<!DOCTYPE html>",
                     "the complete DOCTYPE statement, brackets included",
                     {}}});
    SetHelp(table, "doctype",
            "Replaces the DOCTYPE statement of each page, or adds one at the start.");

    table.BindText("lowercase-tags", TagCaseCallback, {});
    SetHelp(table, "lowercase-tags",
            "Lower-cases tag and attribute names; values, comments and text stay as written.");
    table.BindText("uppercase-tags", TagCaseCallback, {});
    SetHelp(table, "uppercase-tags",
            "Upper-cases tag and attribute names; values, comments and text stay as written.");

    table.BindText("remove-comments", RemoveCommentsCallback,
                   {{"REMOVEDIRECTIVES",
                     K::Flag,
                     "0",
                     "1: remove directive code markers too (the code between them stays)",
                     {}}});
    SetHelp(table, "remove-comments",
            "Removes comments; comments inside scripts stay, directive markers stay unless "
            "asked.");

    table.BindText("remove-scripts", RemoveScriptsCallback, {});
    SetHelp(table, "remove-scripts", "Removes every script block, from <script through </script>.");

    table.BindText("remove-events", RemoveEventsCallback, {});
    SetHelp(table, "remove-events",
            "Removes double-quoted event attributes such as onclick=\"...\" and onload=\"...\".");

    table.BindText("conditional-replace", ConditionalReplaceCallback,
                   {{"TAG", K::Text, "", "tag name to act on, e.g. img", {}},
                    {"ATTRIBUTE", K::Text, "", "attribute to test and change, e.g. alt", {}},
                    {"CONDVAL", K::Text, "", "value the relation compares with", {}},
                    {"ACTIONVAL", K::Text, "", "text used by actions 0, 1 and 2", {}},
                    {"RELATION",
                     K::Choice,
                     "0",
                     "how the attribute's value is compared",
                     {"is", "is not", "starts with", "ends with", "contains"}},
                    {"ACTION",
                     K::Choice,
                     "0",
                     "what is done to a tag that qualifies",
                     {"change it to", "add code to start", "add code to end",
                      "remove the attribute", "remove the tag"}}});
    SetHelp(table, "conditional-replace",
            "Changes or removes one attribute, or removes the tag, in every tag of a name whose "
            "attribute value meets a condition.");

    table.BindText("add-image-sizes", AddImageSizesCallback,
                   {{"WIDTH", K::Flag, "1", "1: add or update the width", {}},
                    {"HEIGHT", K::Flag, "1", "1: add or update the height", {}}});
    SetHelp(table, "add-image-sizes",
            "Writes the pixel width and height of each image into its img tag; images are looked "
            "up from the page's folder.");

    table.BindText("ascii-to-html", AsciiToHtmlCallback,
                   {{"EXTENSION", K::Text, "htm", "new extension of the converted files", {}}});
    SetHelp(table, "ascii-to-html",
            "Renames the files to the new extension, then turns each line break into <p> and "
            "each symbol of CHARS.txt into its entity.");

    table.BindText("html-to-ascii", HtmlToAsciiCallback,
                   {{"EXTENSION", K::Text, "txt", "new extension of the converted files", {}}});
    SetHelp(table, "html-to-ascii",
            "Renames the files to the new extension, then removes tags and comments, turning "
            "<br> into line breaks, <hr> into a line of hyphens and entities into symbols.");

    table.BindText("decrease-reference-level", DecreaseLevelCallback,
                   {{"LEVELS", K::Integer, "0", "number of \"../\" steps to add (0 to 100)", {}}});
    SetHelp(table, "decrease-reference-level",
            "Puts \"../\" steps in front of every relative href and src, for pages moved deeper "
            "into a site.");
}

}  // namespace tavrik
