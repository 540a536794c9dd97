#include "audio/AudioOperations.h"

#include <string>
#include <vector>

#include "audio/ID3Genres.h"
#include "audio/ID3Operations.h"
#include "audio/OggComments.h"
#include "engine/OperationTable.h"
#include "engine/ParamBlock.h"

namespace tavrik {

namespace {

// Custom fields the command line can name: CUSTOM_NAME0 ... CUSTOM_NAME19 with their values.
constexpr int kCommandLineCustomFields = 20;

bool LineHasKey(std::string_view block, std::string_view key) {
    size_t pos = 0;
    while (pos <= block.size()) {
        size_t end = block.find_first_of("\r\n", pos);
        if (end == std::string_view::npos) end = block.size();
        std::string_view line = block.substr(pos, end - pos);
        if (line.size() > key.size() && line[key.size()] == '=') {
            bool same = true;
            for (size_t i = 0; i < key.size() && same; ++i) {
                char a = line[i], b = key[i];
                if (a >= 'a' && a <= 'z') a = static_cast<char>(a - 'a' + 'A');
                if (b >= 'a' && b <= 'z') b = static_cast<char>(b - 'a' + 'A');
                same = a == b;
            }
            if (same) return true;
        }
        pos = end + 1;
    }
    return false;
}

// Replaces the value of the first line of `key`, or appends the line when there is none.
std::string WithValue(const std::string& block, std::string_view key, std::string_view value) {
    std::string result;
    bool replaced = false;
    size_t pos = 0;
    while (pos < block.size()) {
        size_t end = block.find_first_of("\r\n", pos);
        size_t next = end == std::string::npos ? block.size() : end;
        std::string line = block.substr(pos, next - pos);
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
    if (!replaced) AppendParam(result, key, value);
    return result;
}

// A value given on the command line without its flag sets the field: "ARTIST_VALUE=X" alone
// means "ARTIST=1"; an explicit "ARTIST=0" still wins.
std::string FlagGivenValues(std::string block, const std::vector<std::string_view>& keys) {
    for (std::string_view key : keys) {
        const std::string valueKey = std::string(key) + "_VALUE";
        if (!LineHasKey(block, key) && LineHasKey(block, valueKey)) {
            block = WithValue(block, key, "1");
        }
    }
    return block;
}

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
         {std::pair{"ARTIST", "artist (up to 30 bytes)"},
          std::pair{"ALBUM", "album (up to 30 bytes)"}, std::pair{"YEAR", "year (up to 4 bytes)"},
          std::pair{"GENRE", "genre"}, std::pair{"COMMENT", "comment (up to 30 bytes)"}}) {
        std::string_view k = key;
        auto pair = FieldKeys(k, what, k == "GENRE" ? KeyType::Integer : KeyType::Text, "");
        if (k == "GENRE") pair[1].help = GenreHelp();
        keys.insert(keys.end(), pair.begin(), pair.end());
    }
    table.BindFile("edit-id3-tags", EditID3TagsCallback, std::move(keys));
    Operation* op = table.Find("edit-id3-tags");
    op->help =
        "Sets the chosen fields of the ID3v1 tag at the end of every file to the same value and "
        "keeps the others; a file without a tag gets one titled after the file name. Only the "
        "last 128 bytes of a file are read and written.";
    op->prepare = [](const std::string& block) {
        std::string prepared =
            FlagGivenValues(block, {"ARTIST", "ALBUM", "YEAR", "GENRE", "COMMENT"});
        // A genre may be named instead of numbered.
        const std::string genre = ParamValue(prepared, "GENRE_VALUE");
        const int number = ID3GenreNumber(genre);
        if (number >= 0) prepared = WithValue(prepared, "GENRE_VALUE", std::to_string(number));
        return prepared;
    };
}

void RegisterRemoveID3Tags(OperationTable& table) {
    table.BindFile("remove-id3-tags", RemoveID3TagsCallback, {});
    table.Find("remove-id3-tags")->help =
        "Cuts the ID3v1 tag (the last 128 bytes, when they begin with \"TAG\") off every file; "
        "files without one stay as they are.";
}

void RegisterEditOggComments(OperationTable& table) {
    std::vector<OperationKey> keys;
    std::vector<std::string_view> flagKeys;
    for (const OggStandardField& f : OggStandardFields()) {
        std::string what = std::string(f.field) + " comment";
        auto pair = FieldKeys(f.key, what, KeyType::Text, "");
        keys.insert(keys.end(), pair.begin(), pair.end());
        flagKeys.push_back(f.key);
    }
    keys.push_back({"CUSTOM_COUNT",
                    KeyType::Integer,
                    "",
                    "number of custom fields added to every file after the standard ones; "
                    "when left out, counted from the CUSTOM_NAMEn keys given",
                    {}});
    for (int i = 0; i < kCommandLineCustomFields; ++i) {
        const std::string n = std::to_string(i);
        keys.push_back({"CUSTOM_NAME" + n,
                        KeyType::Text,
                        "",
                        "name of custom field " + n + " (0 to 19 on the command line)",
                        {}});
        keys.push_back({"CUSTOM_VALUE" + n, KeyType::Text, "", "value of custom field " + n, {}});
    }
    table.BindFile("edit-ogg-comments", EditOggCommentsCallback, std::move(keys));
    Operation* op = table.Find("edit-ogg-comments");
    op->help =
        "Rewrites the comments of every Ogg Vorbis file: the seven standard fields (TITLE, "
        "ARTIST, ALBUM, TRACKNUMBER, DATE, GENRE, COMMENT; the chosen ones set, the others kept) "
        "followed by up to 20 custom fields (CUSTOM_NAME0..19, CUSTOM_VALUE0..19); every other "
        "comment is dropped. The audio is copied unchanged; the new file is written to the "
        "file's name plus \".temp\" and replaces the file once complete.";
    op->prepare = [flagKeys](const std::string& block) {
        std::string prepared = FlagGivenValues(block, flagKeys);
        if (!LineHasKey(prepared, "CUSTOM_COUNT")) {
            int count = 0;
            for (int i = 0; i < kCommandLineCustomFields; ++i) {
                const std::string n = std::to_string(i);
                if (LineHasKey(prepared, "CUSTOM_NAME" + n) ||
                    LineHasKey(prepared, "CUSTOM_VALUE" + n)) {
                    count = i + 1;
                }
            }
            AppendParam(prepared, "CUSTOM_COUNT", std::to_string(count));
        }
        return prepared;
    };
}

}  // namespace

void RegisterAudioOperations(OperationTable& table) {
    RegisterEditID3Tags(table);
    RegisterRemoveID3Tags(table);
    RegisterEditOggComments(table);
}

}  // namespace tavrik
