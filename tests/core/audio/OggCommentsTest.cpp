/*
 * Tests the comment parser and the comment-editing callback. ParseComments gets a hand-built
 * vorbis_comment, so exact lengths and zero bytes reach it unchanged. EditOggCommentsCallback runs
 * on tone files in a temporary folder with a CRLF block of key=value lines, and the result is
 * decoded back through the fixtures. The cases expect the seven standard fields first in a fixed
 * order, a field replaced only when its flag is exactly "1", and then CUSTOM_COUNT custom pairs.
 * The failure tests require the file unchanged, exact error texts and no leftover temporary beside
 * it.
 */
#include "audio/OggComments.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>

#include "OggFixtures.h"
#include "TestFiles.h"
#include "base/Errors.h"

// Fixture options are written as designated initialisers naming only what a case changes.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace tavrik {
namespace {

using test::Decode;
using test::EncodeTone;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;

// Whether the folder holds only the given names (no temporary left beside them).
::testing::AssertionResult OnlyNames(const std::string& folder, std::vector<std::string> names) {
    // If the folder cannot be opened the list stays empty, and the check then fails unless no
    // names were expected.
    std::vector<std::string> found;
    if (DIR* d = ::opendir(folder.c_str())) {
        while (dirent* e = ::readdir(d)) {
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") {
                found.push_back(e->d_name);
            }
        }
        ::closedir(d);
    }
    // readdir gives no fixed order, so both lists are sorted; comparing the sorted vectors still
    // catches extra, missing and duplicate names.
    std::sort(found.begin(), found.end());
    std::sort(names.begin(), names.end());
    if (found == names) return ::testing::AssertionSuccess();
    // The failure lists what the folder really holds, so a stray temporary shows up by name.
    auto failure = ::testing::AssertionFailure() << folder << " holds:";
    for (const std::string& n : found) failure << " " << n;
    return failure;
}

// Each line ends in CRLF, for example {"A=1", "B=2"} becomes "A=1\r\nB=2\r\n".
std::string Block(std::initializer_list<std::string> lines) {
    std::string b;
    for (const auto& l : lines) b += l + "\r\n";
    return b;
}

// The seven standard comments, all empty unless given.
std::vector<std::string> Standard(std::initializer_list<std::pair<int, std::string>> set = {}) {
    // Index order is the writing order the edit is expected to produce, from 0 for TITLE to 6 for
    // COMMENT. For example, Standard({{3, "7"}}) gives TRACKNUMBER=7 and six empty entries.
    std::vector<std::string> c = {
        "TITLE=", "ARTIST=", "ALBUM=", "TRACKNUMBER=", "DATE=", "GENRE=", "COMMENT="};
    // Indexes are not range-checked, so callers must stay within 0 to 6.
    for (const auto& [i, value] : set) c[i] += value;
    return c;
}

// Custom comments go after the standard seven, which is where the edit writes them.
std::vector<std::string> Plus(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// ---- parsing ----

struct ParseCase {
    const char* name;
    std::string comment;
    CommentConversion mode;
    // Empty whenever the text before the first '=' is not a valid name; the whole comment then
    // becomes the value.
    std::string parsedName;
    std::string value;
    // The comment as the chosen conversion renders it; with an empty name it is only the value, so
    // "=value" gives text "value".
    std::string text;
    bool nonAscii = false;
};

class ParseCommentsTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseCommentsTest, SplitsNameAndValue) {
    const ParseCase& c = GetParam();
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_comment_add_tag(&vc, "FIRST", "1");  // parsing keeps the order of the stream
    // The comment goes in with its exact length, zero bytes included.
    vc.user_comments = static_cast<char**>(realloc(vc.user_comments, 3 * sizeof(char*)));
    vc.comment_lengths = static_cast<int*>(realloc(vc.comment_lengths, 3 * sizeof(int)));
    vc.user_comments[1] = static_cast<char*>(malloc(c.comment.size() + 1));
    std::memcpy(vc.user_comments[1], c.comment.data(), c.comment.size());
    vc.user_comments[1][c.comment.size()] = 0;
    vc.comment_lengths[1] = static_cast<int>(c.comment.size());
    vc.user_comments[2] = nullptr;
    // The count has to include the hand-placed entry; otherwise the parser would see only FIRST.
    vc.comments = 2;
    bool nonAscii = false;
    const TStrComments parsed = ParseComments(vc, c.mode, &nonAscii);
    // The clear comes before any ASSERT so that an early return from a failed check cannot leak
    // the buffers.
    vorbis_comment_clear(&vc);
    ASSERT_EQ(parsed.size(), 2u);
    EXPECT_EQ(parsed[0].Name, "FIRST");
    EXPECT_EQ(parsed[1].Name, c.parsedName);
    EXPECT_EQ(parsed[1].Value, c.value);
    EXPECT_EQ(parsed[1].Text, c.text);
    EXPECT_EQ(nonAscii, c.nonAscii);
}

