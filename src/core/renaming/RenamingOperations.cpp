/*
 * Builds the operation-table rows for the renaming passes and adds them to a table: one
 * filename-swop row for Audio mode, then an extension row and two case rows for Generic mode. Each
 * row starts from MakeRow with its command, titles and progress texts, then gets a names snapshot
 * and help text. The swop and extension rows also get editable keys with defaults and a check run
 * on the parameter block; the case rows get fixed parameter lines instead. A check returns an
 * empty string to let the pass go ahead, or the message that refuses it.
 */
#include "renaming/RenamingOperations.h"

#include "base/Errors.h"
#include "engine/OperationTable.h"
#include "engine/ParamBlock.h"
#include "platform/FileMask.h"

namespace tavrik {

namespace {

// The extension pass is refused before it starts for an empty extension or an invalid mask.
std::string ExtensionPassCheck(const std::string& block) {
    // ParamValue reads one key from the block; a lone period counts as empty too, since with or
    // without its period it leaves no extension to give.
    std::string ext = ParamValue(block, ChangeExtensionKeys::kExtension);
    if (ext.empty() || ext == ".") return "The new extension is empty; nothing was renamed.";
    try {
        // The mask is built only for its constructor's throw: a malformed mask comes back as the
        // refusal message, so the pass never starts with it.
        FileMask mask(ParamValue(block, ChangeExtensionKeys::kMask));
    } catch (const TavrikError& e) {
        return e.what();
    }
    return {};
}

// Shared setup of the lowercase and uppercase rows: the title serves as both titles, and no keys
// are set.
Operation CaseRow(const char* command, const char* title, const char* progress, const char* done,
                  const char* fixedLines, const char* help) {
    // Undoable under its title: the undo store keeps the old names.
    Operation op =
        MakeRow(FileMode::Generic, PassKind::Case, command, title, title, progress, done);
    op.snapshot = SnapshotKind::Names;
    // The case reaches the pass as a fixed "CASE=..." line in CR LF form, not as a key the user
    // edits.
    op.fixedLines = fixedLines;
    op.question = "Change filename case?";
    op.help = help;
    return op;
}

}  // namespace

void RegisterSwopOperation(OperationTable& table) {
    // The Audio-mode row: the swop is offered only where the mode is Audio.
    Operation op = MakeRow(FileMode::Audio, PassKind::Swop, "swop-filename-components",
                           "Swop filename components", "Swop filename components",
                           "Swopping filename components...", "Done swopping filename components.");
    op.snapshot = SnapshotKind::Names;
    op.help =
        "Swaps the two halves of every file name around the separator: "
        "\"Band - Song.mp3\" becomes \"Song - Band.mp3\".";
    // Each key gives its name, type, default and description; the defaults "-" and "1" make an
    // unedited block pass the check below.
    op.keys = {
        {SwopKeys::kSeparator,
         KeyType::Text,
         "-",
         "the separator character (its first character counts)",
         {}},
        {SwopKeys::kIgnoreMoreThanOne,
         KeyType::Flag,
         "1",
         "1: leave names with more than one separator alone",
         {}},
    };
    // Refuses only an empty separator; the flag is not checked here.
    op.check = [](const std::string& block) -> std::string {
        if (ParamValue(block, SwopKeys::kSeparator).empty()) {
            return "The separator character is empty; nothing was renamed.";
        }
        return {};
    };
    table.Add(std::move(op));
}

void RegisterRenamingOperations(OperationTable& table) {
    Operation ext = MakeRow(FileMode::Generic, PassKind::Extension, "change-file-extensions",
                            "Change File Extensions", "Change File Extensions",
                            "Changing file extensions...", "Done changing file extensions.");
    ext.snapshot = SnapshotKind::Names;
    ext.help =
        "Gives every file whose full path matches MASK the new extension "
        "(\"archive.tar.gz\" with EXTENSION=zip becomes \"archive.tar.zip\").";
    // The extension defaults to empty, so an unedited block is refused by ExtensionPassCheck until
    // EXTENSION is given, while MASK "*.*" lets it match without editing.
    ext.keys = {
        {ChangeExtensionKeys::kMask,
         KeyType::Text,
         "*.*",
         "files to rename: \"*\" any run, \"?\" one character, letter case ignored",
         {}},
        {ChangeExtensionKeys::kExtension,
         KeyType::Text,
         "",
         "the new extension, with or without its period",
         {}},
    };
    ext.check = ExtensionPassCheck;
    table.Add(std::move(ext));

    // The rows enter the table in the order of these Add calls: extension, lowercase, uppercase.
    table.Add(CaseRow("lowercase-filenames", "Lowercase file names",
                      "Making filenames lowercase...", "Done making filenames lowercase.",
                      "CASE=LOWER\r\n",
                      "Renames every file to its name in lower case (the folder is kept)."));
    table.Add(CaseRow("uppercase-filenames", "Uppercase file names",
                      "Making filenames uppercase...", "Done making filenames uppercase.",
                      "CASE=UPPER\r\n",
                      "Renames every file to its name in upper case (the folder is kept)."));
}

}  // namespace tavrik
