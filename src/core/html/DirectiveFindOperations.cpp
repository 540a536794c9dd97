#include "html/DirectiveFindOperations.h"

#include "base/Errors.h"
#include "engine/OperationTable.h"
#include "engine/ParamBlock.h"
#include "html/DirParser.h"
#include "html/DirectiveCode.h"
#include "html/FindReplace.h"

namespace tavrik {

namespace {

// One line naming every position code, for the help of POSITION.
std::string PositionHelp() {
    std::string s = "where the block goes:";
    for (const auto& p : DirectivePositions()) {
        s += ' ';
        s += p.code;
        s += " (";
        s += p.caption;
        s += ')';
    }
    return s;
}

std::string FieldWithSpaces(const std::string& block, const char* key) {
    if (ParamValue(block, key).find(' ') == std::string::npos) return {};
    return std::string(key) +
           " must not contain spaces: the markers separate their fields with spaces.";
}

std::string CheckAddDirective(const std::string& block) {
    const std::string position = ParamValue(block, "POSITION");
    if (!FindDirectivePosition(position)) {
        return "'" + position + "' is not a directive position (tb, bb, th, bh, tp, bp, tr or br).";
    }
    try {
        DirectiveInteger(ParamValue(block, "PRIORITY"));
    } catch (const TavrikError& e) {
        return std::string("PRIORITY: ") + e.what();
    }
    if (auto reason = FieldWithSpaces(block, "KEY"); !reason.empty()) return reason;
    if (FindDirectivePosition(position)->region) return FieldWithSpaces(block, "REGION");
    return {};
}

std::string CheckKeyOnly(const std::string& block) {
    return FieldWithSpaces(block, "KEY");
}

}  // namespace

void RegisterDirectiveFindOperations(OperationTable& table) {
    table.BindText(
        "find-replace", FindReplaceCallback,
        {
            {"FIND",
             KeyType::PackedLines,
             "",
             "the text or pattern to find (trailing blanks and line breaks are dropped)",
             {}},
            {"REPLACE",
             KeyType::PackedLines,
             "",
             "the replacement, inserted as written (trailing blanks and line breaks dropped)",
             {}},
            {"WILDCARDS",
             KeyType::Flag,
             "0",
             "1: FIND uses wildcards (\"*\" any run, \"?\" one character, [a-z] classes)",
             {}},
            {"CASESENSITIVE",
             KeyType::Flag,
             "0",
             "1: letter case must match exactly (plain and wildcard modes)",
             {}},
            {"REGEX",
             KeyType::Flag,
             "0",
             "1: FIND is a regular expression (\".\" matches line breaks, \"(?i)\" ignores case)",
             {}},
            {"LIST",
             KeyType::Path,
             "",
             "a saved find-and-replace list (.tfr) giving FIND and REPLACE instead",
             {}},
        });
    Operation* findReplace = table.Find("find-replace");
    findReplace->help =
        "Replaces every occurrence of FIND by REPLACE in each file: plain text (letter case "
        "ignored unless CASESENSITIVE=1), wildcards (WILDCARDS=1) or a regular expression "
        "(REGEX=1).";
    findReplace->prepare = PrepareFindReplaceBlock;

    table.BindText(
        "add-directive-code", AddDirectiveCallback,
        {
            {"KEY", KeyType::Text, "", "the block's key, used later to remove or replace it", {}},
            {"POSITION", KeyType::Text, "tb", PositionHelp(), {}},
            {"REGION",
             KeyType::Text,
             "",
             "the custom region's name (for positions tr and br only)",
             {}},
            {"PRIORITY",
             KeyType::Integer,
             "0",
             "order among blocks at one position: lower priorities sit nearer the anchor",
             {}},
            {"CODE", KeyType::PackedLines, "", "the code to insert", {}},
        });
    Operation* add = table.Find("add-directive-code");
    add->help =
        "Inserts CODE between two marker comments carrying KEY at POSITION in every page; "
        "a page without the position's anchor is left unchanged.";
    add->check = CheckAddDirective;

    table.BindText("remove-directive-code", RemoveDirectiveCallback,
                   {
                       {"KEY", KeyType::Text, "", "the key of the block to remove", {}},
                   });
    Operation* remove = table.Find("remove-directive-code");
    remove->help =
        "Removes the first block with KEY, markers included, from every page (run it again "
        "for a second block with the same key).";

    table.BindText("replace-directive-code", ReplaceDirectiveCallback,
                   {
                       {"KEY", KeyType::Text, "", "the key of the block to change", {}},
                       {"CODE", KeyType::PackedLines, "", "the new code between its markers", {}},
                   });
    Operation* replace = table.Find("replace-directive-code");
    replace->help =
        "Replaces the code of the first block with KEY in every page, keeping its markers.";
}

}  // namespace tavrik
