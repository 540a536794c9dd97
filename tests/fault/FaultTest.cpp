// tavrik-batch with file calls failing the way a full or failing disk makes them fail: the file
// is left as it was (or, where it may not be, a complete copy of its new content is named), the
// message gives the system's reason, and no temporary is left behind.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "FaultFiles.h"
#include "OggFixtures.h"
#include "TestFiles.h"

namespace tavrik::test {
namespace {

const std::string kFindReplace = "find-replace FIND=harbor REPLACE=seaport -- ";

// The page and what an undisturbed run makes of it.
struct PageFixture {
    TempDir dir;
    std::string page = dir / "page.html";
    std::string before = Page(300000, 1);
    std::string after;

    PageFixture() {
        WriteFile(dir / "reference.html", before);
        EXPECT_EQ(RunCommand(std::string(TAVRIK_BATCH_PATH) + " --quiet " + kFindReplace +
                             ShellQuote(dir / "reference.html")),
                  0);
        after = ReadFile(dir / "reference.html");
        ::unlink((dir / "reference.html").c_str());
        WriteFile(page, before);
    }
};

struct FaultCase {
    const char* name;
    const char* settings;
    const char* reason;
    bool linked = false;  // the page has a second hard link
};

class FileFaultTest : public ::testing::TestWithParam<FaultCase> {};

TEST_P(FileFaultTest, FailingCallLeavesThePageAsItWasAndSaysWhy) {
    const FaultCase& c = GetParam();
    PageFixture f;
    if (c.linked) ASSERT_EQ(::link(f.page.c_str(), (f.dir / "link.html").c_str()), 0);
    std::string output;
    EXPECT_EQ(FaultyBatch(std::string("TAVRIK_FAULT_PATH=page.html ") + c.settings,
                          kFindReplace + ShellQuote(f.page), &output),
              1)
        << output;
    EXPECT_NE(output.find(f.page), std::string::npos) << output;
    EXPECT_NE(output.find(c.reason), std::string::npos) << output;
    EXPECT_TRUE(Holds(f.page, f.before));
    const std::vector<std::string> names = c.linked
                                               ? std::vector<std::string>{"link.html", "page.html"}
                                               : std::vector<std::string>{"page.html"};
    EXPECT_EQ(NamesIn(f.dir.Path()), names);
}

INSTANTIATE_TEST_SUITE_P(
    Calls, FileFaultTest,
    ::testing::Values(
        // A read that returns short just before the error must not pass for the file's end.
        FaultCase{"ReadErrorPartWay",
                  "TAVRIK_FAULT_OP=read TAVRIK_FAULT_AFTER=101683 TAVRIK_READ_CHUNK=65536",
                  "Input/output error"},
        FaultCase{"DiskFullWhileWriting",
                  "TAVRIK_FAULT_OP=write TAVRIK_FAULT_AFTER=70000 TAVRIK_FAULT_ERRNO=ENOSPC",
                  "No space left on device; the file is unchanged"},
        FaultCase{"DiskFullAtTheFirstByte", "TAVRIK_FAULT_OP=write TAVRIK_FAULT_ERRNO=ENOSPC",
                  "No space left on device; the file is unchanged"},
        FaultCase{"CloseReportsALostWrite", "TAVRIK_FAULT_OP=close",
                  "Input/output error; the file is unchanged"},
        FaultCase{"RenameFails", "TAVRIK_FAULT_OP=rename TAVRIK_FAULT_ERRNO=EROFS",
                  "Read-only file system; the file is unchanged"},
        // A page with two links is copied into only from a complete, synced temporary.
        FaultCase{"LinkedPageDiskFullInTheTemporary",
                  "TAVRIK_FAULT_OP=write TAVRIK_FAULT_AFTER=70000 TAVRIK_FAULT_ERRNO=ENOSPC",
                  "No space left on device; the file is unchanged", true},
        FaultCase{"LinkedPageSyncFails", "TAVRIK_FAULT_OP=fsync",
                  "Input/output error; the file is unchanged", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FileFaultTest, ShortReadsAreNotTheEndOfTheFile) {
    // Reads of at most 4 KiB, as a 2 GiB file gives past 0x7ffff000 bytes per call.
    PageFixture f;
    std::string output;
    ASSERT_EQ(FaultyBatch("TAVRIK_READ_CHUNK=4096", kFindReplace + ShellQuote(f.page), &output), 0)
        << output;
    EXPECT_TRUE(Holds(f.page, f.after));
}

TEST(FileFaultTest, HardLinkedPageKeepsACompleteNamedCopyAndTheNextRunFinishesIt) {
    PageFixture f;
    const std::string link = f.dir / "link.html";
    ASSERT_EQ(::link(f.page.c_str(), link.c_str()), 0);
    // The temporary (".page.html.tvk...") is written; the copy into the page itself fails.
    std::string output;
    ASSERT_EQ(FaultyBatch("TAVRIK_FAULT_PATH=/page.html TAVRIK_FAULT_OP=write "
                          "TAVRIK_FAULT_AFTER=100000 TAVRIK_FAULT_ERRNO=ENOSPC",
                          kFindReplace + ShellQuote(f.page), &output),
              1)
        << output;
    EXPECT_NE(output.find("No space left on device"), std::string::npos) << output;
    const std::vector<std::string> kept = TemporariesIn(f.dir.Path());
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_NE(output.find("the next run over its folder finishes it from " + f.dir / kept[0]),
              std::string::npos)
        << output;
    EXPECT_EQ(ContentOfCopy(f.dir / kept[0]), f.after);

    // Any later run over the folder finishes the copy before it reads the page.
    ASSERT_EQ(
        RunCommand(std::string(TAVRIK_BATCH_PATH) + " --quiet " + kFindReplace + ShellQuote(f.page),
                   &output),
        0)
        << output;
    EXPECT_NE(output.find("Finished the interrupted rewrite of " + f.page), std::string::npos);
    EXPECT_TRUE(Holds(f.page, f.after));
    struct stat a, b;
    ASSERT_EQ(::stat(f.page.c_str(), &a), 0);
    ASSERT_EQ(::stat(link.c_str(), &b), 0);
    EXPECT_EQ(a.st_ino, b.st_ino);
    EXPECT_EQ(NamesIn(f.dir.Path()), (std::vector<std::string>{"link.html", "page.html"}));
}

TEST(FileFaultTest, FailingClosingSyncFailsTheRunAndNamesTheFolder) {
    PageFixture f;
    std::string output;
    EXPECT_EQ(FaultyBatch("TAVRIK_FAULT_OP=syncfs", kFindReplace + ShellQuote(f.page), &output), 1)
        << output;
    EXPECT_NE(output.find(f.dir.Path()), std::string::npos) << output;
    EXPECT_NE(output.find("Input/output error"), std::string::npos) << output;
    EXPECT_NE(output.find("the run's files may not be on disk"), std::string::npos) << output;
}

// A sync made while the run goes (each 8 MiB committed) that fails is reported at the end,
// though the closing sync, asked later, might not see the error again.
TEST(FileFaultTest, FailingSyncDuringTheRunFailsTheRun) {
    TempDir dir;
    std::string pages;
    for (int i = 0; i < 12; ++i) {
        const std::string page = dir / ("page" + std::to_string(i) + ".html");
        WriteFile(page, Page(1 << 20, i));
        pages += " " + ShellQuote(page);
    }
    std::string output;
    EXPECT_EQ(FaultyBatch("TAVRIK_FAULT_OP=foldersync", kFindReplace + pages, &output), 1)
        << output;
    EXPECT_NE(output.find("Cannot sync the file system of " + dir.Path()), std::string::npos)
        << output;
    EXPECT_NE(output.find("the run's files may not be on disk"), std::string::npos) << output;
}

// A file that gets a second hard link during the run is rewritten in place (its links stay
// shared); its undo snapshot, planned as a link to the old inode, is a copy then, and undo
// really puts the old content back.
TEST(FileFaultTest, HardLinkAddedDuringTheRunIsStillUndone) {
    PageFixture f;
    const std::string archive = f.dir / "run.undo";
    std::string output;
    ASSERT_EQ(FaultyBatch(
                  "TAVRIK_FAULT_OP=link TAVRIK_FAULT_PATH=" + ShellQuote(f.page),
                  "--undo-archive " + ShellQuote(archive) + " " + kFindReplace + ShellQuote(f.page),
                  &output),
              0)
        << output;
    const std::string link = f.page + ".link";
    struct stat page, second;
    ASSERT_EQ(::stat(f.page.c_str(), &page), 0);
    ASSERT_EQ(::stat(link.c_str(), &second), 0) << "the shim added no link";
    EXPECT_EQ(page.st_ino, second.st_ino);
    EXPECT_TRUE(Holds(f.page, f.after));

    ASSERT_EQ(RunCommand(std::string(TAVRIK_BATCH_PATH) + " undo " + ShellQuote(archive), &output),
              0)
        << output;
    EXPECT_TRUE(Holds(f.page, f.before));
    EXPECT_TRUE(TemporariesIn(f.dir.Path()).empty());
}

// A file named like one of our complete copies, but with no record of ours, is never copied
// over the file its name points at, though that file sits beside a queued one.
TEST(FileFaultTest, PlantedCopyIsLeftAloneAndNamed) {
    PageFixture f;
    const std::string other = f.dir / "other.html";
    const std::string planted = f.dir / ".other.html.tvk0123456789ab.new";
    WriteFile(other, "the user's other page");
    WriteFile(planted, "planted content");
    std::string output;
    ASSERT_EQ(
        RunCommand(std::string(TAVRIK_BATCH_PATH) + " --quiet " + kFindReplace + ShellQuote(f.page),
                   &output),
        0)
        << output;
    EXPECT_EQ(ReadFile(other), "the user's other page");
    EXPECT_EQ(ReadFile(planted), "planted content");
    EXPECT_NE(output.find(planted + " is named like an interrupted rewrite of " + other),
              std::string::npos)
        << output;
    EXPECT_TRUE(Holds(f.page, f.after));
}

// A page named twice on the command line (a symbolic link to it) is replaced once: "harbor"
// becomes "seaport", not "seaseaport".
TEST(FileFaultTest, PageNamedTwiceIsProcessedOnce) {
    PageFixture f;
    const std::string alias = f.dir / "alias.html";
    ASSERT_EQ(::symlink("page.html", alias.c_str()), 0);
    std::string output;
    ASSERT_EQ(RunCommand(std::string(TAVRIK_BATCH_PATH) +
                             " --quiet find-replace FIND=harbor "
                             "REPLACE=harborharbor -- " +
                             ShellQuote(f.page) + " " + ShellQuote(alias),
                         &output),
              0)
        << output;
    EXPECT_EQ(ReadFile(f.page).find("harborharborharbor"), std::string::npos);
    EXPECT_NE(ReadFile(f.page).find("harborharbor"), std::string::npos);
    EXPECT_NE(output.find(alias + ": left unchanged (named twice)"), std::string::npos) << output;
}

TEST(FileFaultTest, OggRewriteNeverTouchesAFileNamedLikeItsOldTemporary) {
    TempDir dir;
    const std::string song = dir / "song.ogg";
    const std::string mine = dir / "song.ogg.temp";
    ToneOptions tone;
    tone.seconds = 0.5;
    const std::string audio = EncodeTone(tone);
    WriteFile(song, audio);
    WriteFile(mine, "a file of the user's");
    std::string output;
    ASSERT_EQ(RunCommand(std::string(TAVRIK_BATCH_PATH) +
                             " --quiet edit-ogg-comments TITLE=1 TITLE_VALUE=Intro -- " +
                             ShellQuote(song) + " " + ShellQuote(mine),
                         &output),
              1)
        << output;  // the queued .temp file is no Ogg stream: the run stops there
    EXPECT_FALSE(ReadFile(song) == audio);
    EXPECT_EQ(ReadFile(mine), "a file of the user's");
    EXPECT_EQ(NamesIn(dir.Path()), (std::vector<std::string>{"song.ogg", "song.ogg.temp"}));

    // A full disk while the new stream is written leaves the song as it was.
    WriteFile(song, audio);
    ASSERT_EQ(
        FaultyBatch("TAVRIK_FAULT_PATH=song.ogg TAVRIK_FAULT_OP=write "
                    "TAVRIK_FAULT_AFTER=3000 TAVRIK_FAULT_ERRNO=ENOSPC",
                    "edit-ogg-comments TITLE=1 TITLE_VALUE=Intro -- " + ShellQuote(song), &output),
        1);
    EXPECT_NE(output.find("No space left on device"), std::string::npos) << output;
    EXPECT_TRUE(Holds(song, audio));
    EXPECT_EQ(NamesIn(dir.Path()), (std::vector<std::string>{"song.ogg", "song.ogg.temp"}));
}

}  // namespace
}  // namespace tavrik::test