using M = CommentConversion;

// The lambda makes each case's name the gtest parameter name, so names must be unique identifiers.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseCommentsTest,
    ::testing::Values(
        ParseCase{"NameAndValue", "ARTIST=Someone", M::Native, "ARTIST", "Someone",
                  "ARTIST=Someone"},
        ParseCase{"NameKeepsItsCase", "artist=x", M::Native, "artist", "x", "artist=x"},
        ParseCase{"OnlyTheFirstEqualsSplits", "EQ=a=b", M::Native, "EQ", "a=b", "EQ=a=b"},
        ParseCase{"NoEqualsIsAllValue", "just text", M::Native, "", "just text", "just text"},
        ParseCase{"EqualsFirstGivesAnEmptyName", "=value", M::Native, "", "value", "value"},
        ParseCase{"TildeInNameIsInvalid", "NA~ME=x", M::Native, "", "NA~ME=x", "NA~ME=x"},
        ParseCase{"ControlByteInNameIsInvalid",
                  "NA\x1f"
                  "ME=x",
                  M::Native, "", "NA\x1fME=x", "NA\x1fME=x"},
        ParseCase{"SpaceAndBraceAreValid", "A B}=x", M::Native, "A B}", "x", "A B}=x"},
        ParseCase{"Utf8ValueIsKeptAsItIs", "TITLE=Gr\xc3\xbc\xc3\x9f \xe2\x99\xab", M::Native,
                  "TITLE", "Gr\xc3\xbc\xc3\x9f \xe2\x99\xab",
                  "TITLE=Gr\xc3\xbc\xc3\x9f \xe2\x99\xab"},
        ParseCase{"ZeroByteInValueStays", std::string("A=x\0y", 5), M::Native, "A",
                  std::string("x\0y", 3), std::string("A=x\0y", 5)},
        ParseCase{"AsciiOnlyMarksHighBytes", "T=a\xc3\xa9", M::AsciiOnly, "T", "a??", "T=a??",
                  true},
        ParseCase{"AsciiOnlyLeavesPlainText", "T=abc", M::AsciiOnly, "T", "abc", "T=abc"},
        ParseCase{"Utf16WithSurrogatePair", "T=\xc3\xa9\xf0\x9f\x8e\xb5", M::Utf16, "T",
                  std::string("\xe9\x00\x3c\xd8\xb5\xdf\x00\x00", 8),
                  "T=" + std::string("\xe9\x00\x3c\xd8\xb5\xdf\x00\x00", 8)},
        ParseCase{"Utf16ReplacesBrokenSequences", "T=\xc3", M::Utf16, "T",
                  std::string("\xfd\xff\x00\x00", 4), "T=" + std::string("\xfd\xff\x00\x00", 4)}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Edit Ogg Vorbis Comments ----

struct EditCase {
    const char* name;
    std::vector<std::string> before;
    std::string block;
    std::vector<std::string> after;
};

class EditOggCommentsTest : public ::testing::TestWithParam<EditCase> {};

// Each case starts from a one-second tone carrying the case's comments. It expects exactly one
// link whose comment list equals after, and samples that decode the same as before.
TEST_P(EditOggCommentsTest, WritesStandardThenCustomComments) {
    const EditCase& c = GetParam();
    TempDir dir;
    const std::string path = dir / "song.ogg";
    const std::string original = EncodeTone({.seconds = 1, .comments = c.before});
    WriteFile(path, original);
    // The callback returns the path it edited; the folder check after it shows that no rewriting
    // temporary is left.
    EXPECT_EQ(EditOggCommentsCallback(path, c.block), path);
    EXPECT_TRUE(OnlyNames(dir.Path(), {"song.ogg"}));
    const test::Decoded now = Decode(ReadFile(path));
    ASSERT_TRUE(now.ok);
    ASSERT_EQ(now.comments.size(), 1u);
    EXPECT_EQ(now.comments[0], c.after);
    // == inside EXPECT_TRUE keeps a mismatch message short instead of printing both sample
    // buffers.
    EXPECT_TRUE(now.pcm == Decode(original).pcm) << "samples differ";
}

// Worked cases: in FlagCountsOnlyWhenExactlyOne, TITLE=true is not "1", so the stored "old" stays.
// In UnknownAndInvalidCommentsAreDropped, ENCODER, the invalid name, the nameless text and the
// empty name are neither standard nor listed custom fields, so only TITLE=t survives. In
// LaterCommentOfANameWins, the second ARTIST overwrites the first, and in UntickedTrackIsKept the
// stored 7 stays because TRACK=0.
INSTANTIATE_TEST_SUITE_P(
    Cases, EditOggCommentsTest,
    ::testing::Values(
        EditCase{"NoCommentsGetsSevenEmptyOnes", {}, Block({"CUSTOM_COUNT=0"}), Standard()},
        EditCase{"LowerCaseNameIsKeptUnderTheStandardName",
                 {"artist=X"},
                 Block({"ARTIST=0", "CUSTOM_COUNT=0"}),
                 Standard({{1, "X"}})},
        EditCase{"LaterCommentOfANameWins",
                 {"ARTIST=first", "ARTIST=second"},
                 Block({"CUSTOM_COUNT=0"}),
                 Standard({{1, "second"}})},
        EditCase{"UntickedTrackIsKept",
                 {"TRACKNUMBER=7"},
                 Block({"TRACK=0", "CUSTOM_COUNT=0"}),
                 Standard({{3, "7"}})},
        EditCase{"TickedTrackIsReplaced",
                 {"TRACKNUMBER=7"},
                 Block({"TRACK=1", "TRACK_VALUE=12", "CUSTOM_COUNT=0"}),
                 Standard({{3, "12"}})},
        EditCase{"TickedFieldMayBeEmptied",
                 {"DATE=1999", "GENRE=Jazz"},
                 Block({"DATE=1", "DATE_VALUE=", "CUSTOM_COUNT=0"}),
                 Standard({{5, "Jazz"}})},
        EditCase{"FlagCountsOnlyWhenExactlyOne",
                 {"TITLE=old"},
                 Block({"TITLE=true", "TITLE_VALUE=new", "CUSTOM_COUNT=0"}),
                 Standard({{0, "old"}})},
        EditCase{"UnknownAndInvalidCommentsAreDropped",
                 {"ENCODER=x", "NA~ME=y", "no equals", "=empty name", "TITLE=t"},
                 Block({"CUSTOM_COUNT=0"}),
                 Standard({{0, "t"}})},
        EditCase{"CustomFieldsFollowInOrderWithTheirOwnValues",
                 {"MOOD=old"},
                 Block({"CUSTOM_COUNT=2", "CUSTOM_NAME0=MOOD", "CUSTOM_VALUE0=calm",
                        "CUSTOM_NAME1=MOOD", "CUSTOM_VALUE1=happy"}),
                 Plus(Standard(), {"MOOD=calm", "MOOD=happy"})},
        EditCase{"CustomNameKeepsItsCaseAndMayBeEmpty",
                 {},
                 Block({"CUSTOM_COUNT=2", "CUSTOM_NAME0=Mood", "CUSTOM_VALUE0=a=b",
                        "CUSTOM_NAME1=", "CUSTOM_VALUE1=v"}),
                 Plus(Standard(), {"Mood=a=b", "=v"})},
        EditCase{"Utf8ValuesSurviveUnchanged",
                 {"ALBUM=Gr\xc3\xbc\xc3\x9f Gott \xe2\x99\xab"},
                 Block({"TITLE=1", "TITLE_VALUE=\xd0\x9f\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82",
                        "CUSTOM_COUNT=0"}),
                 Standard({{0, "\xd0\x9f\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82"},
                           {2, "Gr\xc3\xbc\xc3\x9f Gott \xe2\x99\xab"}})},
        EditCase{
            "AllSevenTicked",
            {"TITLE=a", "COMMENT=z"},
            Block({"TITLE=1", "TITLE_VALUE=T", "ARTIST=1", "ARTIST_VALUE=A", "ALBUM=1",
                   "ALBUM_VALUE=B", "TRACK=1", "TRACK_VALUE=3", "DATE=1", "DATE_VALUE=2020",
                   "GENRE=1", "GENRE_VALUE=Folk", "COMMENT=1", "COMMENT_VALUE=C",
                   "CUSTOM_COUNT=0"}),
            Standard(
                {{0, "T"}, {1, "A"}, {2, "B"}, {3, "3"}, {4, "2020"}, {5, "Folk"}, {6, "C"}})}),
    [](const auto& info) { return std::string(info.param.name); });

// vorbiscomment -l prints one NAME=value per line in stream order. TITLE comes first even though
// ARTIST was the only comment before, and MOOD follows the seven. ogginfo must then accept the
// rewritten file.
TEST(EditOggCommentsCallbackTest, VorbiscommentListsTheNewComments) {
    TempDir dir;
    const std::string path = dir / "song.ogg";
    WriteFile(path, EncodeTone({.seconds = 1, .comments = {"ARTIST=Band"}}));
    EditOggCommentsCallback(path, Block({"TITLE=1", "TITLE_VALUE=Tune", "CUSTOM_COUNT=1",
                                         "CUSTOM_NAME0=MOOD", "CUSTOM_VALUE0=calm"}));
    std::string out;
    ASSERT_EQ(test::RunCommand("vorbiscomment -l " + test::ShellQuote(path), &out), 0) << out;
    EXPECT_EQ(out,
              "TITLE=Tune\nARTIST=Band\nALBUM=\nTRACKNUMBER=\nDATE=\nGENRE=\nCOMMENT=\n"
              "MOOD=calm\n");
    ASSERT_EQ(test::RunCommand("ogginfo " + test::ShellQuote(path), &out), 0) << out;
}

// Runs the callback and gives its error text ("" when it succeeded).
std::string ErrorOf(const std::string& path, const std::string& block) {
    try {
        EditOggCommentsCallback(path, block);
    } catch (const TavrikError& e) {
        return e.what();
    }
    return "";
}

TEST(EditOggCommentsCallbackTest, FailuresLeaveTheFileAndNoTemporaryFile) {
    TempDir dir;
    const std::string ogg = dir / "song.ogg";
    const std::string tone = EncodeTone({.seconds = 1, .comments = {"A=b"}});
    const std::string mp3 = dir / "track.mp3";
    const std::string mp3Bytes = std::string("\xff\xfb\x90\x64", 4) + std::string(3000, 'M');
    WriteFile(ogg, tone);
    WriteFile(mp3, mp3Bytes);
    struct Row {
        const char* name;
        std::string path;
        std::string block;
        std::string error;
    };
    // Each row expects one exact text: an existing non-Ogg file gives "Cannot open" with a reason,
    // a missing file gives "Cannot open file" with the system message, and an absent CUSTOM_COUNT
    // is reported as the empty string '' not being an integer.
    const Row rows[] = {
        {"Mp3File", mp3, "CUSTOM_COUNT=0", "Cannot open " + mp3 + ": not an Ogg stream"},
        {"MissingFile", dir / "gone.ogg", "CUSTOM_COUNT=0",
         "Cannot open file " + dir / "gone.ogg" + ": No such file or directory"},
        {"CountNotANumber", ogg, "CUSTOM_COUNT=two", "'two' is not a valid integer value"},
        {"CountMissing", ogg, "TITLE=1", "'' is not a valid integer value"},
        {"FolderInsteadOfAFile", dir.Path(), "CUSTOM_COUNT=0",
         "Cannot open " + dir.Path() + ": Is a directory"},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(ErrorOf(r.path, r.block), r.error) << r.name;
    }
    // After all five failures only the two original files remain, and both keep their exact bytes.
    EXPECT_TRUE(OnlyNames(dir.Path(), {"song.ogg", "track.mp3"}));
    EXPECT_EQ(ReadFile(ogg), tone);
    EXPECT_EQ(ReadFile(mp3), mp3Bytes);
}

TEST(EditOggCommentsCallbackTest, WhateverIsNamedLikeAFixedTemporaryIsLeftAlone) {
    // The temporary has a unique hidden name: song.ogg.temp may be anything of the user's.
    TempDir dir;
    const std::string path = dir / "song.ogg";
    const std::string temp = path + ".temp";
    WriteFile(dir / "precious.txt", "keep me");
    // A plain file, a folder and a symlink to precious.txt take the fixed-looking name in turn.
    // Writing through that link would change precious.txt, which the loop checks.
    const std::vector<std::pair<const char*, std::function<void()>>> occupants = {
        {"file", [&] { WriteFile(temp, "a file of the user's"); }},
        {"folder", [&] { ASSERT_EQ(::mkdir(temp.c_str(), 0755), 0); }},
        {"link", [&] { ASSERT_EQ(::symlink((dir / "precious.txt").c_str(), temp.c_str()), 0); }},
    };
    for (const auto& [name, make] : occupants) {
        SCOPED_TRACE(name);
        // The song is written fresh each round, so every occupant faces the same starting file.
        WriteFile(path, EncodeTone({.seconds = 1}));
        make();
        EditOggCommentsCallback(path, Block({"TITLE=1", "TITLE_VALUE=T", "CUSTOM_COUNT=0"}));
        EXPECT_EQ(Decode(ReadFile(path)).comments[0], Standard({{0, "T"}}));
        EXPECT_EQ(ReadFile(dir / "precious.txt"), "keep me");
        // song.ogg.temp must still be there, because it belongs to the user and is not the
        // editor's temporary.
        EXPECT_TRUE(OnlyNames(dir.Path(), {"song.ogg", "song.ogg.temp", "precious.txt"}));
        // rm -r also removes the folder occupant, which frees the name for the next kind.
        test::RunCommand("rm -r " + test::ShellQuote(temp));
    }
}

TEST(EditOggCommentsCallbackTest, ReadOnlyFileIsReportedAndKept) {
    TempDir dir;
    const std::string path = dir / "song.ogg";
    const std::string tone = EncodeTone({.seconds = 1});
    WriteFile(path, tone);
    ::chmod(path.c_str(), 0444);
    // The file is read-only, so the expected text names the song path with the system reason and
    // ends by saying the file is unchanged; the next two checks confirm that.
    EXPECT_EQ(ErrorOf(path, "CUSTOM_COUNT=0"),
              "Cannot create file " + path + ": Permission denied; the file is unchanged");
    EXPECT_EQ(ReadFile(path), tone);
    EXPECT_TRUE(OnlyNames(dir.Path(), {"song.ogg"}));
}

TEST(EditOggCommentsCallbackTest, KeepsPermissionsAndLinks) {
    TempDir dir;
    const std::string real = dir / "real.ogg";
    WriteFile(real, EncodeTone({.seconds = 1}));
    ::chmod(real.c_str(), 0640);
    ASSERT_EQ(::symlink(real.c_str(), (dir / "link.ogg").c_str()), 0);
    // Editing through the symlink must change its target, leave link.ogg a symlink and keep the
    // target's 0640 mode.
    EditOggCommentsCallback(dir / "link.ogg",
                            Block({"ARTIST=1", "ARTIST_VALUE=L", "CUSTOM_COUNT=0"}));
    struct stat st;
    ASSERT_EQ(::lstat((dir / "link.ogg").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    ASSERT_EQ(::stat(real.c_str(), &st), 0);
    // 07777 masks off the file-type bits, so only the permission, setuid, setgid and sticky bits
    // are compared.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(Decode(ReadFile(real)).comments[0], Standard({{1, "L"}}));

    // A file with a second hard link is rewritten in place, so both names see the change.
    ASSERT_EQ(::link(real.c_str(), (dir / "hard.ogg").c_str()), 0);
    EditOggCommentsCallback(real, Block({"ARTIST=1", "ARTIST_VALUE=H", "CUSTOM_COUNT=0"}));
    EXPECT_EQ(Decode(ReadFile(dir / "hard.ogg")).comments[0], Standard({{1, "H"}}));
    EXPECT_TRUE(OnlyNames(dir.Path(), {"real.ogg", "link.ogg", "hard.ogg"}));
}

// key is the block's name for a field and field is the comment name written. The two differ only
// for TRACK, which is written as TRACKNUMBER.
TEST(OggStandardFieldsTest, SevenFieldsInWritingOrder) {
    std::vector<std::string> keys, fields;
    for (const auto& f : OggStandardFields()) {
        keys.emplace_back(f.key);
        fields.emplace_back(f.field);
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"TITLE", "ARTIST", "ALBUM", "TRACK", "DATE", "GENRE",
                                              "COMMENT"}));
    EXPECT_EQ(fields, (std::vector<std::string>{"TITLE", "ARTIST", "ALBUM", "TRACKNUMBER", "DATE",
                                                "GENRE", "COMMENT"}));
}

}  // namespace
}  // namespace tavrik
