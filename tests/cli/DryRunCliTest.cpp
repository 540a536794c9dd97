// tavrik-batch --dry-run over the operations that write their files themselves: image
// operations, tag operations and the slide show. Each dry run is held against the real run it
// describes, over small real files, and must leave every byte, inode and time as it was.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <sstream>

#include "../core/audio/OggFixtures.h"
#include "../core/image/ImageFixtures.h"
#include "BatchRunner.h"
#include "TestFiles.h"
#include "imaging/Codecs.h"
#include "imaging/ImageHeader.h"
#include "imaging/Resample.h"

// Fixture options are written as designated initialisers naming only what a case changes.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace tavrik {
namespace {

namespace fs = std::filesystem;

using test::TempDir;
using test::WriteFile;

// Every entry under a folder with its bytes, inode, size and change times: all a dry run must
// leave as it was (reading may move only the access time).
std::map<std::string, std::string> Snapshot(const std::string& folder) {
    // lstat reads links themselves rather than their targets. Each key is the path below the
    // folder, starting with a slash, and the value holds the inode, mode, size, modification and
    // change times, plus a content hash for regular files. The access time is left out because
    // reading may move it. The folder's own entry is not listed, so creating and then removing a
    // file inside it still compares equal.
    std::map<std::string, std::string> entries;
    for (const auto& e : fs::recursive_directory_iterator(folder)) {
        const std::string path = e.path().string();
        struct stat st {};
        ::lstat(path.c_str(), &st);
        std::ostringstream state;
        state << st.st_ino << ' ' << st.st_mode << ' ' << st.st_size << ' ' << st.st_mtim.tv_sec
              << '.' << st.st_mtim.tv_nsec << ' ' << st.st_ctim.tv_sec << '.' << st.st_ctim.tv_nsec;
        if (S_ISREG(st.st_mode)) state << ' ' << std::hash<std::string>()(test::ReadFile(path));
        entries[path.substr(folder.size())] = state.str();
    }
    return entries;
}

// The output with the folder's path written as DIR.
std::string Normalised(std::string text, const std::string& folder) {
    // Each search resumes at the replaced spot. For example, "/tmp/x/a.png: 40x30" with folder
    // "/tmp/x" becomes "DIR/a.png: 40x30".
    for (size_t at = text.find(folder); at != std::string::npos; at = text.find(folder, at)) {
        text.replace(at, folder.size(), "DIR");
    }
    return text;
}

struct CliRun {
    int status = 0;
    std::string output;
};

// Runs inside the folder and swaps its temporary path for DIR, so expectations can be written
// without knowing where the folder is.
CliRun BatchIn(const TempDir& dir, const std::string& args) {
    CliRun run;
    run.status = test::Batch(dir.Path(), args, &run.output);
    run.output = Normalised(run.output, dir.Path());
    return run;
}

// The lines tavrik-batch writes about itself (errors, stops), without a preview's lines.
std::string ProgramLines(const std::string& output) {
    // rfind with start 0 is a starts-with test. It keeps the program's own lines and drops the
    // preview's, so a dry run and a real run can be compared on their errors alone.
    std::istringstream in(output);
    std::string line, lines;
    while (std::getline(in, line)) {
        if (line.rfind("tavrik-batch: ", 0) == 0) lines += line + "\n";
    }
    return lines;
}

// The small pictures most cases use: a PNG of 40x30 and a JPEG of 64x48.
void WritePictures(const TempDir& dir) {
    // The empty "out" folder is the target of the COPY conversion case.
    SaveImage(test::MakeNumbered(40, 30), dir / "a.png");
    SaveImage(test::MakePhoto(64, 48), dir / "b.jpg");
    fs::create_directory(dir / "out");
}

std::string Audio(size_t size) {
    // Every byte except the first two is 0x80 or above, so no run of them can read as the ASCII
    // letters of a tag.
    std::string a(size, '\0');
    for (size_t i = 0; i < size; ++i) a[i] = static_cast<char>(0x80 + (i * 5) % 60);
    a.replace(0, 2, "\xff\xfb");  // an MPEG frame header
    return a;
}

std::string Field(const std::string& text, size_t width) {
    // Cuts or pads with NUL bytes to exactly `width`. For example, Field("1990", 4) stays "1990",
    // and Field("", 30) gives thirty NULs.
    std::string f = text.substr(0, width);
    f.resize(width, '\0');
    return f;
}

// 3 + 30 + 30 + 30 + 4 + 30 + 1 = 128 bytes: the title, artist, an empty album, the year, an empty
// comment and the genre byte. The tests below show genre 17 printed as Rock.
std::string Id3Tag(const std::string& title, const std::string& artist, unsigned char genre) {
    return "TAG" + Field(title, 30) + Field(artist, 30) + Field("", 30) + Field("1990", 4) +
           Field("", 30) + std::string(1, static_cast<char>(genre));
}

TEST(DryRunCliTest, ImageOperationsPredictWhatTheRunWrites) {
    struct Case {
        std::string args, file;
        PixelSize size;
        std::string format, output;  // output relative to the folder
        PixelSize newSize;
        std::string newFormat;
        std::string note = {};  // after the line: what else the run does
    };
    // Worked numbers: halving the width takes 64x48 to 32x24; fitting 40x30 into 20x20 gives
    // 20x15; the shadow adds 6 to each side; clipping 10 from the left takes 40 to 30 wide.
    const Case cases[] = {
        {"rotate-90-cw", "b.jpg", {64, 48}, "JPG", "b.jpg", {48, 64}, "JPG"},
        {"flip-vertical", "a.png", {40, 30}, "PNG", "a.png", {40, 30}, "PNG"},
        {"resize WIDTH=50 HEIGHT=-1 WIDTH_UNIT=1 FILTER=5",
         "b.jpg",
         {64, 48},
         "JPG",
         "b.jpg",
         {32, 24},
         "JPG"},
        {"resize BOUNDING_RECT=1 WIDTH=20 HEIGHT=20",
         "a.png",
         {40, 30},
         "PNG",
         "a.png",
         {20, 15},
         "PNG"},
        {"soft-shadow", "a.png", {40, 30}, "PNG", "a.png", {46, 36}, "PNG"},
        {"clip CLIP_FROM=LEFT PIXELS=10", "a.png", {40, 30}, "PNG", "a.png", {30, 30}, "PNG"},
        // Clipping a whole side leaves the picture as it is.
        {"clip PIXELS=30", "a.png", {40, 30}, "PNG", "a.png", {40, 30}, "PNG"},
        {"convert-image-format FORMAT=GIF",
         "b.jpg",
         {64, 48},
         "JPG",
         "b.gif",
         {64, 48},
         "GIF",
         " (the source is removed)"},
        {"convert-image-format FORMAT=BMP TARGET_TYPE=COPY TARGET_DIR=out",
         "a.png",
         {40, 30},
         "PNG",
         "out/a.bmp",
         {40, 30},
         "BMP"},
    };
    auto sizeText = [](PixelSize s) {
        return std::to_string(s.width) + "x" + std::to_string(s.height);
    };
    for (const Case& c : cases) {
        // Each case gets two identical folders: one for the dry run, which must stay untouched,
        // and one for the real run, whose output checks the prediction.
        SCOPED_TRACE(c.args);
        TempDir dry, real;
        WritePictures(dry);
        WritePictures(real);
        const auto before = Snapshot(dry.Path());

        const CliRun preview = BatchIn(dry, "--dry-run " + c.args + " " + c.file);
        EXPECT_EQ(preview.status, 0);
        // The preview is one line: the source with its size and format, then the target with its
        // size and format, then the case's note.
        EXPECT_EQ(preview.output, "DIR/" + c.file + ": " + sizeText(c.size) + " " + c.format +
                                      " -> DIR/" + c.output + " " + sizeText(c.newSize) + " " +
                                      c.newFormat + c.note + "\n");
        EXPECT_EQ(Snapshot(dry.Path()), before);

        // The real run's written file is checked by reading its header and sniffing its format,
        // not by trusting the preview.
        ASSERT_EQ(BatchIn(real, "-q " + c.args + " " + c.file).status, 0);
        const ImageSize written = ReadImageSize(real / c.output);
        EXPECT_EQ(sizeText({written.width, written.height}), sizeText(c.newSize));
        EXPECT_EQ(FindFormat(SniffImageFormat(real / c.output))->code, c.newFormat);
    }
}

TEST(DryRunCliTest, FailsWhereAndAsTheRunFails) {
    using Setup = std::function<void(const TempDir&)>;
    struct Case {
        std::string name;
        Setup setup;
        std::string args;
        std::string message;  // a part of the run's error
    };
    const Setup pictures = WritePictures;
    const Case cases[] = {
        {"no picture",
         [](const TempDir& d) {
             WritePictures(d);
             WriteFile(d / "bad.png", "not a picture at all");
         },
         "rotate-90-cw a.png bad.png b.jpg", "stopped at DIR/bad.png: "},
        {"clip beyond the picture", pictures, "clip PIXELS=31 a.png",
         "Cannot clip 31 pixels from an image that is only 30 pixels high"},
        {"read-only picture",
         [](const TempDir& d) {
             WritePictures(d);
             ::chmod((d / "a.png").c_str(), 0444);
         },
         "soft-shadow b.jpg a.png", "Cannot create file DIR/a.png"},
        {"conversion over a file",
         [](const TempDir& d) {
             WritePictures(d);
             WriteFile(d / "a.gif", "someone's file");
         },
         "convert-image-format FORMAT=GIF a.png", "which already exists"},
        {"two conversions to one name",
         [](const TempDir& d) {
             SaveImage(test::MakePhoto(8, 8), d / "c.bmp");
             SaveImage(test::MakePhoto(8, 8), d / "c.tga");
         },
         "convert-image-format FORMAT=PNG c.bmp c.tga", "would both be converted to DIR/c.png"},
        {"copies into a folder that cannot be made", pictures,
         "convert-image-format FORMAT=PNG TARGET_TYPE=COPY TARGET_DIR=b.jpg/none a.png",
         "Cannot create the folder DIR/b.jpg/none: Not a directory."},
        {"not an MP3",
         [](const TempDir& d) {
             WriteFile(d / "song.mp3", Audio(500));
             WriteFile(d / "notes.mp3", "just text, long enough to be read");
         },
         "edit-id3-tags ARTIST_VALUE=X song.mp3 notes.mp3", "DIR/notes.mp3 is not an MP3 file"},
        {"read-only MP3",
         [](const TempDir& d) {
             WriteFile(d / "song.mp3", Audio(500) + Id3Tag("T", "A", 17));
             ::chmod((d / "song.mp3").c_str(), 0444);
         },
         "remove-id3-tags song.mp3", "Cannot open file DIR/song.mp3"},
        {"not an Ogg stream", [](const TempDir& d) { WriteFile(d / "song.ogg", Audio(500)); },
         "edit-ogg-comments TITLE_VALUE=T song.ogg", "Cannot open DIR/song.ogg: not an Ogg stream"},
        {"show over its pictures", pictures, "slideshow KIND=WEBSITE TARGET_DIR=. a.png b.jpg",
         "holds the picture DIR/a.png"},
        {"show with a picture it cannot scale",
         [](const TempDir& d) {
             WritePictures(d);
             WriteFile(d / "bad.png", "not a picture at all");
         },
         "slideshow KIND=WEBSITE TARGET_DIR=show a.png bad.png",
         "The picture DIR/bad.png could not be scaled for the slide show"},
    };
    // Each case runs for real and must exit 1 with its message. The dry run must match that status
    // and those program lines, and leave its own folder as it was.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dry, real;
        c.setup(dry);
        c.setup(real);
        const auto before = Snapshot(dry.Path());

        const CliRun preview = BatchIn(dry, "--dry-run " + c.args);
        const CliRun run = BatchIn(real, "-q " + c.args);
        EXPECT_EQ(run.status, 1) << run.output;
        EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
        EXPECT_EQ(preview.status, run.status);
        EXPECT_EQ(ProgramLines(preview.output), ProgramLines(run.output)) << preview.output;
        EXPECT_EQ(Snapshot(dry.Path()), before);
    }
}

