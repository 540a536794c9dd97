#include "engine/OperationTable.h"

#include "base/Errors.h"
#include "engine/ParamBlock.h"
#include "platform/FileMask.h"

namespace tavrik {

namespace {

Operation MakeRow(FileMode mode, PassKind pass, std::string command, std::string title,
                  std::string description, std::string progress, std::string done) {
    Operation op;
    op.mode = mode;
    op.pass = pass;
    op.command = std::move(command);
    op.title = std::move(title);
    op.description = std::move(description);
    op.progress = std::move(progress);
    op.done = std::move(done);
    return op;
}

// The extension pass is refused before it starts for an empty extension or an invalid mask.
std::string ExtensionPassCheck(const std::string& block) {
    std::string ext = ParamValue(block, "EXTENSION");
    if (ext.empty() || ext == ".") return "The new extension is empty; nothing was renamed.";
    try {
        FileMask mask(ParamValue(block, "MASK"));
    } catch (const TavrikError& e) {
        return e.what();
    }
    return {};
}

}  // namespace

bool Operation::Available() const {
    switch (pass) {
        case PassKind::Text:
            return static_cast<bool>(textCallback);
        case PassKind::File:
            return static_cast<bool>(fileCallback);
        default:
            return true;  // the renaming passes are built into the queue
    }
}

const OperationKey* Operation::FindKey(std::string_view name) const {
    for (const auto& k : keys) {
        if (k.name == name) return &k;
    }
    return nullptr;
}

std::string_view FileModeName(FileMode mode) {
    switch (mode) {
        case FileMode::Images:
            return "Images";
        case FileMode::Audio:
            return "Audio";
        case FileMode::Websites:
            return "Websites";
        case FileMode::Generic:
            return "Generic";
    }
    return "";
}

OperationTable OperationTable::WithAllRows() {
    using M = FileMode;
    using P = PassKind;
    OperationTable t;
    auto& r = t.rows_;
    // Websites
    r.push_back(MakeRow(M::Websites, P::Text, "remove-tag", "Remove Tag", "Remove Tag",
                        "Removing tag...", "Done removing tag."));
    r.push_back(MakeRow(M::Websites, P::Text, "strip-all-tags", "Strip All Tags", "Strip All Tags",
                        "Stripping all tags...", "Done stripping all tags."));
    r.back().question = "Strip all tags?";
    r.push_back(MakeRow(M::Websites, P::Text, "body-tag", "Body Tag", "Body Tag", "", ""));
    r.push_back(MakeRow(M::Websites, P::Text, "meta-tags", "Meta Tags", "Meta Tags",
                        "Adding/changing meta tags...", "Done adding/changing meta tags."));
    r.push_back(MakeRow(M::Websites, P::Text, "add-stylesheet-link", "Add Stylesheet Link",
                        "Add Stylesheet Link", "Adding stylesheet link...",
                        "Done adding stylesheet link."));
    r.push_back(MakeRow(M::Websites, P::Text, "doctype", "DOCTYPE statement", "Add/Change DOCTYPE",
                        "Adding/changing DOCTYPE...", "Done adding/changing DOCTYPE."));
    r.push_back(MakeRow(M::Websites, P::Text, "lowercase-tags", "Lowercase tags",
                        "Make tags lowercase", "Making tags lowercase...",
                        "Done making tags lowercase."));
    r.back().fixedLines = "CASE=LOWER\r\n";
    r.back().question = "Change tag case?";
    r.push_back(MakeRow(M::Websites, P::Text, "uppercase-tags", "Uppercase tags",
                        "Make tags uppercase", "Making tags uppercase...",
                        "Done making tags uppercase."));
    r.back().fixedLines = "CASE=UPPER\r\n";
    r.back().question = "Change tag case?";
    r.push_back(MakeRow(M::Websites, P::Text, "remove-comments", "Remove Comments",
                        "Remove Comments", "Removing comments...", "Done removing comments."));
    r.push_back(MakeRow(M::Websites, P::Text, "remove-scripts", "Remove Scripts", "Remove Scripts",
                        "Removing scripts...", "Done removing scripts."));
    r.back().question = "Remove all scripts?";
    r.push_back(MakeRow(M::Websites, P::Text, "remove-events", "Remove Events", "Remove Events",
                        "Removing events...", "Done removing events."));
    r.back().question = "Remove all events?";
    r.push_back(MakeRow(M::Websites, P::Text, "add-directive-code", "Add Directive Code",
                        "Add Directive Code", "Adding directive code...",
                        "Done adding directive code."));
    r.push_back(MakeRow(M::Websites, P::Text, "remove-directive-code", "Remove Directive Code",
                        "Remove Directive Code", "Removing directive code...",
                        "Done removing directive code."));
    r.push_back(MakeRow(M::Websites, P::Text, "replace-directive-code", "Replace Directive Code",
                        "Replace Directive Code", "Replacing directive code...",
                        "Done replacing directive code."));
    r.push_back(MakeRow(M::Websites, P::Text, "find-replace", "Find & Replace", "Find && Replace",
                        "Finding && Replacing...", "Find && Replace Complete."));
    r.push_back(MakeRow(M::Websites, P::Text, "conditional-replace", "Conditional Replace",
                        "Conditional Replace", "Doing conditional replace...",
                        "Done conditional replace."));
    r.push_back(MakeRow(M::Websites, P::Text, "add-image-sizes", "Add Image Sizes",
                        "Add Image Sizes", "Adding image sizes...", "Done adding image sizes."));
    r.push_back(MakeRow(M::Websites, P::Text, "ascii-to-html", "Convert ASCII to HTML",
                        "Convert ASCII to HTML", "Converting ASCII to HTML...",
                        "Done converting ASCII to HTML."));
    r.back().extensionFirst = true;
    r.push_back(MakeRow(M::Websites, P::Text, "html-to-ascii", "Convert HTML to ASCII",
                        "Convert HTML to ASCII", "Converting HTML to ASCII...",
                        "Done converting HTML to ASCII."));
    r.back().extensionFirst = true;
    r.push_back(MakeRow(M::Websites, P::Text, "decrease-reference-level",
                        "Decrease Reference Level", "Decrease Reference Level",
                        "Decreasing reference level...", "Done decreasing reference level"));
    // Images
    struct ImageAction {
        const char *command, *title, *key, *progress, *done;
    };
    const ImageAction actions[] = {
        {"flip-vertical", "Flip Vertical", "FLIP_VERTICAL", "Flipping Vertically...",
         "Done Flipping Vertically."},
        {"flip-horizontal", "Flip Horizontal", "FLIP_HORIZONTAL", "Flipping Horizontally...",
         "Done Flipping Horizontally."},
        {"rotate-90-cw", "Rotate 90 CW", "ROTATE90CW", "Rotating 90 CW...", "Done Rotating 90 CW."},
        {"rotate-90-ccw", "Rotate 90 CCW", "ROTATE90CCW", "Rotating 90 CCW...",
         "Done Rotating 90 CCW."},
        {"rotate-180", "Rotate 180", "ROTATE180", "Rotating 180...", "Done Rotating 180."},
    };
    for (const auto& a : actions) {
        r.push_back(MakeRow(M::Images, P::File, a.command, a.title, a.title, a.progress, a.done));
        r.back().fixedLines = std::string("OPERATION=") + a.key + "\r\n";
    }
    r.push_back(MakeRow(M::Images, P::File, "resize", "Resize", "Resize Image",
                        "Resizing images...", "Done resizing images."));
    r.push_back(MakeRow(M::Images, P::File, "invert", "Invert", "Invert", "Inverting...",
                        "Done Inverting."));
    r.back().fixedLines = "OPERATION=INVERT\r\n";
    r.push_back(MakeRow(M::Images, P::File, "convert-image-format", "Convert Image Format", "",
                        "Converting Images...", "Done Converting Images."));
    r.push_back(MakeRow(M::Images, P::File, "soft-shadow", "Soft Shadow", "Soft Shadow",
                        "Adding Soft Shadow...", "Done Adding Soft Shadow."));
    r.push_back(MakeRow(M::Images, P::File, "clip", "Clip", "Clip Image", "Clipping images...",
                        "Done clipping images."));
    // Audio
    r.push_back(MakeRow(M::Audio, P::Swop, "swop-filename-components", "Swop filename components",
                        "", "Swopping filename components...",
                        "Done swopping filename components."));
    r.back().help =
        "Swaps the two halves of every file name around the separator: "
        "\"Band - Song.mp3\" becomes \"Song - Band.mp3\".";
    r.back().keys = {
        {"SEPARATOR", KeyType::Text, "-", "the separator character (its first character counts)",
         {}},
        {"IGNORE_MORE_THAN_ONE", KeyType::Flag, "1",
         "1: leave names with more than one separator alone", {}},
    };
    r.back().check = [](const std::string& block) -> std::string {
        if (ParamValue(block, "SEPARATOR").empty()) {
            return "The separator character is empty; nothing was renamed.";
        }
        return {};
    };
    r.push_back(MakeRow(M::Audio, P::File, "edit-id3-tags", "Edit ID3 Tags", "Change ID3 Tags",
                        "Changing ID3 tags...", "Done changing ID3 tags."));
    r.push_back(MakeRow(M::Audio, P::File, "remove-id3-tags", "Remove ID3 Tags", "Remove ID3 Tags",
                        "Removing ID3 tags...", "Done removing ID3 tags."));
    r.back().question = "Remove all ID3 Tags?";
    r.push_back(MakeRow(M::Audio, P::File, "edit-ogg-comments", "Edit Ogg Vorbis Comments",
                        "Edit Ogg Vorbis Comments", "Changing Ogg Vorbis comments...",
                        "Done changing Ogg Vorbis comments."));
    // Generic
    r.push_back(MakeRow(M::Generic, P::Extension, "change-file-extensions",
                        "Change File Extensions", "", "Changing file extensions...",
                        "Done changing file extensions."));
    r.back().help =
        "Gives every file whose full path matches MASK the new extension "
        "(\"archive.tar.gz\" with EXTENSION=zip becomes \"archive.tar.zip\").";
    r.back().keys = {
        {"MASK", KeyType::Text, "*.*",
         "files to rename: \"*\" any run, \"?\" one character, letter case ignored", {}},
        {"EXTENSION", KeyType::Text, "", "the new extension, with or without its period", {}},
    };
    r.back().check = ExtensionPassCheck;
    r.push_back(MakeRow(M::Generic, P::Case, "lowercase-filenames", "Lowercase file names", "",
                        "Making filenames lowercase...", "Done making filenames lowercase."));
    r.back().fixedLines = "CASE=LOWER\r\n";
    r.back().question = "Change filename case?";
    r.back().help = "Renames every file to its name in lower case (the folder is kept).";
    r.push_back(MakeRow(M::Generic, P::Case, "uppercase-filenames", "Uppercase file names", "",
                        "Making filenames uppercase...", "Done making filenames uppercase."));
    r.back().fixedLines = "CASE=UPPER\r\n";
    r.back().question = "Change filename case?";
    r.back().help = "Renames every file to its name in upper case (the folder is kept).";
    return t;
}

Operation& OperationTable::Row(std::string_view command) {
    Operation* op = Find(command);
    if (!op) Fail("There is no operation named '%s'.", {command});
    return *op;
}

Operation* OperationTable::Find(std::string_view command) {
    for (auto& op : rows_) {
        if (op.command == command) return &op;
    }
    return nullptr;
}

const Operation* OperationTable::Find(std::string_view command) const {
    return const_cast<OperationTable*>(this)->Find(command);
}

std::vector<const Operation*> OperationTable::RowsOfMode(FileMode mode) const {
    std::vector<const Operation*> out;
    for (const auto& op : rows_) {
        if (op.mode == mode) out.push_back(&op);
    }
    return out;
}

void OperationTable::BindText(std::string_view command, TextCallback callback,
                              std::vector<OperationKey> keys) {
    Operation& op = Row(command);
    op.textCallback = std::move(callback);
    op.keys = std::move(keys);
}

void OperationTable::BindFile(std::string_view command, FileCallback callback,
                              std::vector<OperationKey> keys) {
    Operation& op = Row(command);
    op.fileCallback = std::move(callback);
    op.keys = std::move(keys);
}

std::string BuildBlock(const Operation& op, const std::string& userLines) {
    std::string block = op.fixedLines;
    auto given = [&](std::string_view key) {
        // A key counts as given when the caller wrote a line for it, even with an empty value.
        std::string probe = std::string(key) + "=";
        size_t pos = 0;
        while ((pos = userLines.find(probe, pos)) != std::string::npos) {
            if (pos == 0 || userLines[pos - 1] == '\n' || userLines[pos - 1] == '\r') return true;
            ++pos;
        }
        return false;
    };
    if (!given("_DESCRIPTION") && !op.description.empty()) {
        AppendParam(block, "_DESCRIPTION", op.description);
    }
    if (!given("_PROGRESS") && !op.progress.empty()) AppendParam(block, "_PROGRESS", op.progress);
    if (!given("_DONE") && !op.done.empty()) AppendParam(block, "_DONE", op.done);
    block += userLines;
    if (!userLines.empty() && userLines.back() != '\n') block += kCrLf;
    for (const auto& key : op.keys) {
        if (!key.defaultValue.empty() && !given(key.name)) {
            AppendParam(block, key.name, key.defaultValue);
        }
    }
    return block;
}

void RunOperation(const Operation& op, TQueue& queue, const std::string& block) {
    if (!op.Available()) {
        Fail("The operation '%s' is not available yet.", {op.command});
    }
    if (op.check) {
        std::string reason = op.check(block);
        if (!reason.empty()) throw TavrikError(reason);
    }
    if (op.beginRun) op.beginRun(block, queue.Files());
    switch (op.pass) {
        case PassKind::Text:
            if (op.extensionFirst) queue.ChangeExtensionPass("*.*", ParamValue(block, "EXTENSION"));
            queue.TextPass(op.textCallback, block);
            break;
        case PassKind::File:
            queue.FilePass(op.fileCallback, block);
            break;
        case PassKind::Swop:
            queue.SwopComponentsPass(block);
            break;
        case PassKind::Extension: {
            std::string mask = ParamValue(block, "MASK");
            queue.ChangeExtensionPass(mask.empty() ? "*.*" : mask, ParamValue(block, "EXTENSION"));
            break;
        }
        case PassKind::Case:
            queue.FileNameCasePass(ParamValue(block, "CASE") != "UPPER");
            break;
    }
}

}  // namespace tavrik
