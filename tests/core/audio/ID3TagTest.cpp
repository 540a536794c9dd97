/*
 * Builds MP3-like files byte by byte and checks the ID3v1 tag code against them: editing a tag
 * from a block of KEY=VALUE lines, removing it, reading it into a record through TMP3Tag, and the
 * genre table. Helpers lay out the 128-byte tag, the audio bytes before it and the settings block,
 * so each expected file can be written out whole and compared with what the callbacks leave on
 * disk. Parameterized suites cover the byte-level cases. Separate tests cover refusals, missing
 * and read-only files, links, the closing sync the run owes and an outside id3v2 tool reading the
 * result.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "TestFiles.h"
#include "audio/ID3Genres.h"
#include "audio/ID3Operations.h"
#include "audio/MP3Tag.h"
#include "base/Errors.h"
#include "platform/CommittedWrites.h"

namespace tavrik {
namespace {

using test::ReadFile;
using test::TempDir;
using test::WriteFile;

// A field of `width` bytes: the text, then `fill` bytes.
std::string Field(const std::string& text, size_t width, char fill = '\0') {
    // Cuts first, then pads, so a text longer than `width` loses its tail and a shorter one is
    // filled; "ab" at width 4 with fill ' ' becomes "ab  ".
    std::string f = text.substr(0, width);
    f.resize(width, fill);
    return f;
}

// The 128 bytes of a tag, laid out by hand.
std::string Tag(const std::string& title, const std::string& artist, const std::string& album,
                const std::string& year, const std::string& comment, unsigned char genre,
                const char* id = "TAG", char fill = '\0') {
    // Three identifier bytes, then 30 + 30 + 30 + 4 + 30 bytes of fields and one genre byte, 128
    // in all. `id` and `fill` let cases build look-alikes such as a lower-case "tag" or
    // space-padded fields.
    return std::string(id, 3) + Field(title, 30, fill) + Field(artist, 30, fill) +
           Field(album, 30, fill) + Field(year, 4, fill) + Field(comment, 30, fill) +
           std::string(1, static_cast<char>(genre));
}

// Audio-like bytes that never contain "TAG", starting with an MPEG frame header.
std::string Audio(size_t size) {
    std::string a(size, '\0');
    // Every byte falls in 0x80 to 0xBF, so no 'T', 'A' or 'G' can appear and no stray "TAG" can be
    // mistaken for a tag.
    for (size_t i = 0; i < size; ++i) a[i] = static_cast<char>(0x80 + (i * 7) % 64);
    // 0xFF 0xFB opens the data as an MPEG audio frame header, which is what lets the edit callback
    // accept these files as MP3.
    if (size >= 2) a.replace(0, 2, "\xff\xfb");
    return a;
}

// A whole ID3v2.4 header (no flags, an empty tag): three letters alone make no MP3 file.
std::string Id3v2Header() {
    // "ID3", version 4, revision 0, no flags, and a size of four zero bytes: ten bytes that pass
    // every header check the refusal cases below probe one at a time.
    return std::string("ID3\x04\x00\x00\x00\x00\x00\x00", 10);
}

std::string Block(std::initializer_list<const char*> lines) {
    std::string b;
    // Each line ends in CRLF, the form in which the callbacks receive their settings.
    for (const char* l : lines) b += std::string(l) + "\r\n";
    return b;
}

// ---- Edit ID3 Tags ----

struct EditCase {
    const char* name;
    std::string fileName;
    std::string before;
    std::string block;
    std::string after;
};

class EditID3TagsTest : public ::testing::TestWithParam<EditCase> {};

// The callback hands back the path it was given, and the file on disk must then match `after` byte
// for byte.
TEST_P(EditID3TagsTest, WritesTheExpectedBytes) {
    const EditCase& c = GetParam();
    TempDir dir;
    const std::string path = dir / c.fileName;
    WriteFile(path, c.before);
    EXPECT_EQ(EditID3TagsCallback(path, c.block), path);
    EXPECT_EQ(ReadFile(path), c.after);
}

const std::string kLongArtist = "0123456789012345678901234567890123456789";  // 40 bytes
const std::string kOldTag =
    Tag("Old title", "Old artist", "Rock", "1999", "old comment", 255, "TAG", ' ');

// Where no tag existed, the expected results title it after the file name and give it genre 12
// unless GENRE is set. A value counts only when its flag is exactly "1", so "yes", "11" and " 1"
// leave the old tag whole.
INSTANTIATE_TEST_SUITE_P(
    Cases, EditID3TagsTest,
    ::testing::Values(
        EditCase{"FileOfTagSizeGetsATagAppended", "a.mp3", Audio(128),
                 Block({"ARTIST=1", "ARTIST_VALUE=X"}), Audio(128) + Tag("", "X", "", "", "", 12)},
        EditCase{"Id3v2HeaderMarksAnMp3", "a.mp3", Id3v2Header() + Audio(300),
                 Block({"YEAR=1", "YEAR_VALUE=1"}),
                 Id3v2Header() + Audio(300) + Tag("a.mp3", "", "", "1", "", 12)},
        EditCase{"UntaggedFileIsTitledAfterItsName", "song.mp3", Audio(1000),
                 Block({"ARTIST=1", "ARTIST_VALUE=Band", "ALBUM=0", "ALBUM_VALUE=ignored"}),
                 Audio(1000) + Tag("song.mp3", "Band", "", "", "", 12)},
        EditCase{"LongFileNameIsCutForTheTitle", "a-file-name-longer-than-thirty-bytes.mp3",
                 Audio(300), Block({"YEAR=1", "YEAR_VALUE=2001"}),
                 Audio(300) + Tag("a-file-name-longer-than-thirty", "", "", "2001", "", 12)},
        EditCase{
            "LowerCaseTagIsNoTag", "a.mp3", Audio(500) + Tag("t", "a", "", "", "", 1, "tag"),
            Block({"GENRE=1", "GENRE_VALUE=85"}),
            Audio(500) + Tag("t", "a", "", "", "", 1, "tag") + Tag("a.mp3", "", "", "", "", 85)},
        EditCase{
            "FieldsAreCutAtTheirWidths", "a.mp3", Audio(200),
            Block({"ARTIST=1", ("ARTIST_VALUE=" + kLongArtist).c_str(), "YEAR=1",
                   "YEAR_VALUE=20045", "ALBUM=1", "ALBUM_VALUE=exactly thirty bytes long album",
                   "COMMENT=1", "COMMENT_VALUE=a comment that runs past thirty bytes"}),
            Audio(200) + Tag("a.mp3", kLongArtist.substr(0, 30), "exactly thirty bytes long albu",
                             "2004", "a comment that runs past thirt", 12)},
        EditCase{"UnflaggedFieldsKeepTheirBytesButNotTrailingSpaces", "a.mp3", Audio(400) + kOldTag,
                 Block({"YEAR=1", "YEAR_VALUE=2024"}),
                 Audio(400) + Tag("Old title", "Old artist", "Rock", "2024", "old comment", 255)},
        EditCase{"ExistingTagIsReplacedInPlace", "a.mp3", Audio(400) + kOldTag,
                 Block({"ARTIST=1", "ARTIST_VALUE=New", "ALBUM=1", "ALBUM_VALUE=", "GENRE=1",
                        "GENRE_VALUE=83", "COMMENT=1", "COMMENT_VALUE=c"}),
                 Audio(400) + Tag("Old title", "New", "", "1999", "c", 83)},
        EditCase{"FlagsCountOnlyWhenExactlyOne", "a.mp3", Audio(400) + kOldTag,
                 Block({"ARTIST=yes", "ARTIST_VALUE=New", "ALBUM=11", "ALBUM_VALUE=New", "GENRE= 1",
                        "GENRE_VALUE=3"}),
                 Audio(400) + Tag("Old title", "Old artist", "Rock", "1999", "old comment", 255)},
        EditCase{"ZeroBytesInsideAFieldStay", "a.mp3",
                 Audio(10) + Tag("T", std::string("A\0B  ", 5), "", "", "", 4, "TAG", ' '),
                 Block({"COMMENT=1", "COMMENT_VALUE=new"}),
                 Audio(10) + Tag("T", std::string("A\0B", 3), "", "", "new", 4)},
        EditCase{"GenreKeepsOnlyItsLowByte", "a.mp3", Audio(10) + kOldTag,
                 Block({"GENRE=1", "GENRE_VALUE=263"}),
                 Audio(10) + Tag("Old title", "Old artist", "Rock", "1999", "old comment", 7)},
        EditCase{"NegativeGenreWrapsToItsLowByte", "a.mp3", Audio(10) + kOldTag,
                 Block({"GENRE=1", "GENRE_VALUE=-2"}),
                 Audio(10) + Tag("Old title", "Old artist", "Rock", "1999", "old comment", 254)},
        EditCase{"FileOfTagSizePlusOneWithATag", "a.mp3", "x" + Tag("t", "", "", "", "", 2),
                 Block({"ARTIST=1", "ARTIST_VALUE=A"}), "x" + Tag("t", "A", "", "", "", 2)}),
    [](const auto& info) { return std::string(info.param.name); });

// Each file must raise the same error naming its path and keep its bytes. The ID3 cases change one
// header byte from a valid header: version 5, revision 0xff, a flag bit, a size byte with its high
// bit set, or a header two bytes short.
TEST(EditID3TagsCallbackTest, FilesThatAreNotMp3AreRefusedAndUnchanged) {
    const std::pair<const char*, std::string> files[] = {
        {"photo.jpg", "\xff\xd8\xff\xe0" + std::string(400, 'J')},
        {"page.html", "<html><body>" + std::string(400, 'p') + "</body></html>"},
        {"empty.mp3", ""},
        {"short.mp3", "\xff"},
        {"text.mp3", std::string(128, 'x')},
        // Three letters are no ID3v2 header: version, flags and size must be valid too.
        {"id3-words.mp3", "ID3 tags are"},
        {"id3-version.mp3", std::string("ID3\x05\x00\x00\x00\x00\x00\x00", 10) + "abcdef"},
        {"id3-revision.mp3", std::string("ID3\x03\xff\x00\x00\x00\x00\x00", 10) + "abcdef"},
        {"id3-flags.mp3", std::string("ID3\x03\x00\x01\x00\x00\x00\x00", 10) + "abcdef"},
        {"id3-size.mp3", std::string("ID3\x03\x00\x00\x00\x80\x00\x00", 10) + "abcdef"},
        {"id3-short.mp3", std::string("ID3\x03\x00\x00\x00\x00", 8)},
    };
    TempDir dir;
    for (const auto& [name, bytes] : files) {
        const std::string path = dir / name;
        WriteFile(path, bytes);
        try {
            EditID3TagsCallback(path, Block({"ARTIST=1", "ARTIST_VALUE=X"}));
            // Reached only if the callback returned without throwing, which means the file was
            // accepted.
            ADD_FAILURE() << name << " was taken for an MP3 file";
        } catch (const TavrikError& e) {
            EXPECT_EQ(std::string(e.what()),
                      path +
                          " is not an MP3 file (it starts with neither an MPEG audio frame nor "
                          "an ID3v2 tag); no tag was written.");
        }
        // Checked whether or not the callback threw, so a refusal that still wrote the file fails
        // too.
        EXPECT_EQ(ReadFile(path), bytes) << name;
    }
}

TEST(EditID3TagsCallbackTest, MissingFileIsNotCreated) {
    TempDir dir;
    const std::string path = dir / "gone.mp3";
    // A missing file is not an error: the path comes back, and nothing is created in its place.
    EXPECT_EQ(EditID3TagsCallback(path, Block({"ARTIST=1", "ARTIST_VALUE=X"})), path);
    EXPECT_FALSE(test::Exists(path));
}

TEST(EditID3TagsCallbackTest, BadGenreNumberIsAnError) {
    TempDir dir;
    const std::string path = dir / "a.mp3";
    WriteFile(path, Audio(500));
    try {
        // The genre value must parse as an integer; the error is raised before anything is
        // written, which the read after the catch confirms.
        EditID3TagsCallback(path, Block({"GENRE=1", "GENRE_VALUE=Swing"}));
        FAIL() << "no error";
    } catch (const TavrikError& e) {
        EXPECT_STREQ(e.what(), "'Swing' is not a valid integer value");
    }
    EXPECT_EQ(ReadFile(path), Audio(500));
}

TEST(EditID3TagsCallbackTest, ReadOnlyFileIsRefusedAndUnchanged) {
    TempDir dir;
    const std::string path = dir / "a.mp3";
    WriteFile(path, Audio(500));
    ::chmod(path.c_str(), 0444);
    // With mode 0444 the open for writing fails, and the error carries the system's reason text
    // after the path.
    try {
        EditID3TagsCallback(path, Block({"ARTIST=1", "ARTIST_VALUE=X"}));
        FAIL() << "no error";
    } catch (const TavrikError& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot open file " + path + ": Permission denied");
    }
    EXPECT_EQ(ReadFile(path), Audio(500));
}

TEST(EditID3TagsCallbackTest, SymbolicLinkAndHardLinkSeeTheSameTag) {
    TempDir dir;
    const std::string real = dir / "real.mp3";
    WriteFile(real, Audio(300));
    ASSERT_EQ(::symlink(real.c_str(), (dir / "link.mp3").c_str()), 0);
    ASSERT_EQ(::link(real.c_str(), (dir / "hard.mp3").c_str()), 0);
    // Editing through the symbolic link must write into the file it points to. The lstat below
    // shows the link is still a link, not replaced by a regular file.
    EditID3TagsCallback(dir / "link.mp3", Block({"ARTIST=1", "ARTIST_VALUE=X"}));
    struct stat st;
    ASSERT_EQ(::lstat((dir / "link.mp3").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    // The title comes from the name used in the call, "link.mp3", not from the target's name.
    EXPECT_EQ(ReadFile(real), Audio(300) + Tag("link.mp3", "X", "", "", "", 12));
    // A hard link shares the same data, so it sees the same tag as the file it was made from.
    EXPECT_EQ(ReadFile(dir / "hard.mp3"), ReadFile(real));
}

TEST(EditID3TagsCallbackTest, Id3v2ToolReadsTheTag) {
    TempDir dir;
    const std::string path = dir / "song.mp3";
    WriteFile(path, Audio(4000));
    EditID3TagsCallback(
        path, Block({"ARTIST=1", "ARTIST_VALUE=The Band", "ALBUM=1", "ALBUM_VALUE=First Album",
                     "YEAR=1", "YEAR_VALUE=1999", "GENRE=1", "GENRE_VALUE=83", "COMMENT=1",
                     "COMMENT_VALUE=Nice one"}));
    std::string out;
    // Needs the id3v2 program on the PATH. Its listing must show each field, with genre 83 printed
    // as "Swing (83)".
    ASSERT_EQ(test::RunCommand("id3v2 -l " + test::ShellQuote(path), &out), 0) << out;
    for (const char* expected : {"Title  : song.mp3", "Artist: The Band", "Album  : First Album",
                                 "Year: 1999", "Genre: Swing (83)", "Comment: Nice one"}) {
        EXPECT_NE(out.find(expected), std::string::npos) << expected << " in\n" << out;
    }
}

// ---- Remove ID3 Tags ----

struct RemoveCase {
    const char* name;
    std::string before;
    std::string after;
};

class RemoveID3TagsTest : public ::testing::TestWithParam<RemoveCase> {};

// Running the removal a second time must leave the result as it is: once the tag is gone, nothing
// at the end of the file looks like one.
TEST_P(RemoveID3TagsTest, CutsOnlyARealTagAndIsIdempotent) {
    const RemoveCase& c = GetParam();
    TempDir dir;
    const std::string path = dir / "a.mp3";
    WriteFile(path, c.before);
    EXPECT_EQ(RemoveID3TagsCallback(path, ""), path);
    EXPECT_EQ(ReadFile(path), c.after);
    RemoveID3TagsCallback(path, "");
    EXPECT_EQ(ReadFile(path), c.after) << "second removal";
}

// A tag is cut only from a file longer than 128 bytes whose last 128 start with upper-case "TAG".
// A 129-byte file loses its tag, leaving one byte, while a file of exactly 128 keeps everything.
INSTANTIATE_TEST_SUITE_P(
    Cases, RemoveID3TagsTest,
    ::testing::Values(RemoveCase{"TaggedFile", Audio(1000) + kOldTag, Audio(1000)},
                      RemoveCase{"TagOfAOneByteFile", "x" + kOldTag, "x"},
                      RemoveCase{"FileOfTagSizeIsTooSmall", kOldTag, kOldTag},
                      RemoveCase{"LowerCaseTagStays",
                                 Audio(10) + Tag("t", "", "", "", "", 0, "tag"),
                                 Audio(10) + Tag("t", "", "", "", "", 0, "tag")},
                      RemoveCase{"UntaggedFileStays", Audio(700), Audio(700)},
                      RemoveCase{"EmptyFileStays", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// A tag is written in place, not renamed into place as other rewrites are: the run's closing
// sync must still know of it, or a power cut after a run that said it was done could lose it.
TEST(RemoveID3TagsCallbackTest, WrittenAndRemovedTagsAreOwedTheClosingSync) {
    TempDir dir;
    const std::string path = dir / "a.mp3";
    WriteFile(path, Audio(1000));
    // Clears whatever earlier writes left owed, so each check below sees only the call just before
    // it.
    SyncCommittedWrites();
    EditID3TagsCallback(path, Block({"ARTIST=1", "ARTIST_VALUE=Band"}));
    EXPECT_TRUE(CommittedWritesOwedASync()) << "written";
    SyncCommittedWrites();
    RemoveID3TagsCallback(path, "");
    EXPECT_TRUE(CommittedWritesOwedASync()) << "removed";
    SyncCommittedWrites();
    // Editing and then removing brings the file back to its original audio bytes.
    EXPECT_EQ(ReadFile(path), Audio(1000));
}

TEST(RemoveID3TagsCallbackTest, MissingFileIsNoError) {
    TempDir dir;
    EXPECT_EQ(RemoveID3TagsCallback(dir / "gone.mp3", ""), dir / "gone.mp3");
    EXPECT_FALSE(test::Exists(dir / "gone.mp3"));
}

TEST(RemoveID3TagsCallbackTest, ReadOnlyFileWithATagIsAnErrorWithoutOneIsNot) {
    TempDir dir;
    const std::string tagged = dir / "tagged.mp3";
    const std::string plain = dir / "plain.mp3";
    WriteFile(tagged, Audio(300) + kOldTag);
    WriteFile(plain, Audio(300));
    ::chmod(tagged.c_str(), 0444);
    ::chmod(plain.c_str(), 0444);
    // The tagged file would have to be cut and cannot be opened for writing. The untagged one
    // needs no write, so its read-only mode raises nothing.
    EXPECT_THROW(RemoveID3TagsCallback(tagged, ""), TavrikError);
    EXPECT_EQ(ReadFile(tagged), Audio(300) + kOldTag);
    EXPECT_NO_THROW(RemoveID3TagsCallback(plain, ""));
    EXPECT_EQ(ReadFile(plain), Audio(300));
}

// ---- reading ----

struct ReadCase {
    const char* name;
    const char* fileName;
    bool exists;
    std::string content;
    bool found;
    std::string error;
    ID3v1Record record;
};

class ReadTagTest : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadTagTest, FillsTheRecordAndReportsWhy) {
    const ReadCase& c = GetParam();
    TempDir dir;
    const std::string path = dir / c.fileName;
    if (c.exists) WriteFile(path, c.content);
    TMP3Tag tag;
    // Starts as "(none)" so a found tag can prove that onError was never called, while a miss must
    // pass the same text that LastError returns.
    std::string reported = "(none)";
    tag.onError = [&](const std::string& text) { reported = text; };
    tag.SetFileName(path);
    EXPECT_EQ(tag.TagFound(), c.found);
    EXPECT_EQ(tag.LastError(), c.error);
    EXPECT_EQ(reported, c.found ? "(none)" : c.error);
    const ID3v1Record& r = tag.Record();
    EXPECT_EQ(r.identifier, c.record.identifier);
    EXPECT_EQ(r.title, c.record.title);
    EXPECT_EQ(r.artist, c.record.artist);
    EXPECT_EQ(r.album, c.record.album);
    EXPECT_EQ(r.year, c.record.year);
    EXPECT_EQ(r.comment, c.record.comment);
    EXPECT_EQ(r.genre, c.record.genre);
}

// Audio(129) is one byte over tag size, so the untagged case gets past the size check and reaches
// the "no tag" error. Its record is still filled with "TAG", the file name as title and genre 12.
// Leading and inner spaces are kept, as the last case shows.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadTagTest,
    ::testing::Values(ReadCase{"Missing", "a.mp3", false, "", false, "File does not exist!", {}},
                      ReadCase{"TagSizeIsTooSmall",
                               "a.mp3",
                               true,
                               kOldTag,
                               false,
                               "File too small to be a MP3 file!",
                               {}},
                      ReadCase{"Untagged",
                               "track 01.mp3",
                               true,
                               Audio(129),
                               false,
                               "MP3 does not contain a mp3 tag or wrong file format!",
                               {"TAG", "track 01.mp3", "", "", "", "", 12}},
                      ReadCase{
                          "Tagged",
                          "a.mp3",
                          true,
                          "x" + kOldTag,
                          true,
                          "",
                          {"TAG", "Old title", "Old artist", "Rock", "1999", "old comment", 255}},
                      ReadCase{"SpacesBeforeOtherBytesStay",
                               "a.mp3",
                               true,
                               "x" + Tag(" lead", "a  b", "", "", "", 0, "TAG", ' '),
                               true,
                               "",
                               {"TAG", " lead", "a  b", "", "", "", 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TMP3TagTest, SettersCutAtTheFieldWidth) {
    TMP3Tag tag;
    int changes = 0;
    tag.onFieldChanged = [&] { ++changes; };
    // 31 bytes are cut to the 30-byte field width, 45 to 30, "20045" to "2004", and genre 0x1ff
    // keeps its low byte 0xff.
    tag.SetTitle(std::string(31, 't'));
    tag.SetArtist(std::string(45, 'a'));
    tag.SetAlbum("short");
    tag.SetYear("20045");
    tag.SetComment(std::string(30, 'c'));
    tag.SetGenre(0x1ff);
    EXPECT_EQ(tag.Record().title, std::string(30, 't'));
    EXPECT_EQ(tag.Record().artist, std::string(30, 'a'));
    EXPECT_EQ(tag.Record().album, "short");
    EXPECT_EQ(tag.Record().year, "2004");
    EXPECT_EQ(tag.Record().comment, std::string(30, 'c'));
    EXPECT_EQ(tag.Record().genre, 0xff);
    // Six setter calls make six notifications, including calls whose value needed no cutting.
    EXPECT_EQ(changes, 6);
}

// ---- genres ----

TEST(ID3GenresTest, ListRunsFromZeroTo115WithoutEightyFour) {
    const auto genres = ID3Genres();
    // The numbers 0 through 115 are 116 values; without 84 that leaves 115 entries, in ascending
    // order.
    ASSERT_EQ(genres.size(), 115u);
    int expected = 0;
    for (const auto& g : genres) {
        // Steps over 84 so the entries from 85 on are checked against their own numbers.
        if (expected == 84) ++expected;
        EXPECT_EQ(g.number, expected) << g.name;
        ++expected;
    }
    EXPECT_EQ(ID3GenreName(84), "");
    struct Named {
        const char* name;
        int number;
    };
    // Name lookup ignores case ("swing" finds 83), takes names with punctuation as listed, and
    // gives -1 for an unknown name.
    for (Named n : {Named{"Blues", 0},
                    {"Other", 12},
                    {"AlternRock", 40},
                    {"Psychadelic", 67},
                    {"Folk/Rock", 81},
                    {"Swing", 83},
                    {"Bebob", 85},
                    {"Folklore", 115},
                    {"swing", 83},
                    {"Rock & Roll", 78},
                    {"No Such Genre", -1}}) {
        EXPECT_EQ(ID3GenreNumber(n.name), n.number) << n.name;
    }
}

}  // namespace
}  // namespace tavrik