TEST(DryRunCliTest, KeepGoingDescribesEveryFileAroundAFailure) {
    TempDir dir;
    WritePictures(dir);
    WriteFile(dir / "bad.png", "not a picture at all");
    // With --keep-going, the failing bad.png is reported as left unchanged and a.png is still
    // previewed. The summary counts 1 changed and 1 failed, and the exit is 1.
    const CliRun run = BatchIn(dir, "--dry-run --keep-going rotate-180 bad.png a.png");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.output.find("tavrik-batch: DIR/bad.png: left unchanged ("), std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("DIR/a.png: 40x30 PNG -> DIR/a.png 40x30 PNG\n"), std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("1 changed, 0 unchanged, 0 skipped, 1 failed"), std::string::npos)
        << run.output;
}

TEST(DryRunCliTest, Id3EditsListTheFieldsThatWouldChange) {
    TempDir dir;
    WriteFile(dir / "tagged.mp3", Audio(600) + Id3Tag("Kept", "Old", 17));
    WriteFile(dir / "plain.mp3", Audio(600));
    // same.mp3 already holds the requested artist, and genre 13 matches Pop, so its tag would not
    // change.
    WriteFile(dir / "same.mp3", Audio(600) + Id3Tag("Kept", "Say \"hi\"", 13));
    const auto before = Snapshot(dir.Path());

    // gone.mp3 does not exist. Its line comes before any preview line, and it counts as skipped
    // rather than failed.
    CliRun run = BatchIn(dir,
                         "--dry-run --report r.json edit-id3-tags "
                         "ARTIST_VALUE='Say \"hi\"' GENRE_VALUE=Pop tagged.mp3 plain.mp3 same.mp3 "
                         "gone.mp3");
    // A named file that is not there is said, counted and makes the exit status 1.
    EXPECT_EQ(run.status, 1);
    // Values are shown quoted with inner quotes escaped. Only fields that change are listed for
    // tagged.mp3, while a new tag for plain.mp3 takes the file name as its title.
    EXPECT_EQ(run.output,
              "tavrik-batch: gone.mp3: not found\n"
              "DIR/tagged.mp3:\n"
              "  ARTIST: \"Old\" -> \"Say \\\"hi\\\"\"\n"
              "  GENRE: \"Rock\" -> \"Pop\"\n"
              "DIR/plain.mp3: a new ID3v1 tag\n"
              "  TITLE: (none) -> \"plain.mp3\"\n"
              "  ARTIST: (none) -> \"Say \\\"hi\\\"\"\n"
              "  GENRE: (none) -> \"Pop\"\n"
              "DIR/same.mp3: the ID3v1 tag stays as it is\n"
              "2 changed, 1 unchanged, 1 skipped, 0 failed\n");
    // Even a dry run writes the --report file, so it is removed before the final snapshot
    // comparison.
    const std::string report = test::ReadFile(dir / "r.json");
    for (const char* part : {"\"DIR/tagged.mp3\", \"status\": \"changed\"",
                             "\"DIR/same.mp3\", \"status\": \"unchanged\"",
                             "\"DIR/gone.mp3\", \"status\": \"skipped\""}) {
        EXPECT_NE(Normalised(report, dir.Path()).find(part), std::string::npos) << report;
    }

    run = BatchIn(dir, "--dry-run remove-id3-tags tagged.mp3 plain.mp3");
    EXPECT_EQ(run.status, 0);
    // Removal lists only the fields that hold text, so the empty album and comment are not named.
    // A file without a tag is reported as unchanged, with exit 0.
    EXPECT_EQ(run.output,
              "DIR/tagged.mp3: the ID3v1 tag is removed\n"
              "  TITLE: \"Kept\" -> (removed)\n"
              "  ARTIST: \"Old\" -> (removed)\n"
              "  YEAR: \"1990\" -> (removed)\n"
              "  GENRE: \"Rock\" -> (removed)\n"
              "DIR/plain.mp3: no ID3v1 tag; nothing changes\n");
    fs::remove(dir / "r.json");
    EXPECT_EQ(Snapshot(dir.Path()), before);
}

