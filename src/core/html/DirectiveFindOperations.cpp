/*
 * Registers four Websites text-pass rows in an OperationTable: adding, removing and replacing
 * marked directive-code blocks, and find and replace. The local Text helper adds each row and
 * hands back the stored row. The lines after each call then look the row up again by command to
 * attach help, a block check or, for find and replace, a prepare step and a text binder. The
 * callbacks come from DirectiveCode and FindReplace; here only their keys, defaults, checks and
 * help texts are set.
 */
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
    // Builds the help from the position table itself, so a position added there shows up here too;
    // a position with code tb and caption Top of Body makes the text start "where the block goes:
    // tb (Top of Body)".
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

// Gives an empty string when the value has no space, which the check reads as no objection, and
// otherwise the reason to show.
std::string FieldWithSpaces(const std::string& block, const char* key) {
    if (ParamValue(block, key).find(' ') == std::string::npos) return {};
    return std::string(key) +
           " must not contain spaces: the markers separate their fields with spaces.";
}

// Returns the first problem found, in this order: unknown position, a priority that
// DirectiveInteger refuses, a space in KEY, then a space in REGION; an empty result lets the
// operation run. REGION is checked only for positions whose region flag is set, so a space in it
// does not matter at the other positions.
std::string CheckAddDirective(const std::string& block) {
    const std::string position = ParamValue(block, DirectiveKeys::kPosition);
    if (!FindDirectivePosition(position)) {
        return "'" + position + "' is not a directive position (tb, bb, th, bh, tp, bp, tr or br).";
    }
    try {
        // Called only for its throw: the TavrikError text is handed back under a PRIORITY prefix
        // instead of leaving the check as an exception.
        DirectiveInteger(ParamValue(block, DirectiveKeys::kPriority));
    } catch (const TavrikError& e) {
        return std::string("PRIORITY: ") + e.what();
    }
    if (auto reason = FieldWithSpaces(block, DirectiveKeys::kKey); !reason.empty()) return reason;
    // Looked up again rather than kept; the test above has already shown that the lookup is not
    // null.
    if (FindDirectivePosition(position)->region)
        return FieldWithSpaces(block, DirectiveKeys::kRegion);
    return {};
}

// Builds the row with MakeRow and moves it into the table, so the row returned is the stored one
// found by command, not the local op that was moved from.
Operation& Text(OperationTable& table, const char* command, const char* title,
                const char* description, const char* progress, const char* done,
                TextCallback callback, std::vector<OperationKey> keys) {
    Operation op =
        MakeRow(FileMode::Websites, PassKind::Text, command, title, description, progress, done);
    op.textCallback = std::move(callback);
    op.keys = std::move(keys);
    table.Add(std::move(op));
    return *table.Find(command);
}

}  // namespace

// The rows are added in the order of the calls below. Each help, check and prepare is set through
// table.Find right after its row's Text call, which relies on that command having just been added.
void RegisterDirectiveFindOperations(OperationTable& table) {
    Text(
        table, "add-directive-code", "Add Directive Code", "Add Directive Code",
        "Adding directive code...", "Done adding directive code.", AddDirectiveCallback,
        {
            {DirectiveKeys::kKey,
             KeyType::Text,
             "",
             "the block's key, used later to remove or replace it",
             {}},
            {DirectiveKeys::kPosition, KeyType::Text, "tb", PositionHelp(), {}},
            {DirectiveKeys::kRegion,
             KeyType::Text,
             "",
             "the custom region's name (for positions tr and br only)",
             {}},
            IntegerKey(DirectiveKeys::kPriority, "0",
                       "order among blocks at one position: lower priorities sit nearer the anchor",
                       INT_MIN, INT_MAX),
            {DirectiveKeys::kCode, KeyType::PackedLines, "", "the code to insert", {}},
        });
    Operation* add = table.Find("add-directive-code");
    add->help =
        "Inserts CODE between two marker comments carrying KEY at POSITION in every page; "
        "a page without the position's anchor is left unchanged.";
    // A non-empty string from the check refuses the block and is the reason given.
    add->check = CheckAddDirective;

    // Only KEY is asked for: the block is found by its key alone, whatever position and priority
    // it was added with.
    Text(table, "remove-directive-code", "Remove Directive Code", "Remove Directive Code",
         "Removing directive code...", "Done removing directive code.", RemoveDirectiveCallback,
         {
             {DirectiveKeys::kKey, KeyType::Text, "", "the key of the block to remove", {}},
         });
    Operation* remove = table.Find("remove-directive-code");
    remove->help =
        "Removes the first block with KEY, markers included, from every page (run it again "
        "for a second block with the same key).";

    Text(table, "replace-directive-code", "Replace Directive Code", "Replace Directive Code",
         "Replacing directive code...", "Done replacing directive code.", ReplaceDirectiveCallback,
         {
             {DirectiveKeys::kKey, KeyType::Text, "", "the key of the block to change", {}},
             {DirectiveKeys::kCode,
              KeyType::PackedLines,
              "",
              "the new code between its markers",
              {}},
         });
    Operation* replace = table.Find("replace-directive-code");
    replace->help =
        "Replaces the code of the first block with KEY in every page, keeping its markers.";

    // The row's own callback, FindReplaceCallback, reads the request from the block on every call;
    // the bindText set below reads it only once.
    Text(table, "find-replace", "Find & Replace", "Find && Replace", "Finding && Replacing...",
         "Find && Replace Complete.", FindReplaceCallback,
         {
             {FindReplaceKeys::kFind,
              KeyType::PackedLines,
              "",
              "the text or pattern to find (trailing blanks and line breaks are dropped)",
              {}},
             {FindReplaceKeys::kReplace,
              KeyType::PackedLines,
              "",
              "the replacement, inserted as written (trailing blanks and line breaks dropped)",
              {}},
             {FindReplaceKeys::kWildcards,
              KeyType::Flag,
              "0",
              "1: FIND uses wildcards (\"*\" any run, \"?\" one character, [a-z] classes)",
              {}},
             {FindReplaceKeys::kCaseSensitive,
              KeyType::Flag,
              "0",
              "1: letter case must match exactly (plain and wildcard modes)",
              {}},
             {FindReplaceKeys::kRegex,
              KeyType::Flag,
              "0",
              "1: FIND is a regular expression (\".\" matches line breaks, \"(?i)\" ignores case)",
              {}},
             {FindReplaceKeys::kList,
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
    // Expands LIST into FIND and REPLACE lines and throws TavrikError when LIST comes with either
    // of them or the list file cannot be read.
    findReplace->prepare = PrepareFindReplaceBlock;
    // Reads the request once when binding and captures it by value, so each file only applies it;
    // the closure ignores its second, block argument. With REGEX=1, CompiledExpression's
    // thread-local cache also reuses the compiled expression from file to file.
    findReplace->bindText = [](const std::string& block) -> TextCallback {
        return
            [request = ReadFindReplaceRequest(block)](const std::string& text, const std::string&) {
                return FindReplaceText(text, request);
            };
    };
}

}  // namespace tavrik
