/*
 * Registers the three audio operations: editing ID3v1 tags, removing them, and editing Ogg Vorbis
 * comments. Each row gets its file callback, its preview binder, its keys and, for the two ID3
 * rows, a 128-byte tail snapshot. Each row is added first and then looked up again to set its help
 * and prepare hook. The prepare hooks rewrite the parameter block before it is used. A field named
 * only by its _VALUE key gets its flag, a genre name becomes its number, and the Ogg custom-field
 * count is filled in when it is missing.
 */
#include "audio/AudioOperations.h"

#include <climits>
#include <string>
#include <vector>

#include "audio/ID3Genres.h"
#include "audio/ID3Operations.h"
#include "audio/OggComments.h"
#include "audio/TagPreview.h"
#include "engine/OperationTable.h"
#include "engine/ParamBlock.h"

namespace tavrik {

namespace {

// Custom fields the command line can name: CUSTOM_NAME0 ... CUSTOM_NAME19 with their values.
constexpr int kCommandLineCustomFields = 20;

// Called both on one line, from WithValue, and on a whole block; the answer comes from HasParam
// alone.
bool LineHasKey(std::string_view block, std::string_view key) {
    return HasParam(block, key);
}

// Replaces the value of the first line of `key`, or appends the line when there is none.
std::string WithValue(const std::string& block, std::string_view key, std::string_view value) {
    std::string result;
    bool replaced = false;
    size_t pos = 0;
    while (pos < block.size()) {
        // A line ends at the first CR or LF; the last line may have no ending at all.
        size_t end = block.find_first_of("\r\n", pos);
        size_t next = end == std::string::npos ? block.size() : end;
        std::string line = block.substr(pos, next - pos);
        // Only the first matching line is replaced; later lines with the same key are copied
        // unchanged.
        if (!replaced && LineHasKey(line, key)) {
            line = std::string(key) + "=" + std::string(value);
            replaced = true;
        }
        result += line;
        // Keep the line ending as it was.
        while (next < block.size() && (block[next] == '\r' || block[next] == '\n')) {
            result += block[next];
            if (block[next++] == '\n') break;
        }
        pos = next;
    }
    // Also covers an empty block, where the loop never runs.
    if (!replaced) AppendParam(result, key, value);
    return result;
}

// A value given on the command line without its flag sets the field: "ARTIST_VALUE=X" alone
// means "ARTIST=1"; an explicit "ARTIST=0" still wins.
std::string FlagGivenValues(std::string block, const std::vector<std::string_view>& keys) {
    // For example, a block holding only "ARTIST_VALUE=X" gains "ARTIST=1". A block that already
    // has "ARTIST=0" is left alone, because its flag line exists.
    for (std::string_view key : keys) {
        const std::string valueKey = std::string(key) + "_VALUE";
        if (!LineHasKey(block, key) && LineHasKey(block, valueKey)) {
            block = WithValue(block, key, "1");
        }
    }
    return block;
}

// The dry run of an operation that reads its block per file, as its callback does.
std::function<PreviewCallback(const std::string&)> BindBlock(
    FilePreview (*preview)(const std::string& path, const std::string& block)) {
    // The outer function takes the block once per run; the callback it returns holds its own copy
    // of the block and hands it with each path to the preview function.
    return [preview](const std::string& block) -> PreviewCallback {
        return [preview, block](const std::string& path) { return preview(path, block); };
    };
}

// Always returns exactly two keys, the flag first and then the value key, so callers can reach the
// value key as element 1.
std::vector<OperationKey> FieldKeys(std::string_view key, std::string_view what, KeyType valueType,
                                    std::string valueDefault) {
    return {
        {std::string(key),
         KeyType::Flag,
         "",
         "1 = set the " + std::string(what) + " in every file (given by " + std::string(key) +
             "_VALUE alone when left out), 0 = keep it",
         {}},
        {std::string(key) + "_VALUE",
         valueType,
         std::move(valueDefault),
         "the " + std::string(what) + " to set",
         {}},
    };
}

// Lists every table entry as "number name", joined by ", ", in table order.
std::string GenreHelp() {
    std::string help =
        "the genre to set: its number or its name (0-83, 85-115); numbers not in the list are "
        "written as their low byte. Names: ";
    bool first = true;
    for (const auto& g : ID3Genres()) {
        if (!first) help += ", ";
        help += std::to_string(g.number) + " " + std::string(g.name);
        first = false;
    }
    return help;
}

void RegisterEditID3Tags(OperationTable& table) {
    std::vector<OperationKey> keys;
    for (auto [key, what] :
         {std::pair{ID3TagKeys::kArtist, "artist (up to 30 bytes)"},
          std::pair{ID3TagKeys::kAlbum, "album (up to 30 bytes)"},
          std::pair{ID3TagKeys::kYear, "year (up to 4 bytes)"}, std::pair{ID3TagKeys::kGenre, "genre"},
          std::pair{ID3TagKeys::kComment, "comment (up to 30 bytes)"}}) {
        // The key is a const char*, so it is compared as a string_view to compare text rather than
        // pointers.
        const bool genre = std::string_view(key) == ID3TagKeys::kGenre;
        auto pair = FieldKeys(key, what, genre ? KeyType::Integer : KeyType::Text, "");
        if (genre) {
            // Numbers outside the list are written as their low byte.
            pair[1].help = GenreHelp();
            // Any int passes the key check; SetGenre keeps only the low byte, so 300 is written as
            // 44.
            pair[1].minimum = INT_MIN;
            pair[1].maximum = INT_MAX;
        }
        keys.insert(keys.end(), pair.begin(), pair.end());
    }
    Operation row = MakeRow(FileMode::Audio, PassKind::File, "edit-id3-tags", "Edit ID3 Tags",
                            "Change ID3 Tags", "Changing ID3 tags...", "Done changing ID3 tags.");
    row.fileCallback = EditID3TagsCallback;
    row.bindPreview = BindBlock(PreviewEditID3Tags);
    row.keys = std::move(keys);
    // The tag is the last 128 bytes, edited in place (or added at the end).
    row.snapshot = SnapshotKind::Tail;
    row.snapshotTail = 128;
    table.Add(std::move(row));
    // The row was moved into the table, so its help and prepare are set through the pointer Find
    // returns for the added row.
    Operation* op = table.Find("edit-id3-tags");
    op->help =
        "Sets the chosen fields of the ID3v1 tag at the end of every file to the same value and "
        "keeps the others; a file without a tag gets one titled after the file name. Only the "
        "last 128 bytes of a file are read and written.";
    op->prepare = [](const std::string& block) {
        std::string prepared =
            FlagGivenValues(block, {ID3TagKeys::kArtist, ID3TagKeys::kAlbum, ID3TagKeys::kYear,
                                    ID3TagKeys::kGenre, ID3TagKeys::kComment});
        // A genre may be named instead of numbered.
        const std::string genre = ParamValue(prepared, ID3TagKeys::kGenreValue);
        // Returns -1 for text that names no genre, such as "17", so a number passes through
        // unchanged; "rock" becomes 17.
        const int number = ID3GenreNumber(genre);
        // Replaces the first GENRE_VALUE line in place, so the rest of the block keeps its order.
        if (number >= 0) prepared = WithValue(prepared, ID3TagKeys::kGenreValue, std::to_string(number));
        return prepared;
    };
}

void RegisterRemoveID3Tags(OperationTable& table) {
    Operation row = MakeRow(FileMode::Audio, PassKind::File, "remove-id3-tags", "Remove ID3 Tags",
                            "Remove ID3 Tags", "Removing ID3 tags...", "Done removing ID3 tags.");
    // No keys: the pass needs only the path.
    row.question = "Remove all ID3 Tags?";
    row.fileCallback = RemoveID3TagsCallback;
    row.bindPreview = BindBlock(PreviewRemoveID3Tags);
    // Cutting the tag off changes only the length.
    row.snapshot = SnapshotKind::Tail;
    row.snapshotTail = 128;
    table.Add(std::move(row));
    table.Find("remove-id3-tags")->help =
        "Cuts the ID3v1 tag (the last 128 bytes, when they begin with \"TAG\") off every file; "
        "files without one stay as they are.";
}

// The standard fields come from OggStandardFields in their order; their flag keys are gathered so
// the prepare hook can apply FlagGivenValues to them.
void RegisterEditOggComments(OperationTable& table) {
    std::vector<OperationKey> keys;
    std::vector<std::string_view> flagKeys;
    for (const OggStandardField& f : OggStandardFields()) {
        std::string what = std::string(f.field) + " comment";
        auto pair = FieldKeys(f.key, what, KeyType::Text, "");
        keys.insert(keys.end(), pair.begin(), pair.end());
        flagKeys.push_back(f.key);
    }
    keys.push_back(IntegerKey(OggCommentKeys::kCustomCount, "",
                              "number of custom fields added to every file after the standard "
                              "ones; when left out, counted from the CUSTOM_NAMEn keys given",
                              0, INT_MAX));
    // Adds twenty name/value pairs, numbered 0 to 19, so the command line can give up to that many
    // custom fields.
    for (int i = 0; i < kCommandLineCustomFields; ++i) {
        const std::string n = std::to_string(i);
        keys.push_back({OggCommentKeys::kCustomName + n,
                        KeyType::Text,
                        "",
                        "name of custom field " + n + " (0 to 19 on the command line)",
                        {}});
        keys.push_back({OggCommentKeys::kCustomValue + n, KeyType::Text, "", "value of custom field " + n, {}});
    }
    Operation row =
        MakeRow(FileMode::Audio, PassKind::File, "edit-ogg-comments", "Edit Ogg Vorbis Comments",
                "Edit Ogg Vorbis Comments", "Changing Ogg Vorbis comments...",
                "Done changing Ogg Vorbis comments.");
    row.fileCallback = EditOggCommentsCallback;
    row.bindPreview = BindBlock(PreviewEditOggComments);
    row.keys = std::move(keys);
    table.Add(std::move(row));
    Operation* op = table.Find("edit-ogg-comments");
    op->help =
        "Rewrites the comments of every Ogg Vorbis file: the seven standard fields (TITLE, "
        "ARTIST, ALBUM, TRACKNUMBER, DATE, GENRE, COMMENT; the chosen ones set, the others kept) "
        "followed by up to 20 custom fields (CUSTOM_NAME0..19, CUSTOM_VALUE0..19); every other "
        "comment is dropped. The audio is copied unchanged; the new file is written to the "
        "file's name plus \".temp\" and replaces the file once complete.";
    // flagKeys is captured by value, so the hook keeps the list after registration returns.
    op->prepare = [flagKeys](const std::string& block) {
        std::string prepared = FlagGivenValues(block, flagKeys);
        // An explicit count, even 0, is kept as given.
        if (!LineHasKey(prepared, OggCommentKeys::kCustomCount)) {
            int count = 0;
            for (int i = 0; i < kCommandLineCustomFields; ++i) {
                const std::string n = std::to_string(i);
                if (LineHasKey(prepared, OggCommentKeys::kCustomName + n) ||
                    LineHasKey(prepared, OggCommentKeys::kCustomValue + n)) {
                    // The count is the highest index given plus one. Only CUSTOM_VALUE3 gives a
                    // count of 4, leaving fields 0 to 2 without keys.
                    count = i + 1;
                }
            }
            AppendParam(prepared, OggCommentKeys::kCustomCount, std::to_string(count));
        }
        return prepared;
    };
}

}  // namespace

// The call order sets the order of the rows these calls add.
void RegisterAudioOperations(OperationTable& table) {
    RegisterEditID3Tags(table);
    RegisterRemoveID3Tags(table);
    RegisterEditOggComments(table);
}

}  // namespace tavrik