TEST(DryRunCliTest, AFileThatIsGoneIsSkippedByTheRunAsByTheDryRun) {
    // The tag edit is given a path with nothing behind it: it writes nothing, and the report
    // must not call that a change.
    TempDir dir;
    WriteFile(dir / "plain.mp3", Audio(600));
    // The same command runs first as a dry run and then for real in one folder. Both must report
    // gone.mp3 as skipped with the reason "not found" and plain.mp3 as changed.
    for (const char* dry : {"--dry-run ", ""}) {
        const CliRun run =
            BatchIn(dir, std::string(dry) +
                             "--report r.json edit-id3-tags GENRE_VALUE=Pop plain.mp3 gone.mp3");
        EXPECT_EQ(run.status, 1) << dry << run.output;
        const std::string report = Normalised(test::ReadFile(dir / "r.json"), dir.Path());
        EXPECT_NE(
            report.find("\"DIR/gone.mp3\", \"status\": \"skipped\", \"reason\": \"not found\""),
            std::string::npos)
            << dry << report;
        EXPECT_NE(report.find("\"DIR/plain.mp3\", \"status\": \"changed\""), std::string::npos)
            << dry << report;
    }
    EXPECT_FALSE(fs::exists(dir / "gone.mp3"));
}

TEST(DryRunCliTest, OggEditListsTheCommentsThatWouldChange) {
    TempDir dir;
    // song.ogg has ARTIST and a comment X that is not among the edited names. done.ogg already
    // holds every standard name the edit sets.
    WriteFile(dir / "song.ogg",
              test::EncodeTone({.seconds = 1.0, .comments = {"ARTIST=Band", "X=y"}}));
    WriteFile(dir / "done.ogg",
              test::EncodeTone({.seconds = 1.0,
                                .comments = {"TITLE=Tune", "ARTIST=", "ALBUM=", "TRACKNUMBER=",
                                             "DATE=", "GENRE=", "COMMENT="}}));
    const auto before = Snapshot(dir.Path());

    const CliRun run =
        BatchIn(dir,
                "--dry-run edit-ogg-comments TITLE_VALUE=Tune CUSTOM_NAME0=MOOD CUSTOM_VALUE0=calm "
                "song.ogg done.ogg");
    EXPECT_EQ(run.status, 0);
    // X is removed, the standard names missing from song.ogg are added with empty values, and
    // ARTIST, already present, is not listed. done.ogg gains only the custom MOOD comment.
    EXPECT_EQ(run.output,
              "DIR/song.ogg:\n"
              "  TITLE: (none) -> \"Tune\"\n"
              "  ALBUM: (none) -> \"\"\n"
              "  TRACKNUMBER: (none) -> \"\"\n"
              "  DATE: (none) -> \"\"\n"
              "  GENRE: (none) -> \"\"\n"
              "  COMMENT: (none) -> \"\"\n"
              "  MOOD: (none) -> \"calm\"\n"
              "  X: \"y\" -> (removed)\n"
              "DIR/done.ogg:\n"
              "  MOOD: (none) -> \"calm\"\n");
    // Without the custom comment, done.ogg already matches, so it gets a single "stay as they are"
    // line.
    const CliRun same = BatchIn(dir, "--dry-run edit-ogg-comments TITLE_VALUE=Tune done.ogg");
    EXPECT_EQ(same.output, "DIR/done.ogg: the comments stay as they are\n");
    EXPECT_EQ(Snapshot(dir.Path()), before);
}

