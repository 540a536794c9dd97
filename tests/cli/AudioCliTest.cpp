// tavrik-batch end to end over audio files: ID3v1 tags and Ogg Vorbis comments, with undo.

#include <gtest/gtest.h>

#include "../core/audio/OggFixtures.h"
#include "BatchRunner.h"
#include "TestFiles.h"

// Fixture options are written as designated initialisers naming only what a case changes.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace tavrik {
namespace {

using test::ReadFile;
using test::ShellQuote;
using test::TempDir;
using test::WriteFile;

using test::BatchRun;

// Every batch call in these tests goes through test::QuietBatch; the assertions read the returned
// status and output.
BatchRun Batch(const std::string& arguments) { return test::QuietBatch(arguments); }

// Every byte lies in 0x80..0xBB, so the filler can never spell "TAG" and look like a tag.
// Different seeds give different contents; for example, i=0 with seed 1 gives 0x81 before the
// first two bytes are overwritten.
std::string Audio(size_t size, char seed) {
    std::string a(size, '\0');
    for (size_t i = 0; i < size; ++i) a[i] = static_cast<char>(0x80 + (i * 5 + seed) % 60);
    if (size >= 2) a.replace(0, 2, "\xff\xfb");  // an MPEG frame header
    return a;
}

// Cuts or NUL-pads the text to exactly `width` bytes; the expectations below rely on the same cut,
// with "20045" in a 4-byte year turning into "2004".
std::string Field(const std::string& text, size_t width) {
    std::string f = text.substr(0, width);
    f.resize(width, '\0');
    return f;
}

// This is the fixed 128-byte ID3v1 layout: "TAG", title 30, artist 30, album 30, year 4, comment
// 30, and one genre byte. Album and comment are left empty.
std::string Tag(const std::string& title, const std::string& artist, const std::string& year,
                unsigned char genre) {
    return "TAG" + Field(title, 30) + Field(artist, 30) + Field("", 30) + Field(year, 4) +
           Field("", 30) + std::string(1, static_cast<char>(genre));
}

std::vector<std::string> CommentsOf(const std::string& path) {
    test::Decoded d = test::Decode(ReadFile(path));
    // Returns the first comment list the decoder finds, or an empty list when it finds none.
    return d.comments.empty() ? std::vector<std::string>{} : d.comments[0];
}

TEST(AudioCliTest, EditAndRemoveId3TagsThenUndo) {
    TempDir dir;
    const std::string plain = dir / "plain.mp3";
    const std::string tagged = dir / "tagged.mp3";
    const std::string plainBytes = Audio(3000, 1);
    const std::string taggedBytes = Audio(2000, 2) + Tag("Kept title", "Old", "1990", 17);
    WriteFile(plain, plainBytes);
    WriteFile(tagged, taggedBytes);

    // A value without its flag sets the field; a genre may be given by name.
    BatchRun r =
        Batch("--undo-archive " + ShellQuote(dir / "edit.dat") +
              " edit-id3-tags ARTIST_VALUE=Band YEAR=1 YEAR_VALUE=20045 GENRE_VALUE=Bebob " +
              ShellQuote(plain) + " " + ShellQuote(tagged));
    ASSERT_EQ(r.status, 0) << r.output;
    // The untagged file gets a new tag whose title is its file name, while the tagged one keeps
    // its title. The genre named Bebob is expected as byte 85.
    EXPECT_EQ(ReadFile(plain), plainBytes + Tag("plain.mp3", "Band", "2004", 85));
    EXPECT_EQ(ReadFile(tagged), Audio(2000, 2) + Tag("Kept title", "Band", "2004", 85));

    r = Batch("--undo-archive " + ShellQuote(dir / "remove.dat") + " remove-id3-tags " +
              ShellQuote(plain) + " " + ShellQuote(tagged));
    ASSERT_EQ(r.status, 0) << r.output;
    // Removing a tag strips exactly the 128 bytes that were appended, which leaves the audio bytes
    // as they were.
    EXPECT_EQ(ReadFile(plain), plainBytes);
    EXPECT_EQ(ReadFile(tagged), Audio(2000, 2));

    // Each archive undoes only its own run, so undoing the removal brings back the edited tag.
    // Undoing the edit afterwards brings back the files as first written.
    ASSERT_EQ(Batch("undo " + ShellQuote(dir / "remove.dat")).status, 0);
    EXPECT_EQ(ReadFile(plain), plainBytes + Tag("plain.mp3", "Band", "2004", 85));
    ASSERT_EQ(Batch("undo " + ShellQuote(dir / "edit.dat")).status, 0);
    EXPECT_EQ(ReadFile(plain), plainBytes);
    EXPECT_EQ(ReadFile(tagged), taggedBytes);
}

TEST(AudioCliTest, EditOggCommentsWithCustomFieldsThenUndo) {
    TempDir dir;
    const std::string song = dir / "song.ogg";
    const std::string original =
        test::EncodeTone({.seconds = 1.5, .comments = {"ARTIST=Band", "X=y"}});
    WriteFile(song, original);
    BatchRun r = Batch("--undo-archive " + ShellQuote(dir / "u.dat") +
                       " edit-ogg-comments TITLE_VALUE=Tune CUSTOM_NAME0=MOOD CUSTOM_VALUE0=calm "
                       "CUSTOM_NAME1=MOOD CUSTOM_VALUE1=happy " +
                       ShellQuote(song));
    ASSERT_EQ(r.status, 0) << r.output;
    // The standard fields come first in a fixed order, with empty values written as "FIELD=", and
    // the untouched ARTIST keeps its old value. X=y is gone, and the two custom fields follow in
    // index order, with the same name allowed twice.
    EXPECT_EQ(CommentsOf(song),
              (std::vector<std::string>{"TITLE=Tune", "ARTIST=Band", "ALBUM=", "TRACKNUMBER=",
                                        "DATE=", "GENRE=", "COMMENT=", "MOOD=calm", "MOOD=happy"}));
    // The comment edit must leave the decoded audio samples identical.
    EXPECT_TRUE(test::Decode(ReadFile(song)).pcm == test::Decode(original).pcm);
    EXPECT_FALSE(test::Exists(song + ".temp"));

    ASSERT_EQ(Batch("undo " + ShellQuote(dir / "u.dat")).status, 0);
    // After undo the file must match the original byte for byte, not merely decode the same.
    EXPECT_TRUE(ReadFile(song) == original);
}

TEST(AudioCliTest, RunStopsAtAFileThatIsNoOggVorbis) {
    TempDir dir;
    const std::string first = dir / "1.ogg";
    const std::string mp3 = dir / "2.mp3";
    const std::string last = dir / "3.ogg";
    const std::string tone = test::EncodeTone({.seconds = 1});
    WriteFile(first, tone);
    WriteFile(mp3, Audio(4000, 3));
    WriteFile(last, tone);
    BatchRun r = Batch("--undo-archive " + ShellQuote(dir / "u.dat") +
                       " edit-ogg-comments ARTIST=1 ARTIST_VALUE=A " + ShellQuote(first) + " " +
                       ShellQuote(mp3) + " " + ShellQuote(last));
    // A file that fails stops the run with status 1, and the message names that file.
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_NE(r.output.find("Cannot open " + mp3 + ": not an Ogg stream"), std::string::npos)
        << r.output;
    // The file before the failure was already edited; index 1 is ARTIST in the field order checked
    // above.
    EXPECT_EQ(CommentsOf(first)[1], "ARTIST=A");
    // Files after the failing one are never touched.
    EXPECT_TRUE(ReadFile(last) == tone);
    EXPECT_EQ(ReadFile(mp3), Audio(4000, 3));
    EXPECT_FALSE(test::Exists(mp3 + ".temp"));

    // The archive written up to the stop is enough to undo the files already changed.
    ASSERT_EQ(Batch("undo " + ShellQuote(dir / "u.dat")).status, 0);
    EXPECT_TRUE(ReadFile(first) == tone);
}

TEST(AudioCliTest, HelpNamesEveryCustomKey) {
    BatchRun r = Batch("help edit-ogg-comments");
    ASSERT_EQ(r.status, 0);
    // The help text must list keys up to the last custom index, 19.
    for (const char* key : {"CUSTOM_COUNT", "CUSTOM_NAME0", "CUSTOM_VALUE19", "TRACK_VALUE"}) {
        EXPECT_NE(r.output.find(key), std::string::npos) << key;
    }
    // Index 20 is refused with status 2 rather than the 1 a failing file gives above, so the key
    // itself is rejected.
    EXPECT_EQ(Batch("edit-ogg-comments CUSTOM_NAME20=x " + ShellQuote("/nonexistent.ogg")).status,
              2);
}

}  // namespace
}  // namespace tavrik