// The files under a folder, relative to it, folders left out.
std::set<std::string> FilesUnder(const std::string& folder) {
    std::set<std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(folder)) {
        // The cut drops the folder path and its slash, so the names match the preview lines with
        // "DIR/show/" removed.
        if (e.is_regular_file()) files.insert(e.path().string().substr(folder.size() + 1));
    }
    return files;
}

TEST(DryRunCliTest, SlideShowListsTheFilesTheRunWrites) {
    TempDir dry, real;
    for (const TempDir* d : {&dry, &real}) {
        WritePictures(*d);
        WriteFile(*d / "notes.txt", "not a picture");
    }
    const auto before = Snapshot(dry.Path());
    const std::string args =
        "slideshow KIND=WEBSITE TITLE=Trip CREATE_INDEX=1 TARGET_DIR=show a.png notes.txt b.jpg";

    const CliRun preview = BatchIn(dry, "--dry-run " + args);
    ASSERT_EQ(preview.status, 0) << preview.output;
    // The preview lists the index, the navigation pictures, and then, for each picture, its small
    // copy, its copy and its page. notes.txt is left out and does not use up a page number, so
    // b.jpg gets 1.html.
    EXPECT_EQ(preview.output,
              "DIR/show/index.html\n"
              "DIR/show/navpics/index.png\nDIR/show/navpics/first.png\n"
              "DIR/show/navpics/previous.png\nDIR/show/navpics/next.png\n"
              "DIR/show/navpics/last.png\n"
              "DIR/show/small_a.png\nDIR/show/a.png\nDIR/show/0.html\n"
              "DIR/notes.txt: not a picture; left out of the show\n"
              "DIR/show/small_b.jpg\nDIR/show/b.jpg\nDIR/show/1.html\n");
    EXPECT_EQ(Snapshot(dry.Path()), before);  // no folder made either

    ASSERT_EQ(BatchIn(real, "-q " + args).status, 0);
    std::set<std::string> listed;
    std::istringstream lines(preview.output);
    for (std::string line; std::getline(lines, line);) {
        // "DIR/show/" is 9 characters long. The notes.txt line starts with "DIR/notes.txt", so it
        // is not counted as a written file.
        if (line.rfind("DIR/show/", 0) == 0) listed.insert(line.substr(9));
    }
    // Every file the real run wrote must have been listed by the preview, and nothing more.
    EXPECT_EQ(listed, FilesUnder(real / "show"));
}

}  // namespace
}  // namespace tavrik
