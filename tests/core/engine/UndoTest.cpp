/*
 * Tests TUndo, the snapshot taker a TQueue calls before each text pass. Each fixture pass writes
 * "v<n>" to the queued page under the description "Run <n>". TUndo files an archive of the queued
 * files before the pass and reports its state to an IUndoView. Undo then restores the files,
 * newest pass first, and updates the view's caption, hint and enabled flag. The queue must be
 * given the undo object as its snapshot taker before a pass, or nothing is archived.
 */
#include "engine/Undo.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "TestFiles.h"
#include "base/Errors.h"
#include "engine/Queue.h"
#include "platform/ProgramFolder.h"

namespace tavrik {
namespace {

using test::Exists;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;

// Keeps whatever TUndo last sent. The "?" defaults show whether TUndo set the action itself, as it
// does when it is constructed.
struct FakeUndoView : IUndoView {
    std::string caption = "?", hint = "?";
    bool enabled = true;
    std::vector<std::string> errors;
    void SetUndoAction(const std::string& c, const std::string& h, bool e) override {
        caption = c;
        hint = h;
        enabled = e;
    }
    // Errors pile up rather than replace one another, so a test can check that exactly one report
    // was made.
    void ShowUndoError(const std::string& text) override { errors.push_back(text); }
};

// A queue over one page in a temporary folder, with the undo store beside it.
struct UndoFixture : ::testing::Test {
    // Pages and archives live in separate temporary folders, so archive names such as "1.dat" can
    // be checked on their own.
    TempDir files, archives;
    TQueue queue;
    FakeUndoView view;
    std::string page = files / "page.htm";

    void SetUp() override {
        WriteFile(page, "v0");
        queue.Add(page);
    }
    // One text pass that writes "v<n>" and is named "Run <n>".
    void Run(TUndo& undo, int n) {
        // Each test builds its own TUndo, so it is attached again before every pass.
        queue.SetSnapshotTaker(&undo);
        // The pages read back as "v<n>\r\n" after a pass, so the pass ends the text with a line
        // break. Only the starting "v0" has none.
        queue.TextPass(
            [n](const std::string&, const std::string&) { return "v" + std::to_string(n); },
            "_DESCRIPTION=Run " + std::to_string(n));
    }
};

// Nothing is held yet, so the view gets the bare "Undo" and is disabled.
TEST_F(UndoFixture, StartsDisabledAndShowsTheNewestDescription) {
    TUndo undo(queue, archives.Path(), &view);
    EXPECT_EQ(view.caption, "Undo");
    EXPECT_FALSE(view.enabled);
    Run(undo, 1);
    EXPECT_EQ(view.caption, "Undo Run 1");
    // The hint separates "Undo" from the description with two spaces, where the caption uses one.
    EXPECT_EQ(view.hint, "Undo  Run 1");  // two spaces in the hint
    EXPECT_TRUE(view.enabled);
    EXPECT_TRUE(undo.Undo());
    EXPECT_EQ(ReadFile(page), "v0");
    EXPECT_EQ(view.caption, "Undo");
    EXPECT_EQ(view.hint, "Undo");
    EXPECT_FALSE(view.enabled);
    // Undoing the only held step deletes its archive, which was the first one named, "1.dat".
    EXPECT_FALSE(Exists(archives / "1.dat"));
}

// With five levels, six runs keep only the snapshots taken before runs 2 to 6, and the one taken
// before Run 1 is dropped.
TEST_F(UndoFixture, FiveLevelsKeepTheLastFiveRunsAndUndoThemNewestFirst) {
    TUndo undo(queue, archives.Path(), &view);
    undo.SetLevels(5);
    for (int n = 1; n <= 6; ++n) Run(undo, n);
    ASSERT_EQ(undo.Archives().size(), 5u);
    for (int expected = 5; expected >= 1; --expected) {
        // The caption names the newest held step. Undoing "Run 6" brings back the content it
        // replaced, "v5\r\n", and so on down to "v1\r\n".
        EXPECT_EQ(view.caption, "Undo Run " + std::to_string(expected + 1));
        ASSERT_TRUE(undo.Undo());
        EXPECT_EQ(ReadFile(page), "v" + std::to_string(expected) + "\r\n");
    }
    EXPECT_FALSE(view.enabled);
    EXPECT_EQ(view.caption, "Undo");
    // Undo with an empty store still returns true.
    EXPECT_TRUE(undo.Undo());  // nothing held: nothing happens
}

// At zero levels a pass archives nothing, but the setting does not clear steps already held.
TEST_F(UndoFixture, ZeroLevelsTakesNoSnapshotButHeldOnesCanStillBeUndone) {
    TUndo undo(queue, archives.Path(), &view);
    undo.SetLevels(0);
    Run(undo, 1);
    EXPECT_FALSE(undo.CanUndo());
    EXPECT_FALSE(view.enabled);

    undo.SetLevels(3);
    Run(undo, 2);
    undo.SetLevels(0);
    Run(undo, 3);
    // Run 3 ran at zero levels, so only the snapshot from before Run 2 is held. Undoing it skips
    // past "v3" straight back to "v1".
    ASSERT_EQ(undo.Descriptions(), std::vector<std::string>{"Run 2"});
    ASSERT_TRUE(undo.Undo());
    EXPECT_EQ(ReadFile(page), "v1\r\n");
}

TEST_F(UndoFixture, LoweringLevelsDropsTheOldestOnTheNextRun) {
    TUndo undo(queue, archives.Path(), &view);
    for (int n = 1; n <= 4; ++n) Run(undo, n);
    // Archives lists the newest first, so before[0] is the snapshot from before Run 4.
    std::vector<std::string> before = undo.Archives();
    undo.SetLevels(2);
    // The lower limit takes effect when Run 5 adds its snapshot, leaving that one and Run 4's.
    Run(undo, 5);
    EXPECT_EQ(undo.Descriptions(), (std::vector<std::string>{"Run 5", "Run 4"}));
    // The three oldest archives are gone; the newest kept one is still there.
    EXPECT_TRUE(Exists(before[0]));
    for (size_t i = 1; i < before.size(); ++i) {
        // The new archive for Run 5 may reuse the name of one just deleted, so that name is not
        // expected to be gone.
        if (before[i] != undo.Archives()[0]) EXPECT_FALSE(Exists(before[i])) << before[i];
    }
}

TEST_F(UndoFixture, SkipsLeftoverArchiveNamesAndKeepsThemAtExit) {
    // A file already named "1.dat" makes TUndo skip that number.
    WriteFile(archives / "1.dat", "left from a crash");
    {
        TUndo undo(queue, archives.Path(), &view);
        EXPECT_EQ(undo.NextArchiveName(), archives / "2.dat");
        Run(undo, 1);
        EXPECT_EQ(undo.Archives().front(), archives / "2.dat");
    }
    // Destroying the store removes only the archives it made, and the leftover file stays.
    EXPECT_TRUE(Exists(archives / "1.dat"));
    EXPECT_FALSE(Exists(archives / "2.dat"));  // deleted with the store
}

TEST_F(UndoFixture, RestoresContentTimeModeAndRecreatesDeletedFilesAndFolders) {
    std::string deep = files / "sub/dir/deep.htm";
    WriteFile(deep, "deep\n");
    // An unusual mode, so a restored file can be told apart from one made with default
    // permissions.
    chmod(deep.c_str(), 0604);
    // UTIME_OMIT leaves the access time alone. The modification time is set to a fixed second plus
    // nanoseconds, to check that restoring keeps nanosecond precision.
    timespec times[2] = {{0, UTIME_OMIT}, {1000000000, 123456789}};
    ASSERT_EQ(utimensat(AT_FDCWD, page.c_str(), times, 0), 0);
    queue.Add(deep);
    TUndo undo(queue, archives.Path(), &view);
    Run(undo, 1);
    ASSERT_EQ(ReadFile(page), "v1\r\n");
    // Deletes the folder chain holding deep.htm, so Undo must create "sub/dir" again before
    // writing the file back.
    ASSERT_EQ(system(("rm -rf " + test::ShellQuote(files / "sub")).c_str()), 0);

    ASSERT_TRUE(undo.Undo());
    EXPECT_EQ(ReadFile(page), "v0");
    EXPECT_EQ(ReadFile(deep), "deep\n");
    struct stat st;
    ASSERT_EQ(stat(page.c_str(), &st), 0);
    EXPECT_EQ(st.st_mtim.tv_sec, 1000000000);
    EXPECT_EQ(st.st_mtim.tv_nsec, 123456789);
    ASSERT_EQ(stat(deep.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0604u);
}

// Five more pages are queued after page.htm. The snapshot is taken before the pass starts, so one
// undo step covers every file even though the pass throws partway.
TEST_F(UndoFixture, FailedRunIsStillCoveredForEveryFile) {
    std::vector<std::string> pages;
    for (int i = 1; i <= 5; ++i) {
        pages.push_back(files / ("p" + std::to_string(i) + ".htm"));
        WriteFile(pages.back(), "before " + std::to_string(i));
        queue.Add(pages.back());
    }
    TUndo undo(queue, archives.Path(), &view);
    queue.SetSnapshotTaker(&undo);
    int calls = 0;
    EXPECT_THROW(queue.TextPass(
                     [&](const std::string&, const std::string&) -> std::string {
                         // The fourth call falls on p3.htm, after page.htm, p1 and p2 have been
                         // handled. Fail throws TavrikError, and EXPECT_THROW catches it.
                         if (++calls == 4) Fail("broken");  // page.htm is file 1
                         return "after";
                     },
                     "_DESCRIPTION=Break"),
                 TavrikError);
    ASSERT_TRUE(undo.Undo());
    for (int i = 1; i <= 5; ++i) EXPECT_EQ(ReadFile(pages[i - 1]), "before " + std::to_string(i));
    EXPECT_EQ(ReadFile(page), "v0");
}

TEST_F(UndoFixture, DamagedArchiveIsRefusedBeforeOverwritingAndKept) {
    TUndo undo(queue, archives.Path(), &view);
    Run(undo, 1);
    std::string archive = undo.Archives().front();
    std::string bytes = ReadFile(archive);
    // XOR with a nonzero value always changes the byte, so the archive no longer matches what was
    // written.
    bytes[bytes.size() - 20] ^= 0x5a;  // inside the compressed content
    WriteFile(archive, bytes);

    // Undo checks the archive before touching any file, returns false and reports through the
    // view.
    EXPECT_FALSE(undo.Undo());
    EXPECT_EQ(ReadFile(page), "v1\r\n");  // nothing overwritten
    ASSERT_EQ(view.errors.size(), 1u);
    // rfind with a start of 0 only matches at the front, so this checks that the message starts
    // with the text.
    EXPECT_EQ(view.errors[0].rfind("Cannot read archive", 0), 0u);
    EXPECT_TRUE(Exists(archive));  // kept for another try
    EXPECT_TRUE(undo.CanUndo());
    EXPECT_TRUE(view.enabled);
}

TEST_F(UndoFixture, UnwritableArchiveFolderReportsAndThePassGoesOn) {
    // The archive folder does not exist, and TUndo does not create it here.
    TUndo undo(queue, archives / "missing-folder", &view);
    Run(undo, 1);
    ASSERT_EQ(view.errors.size(), 1u);
    EXPECT_EQ(view.errors[0].rfind("Cannot write to archive", 0), 0u);
    EXPECT_EQ(ReadFile(page), "v1\r\n");
    EXPECT_EQ(undo.Descriptions().size(), 1u);  // listed with what it holds
}

// Archives stay beside a program that may write its folder; an installed program, or one whose
// folder is not writable, keeps them in the user's data folder, created on the way.
TEST(UndoArchiveFolder, BesideTheProgramOrInTheUsersDataFolder) {
    TempDir root;
    // Points the user's data folder into the temporary root, so the data-folder cases land in
    // "root/data".
    test::ScopedEnv data("XDG_DATA_HOME", root / "data");
    // The program folder is process-wide, so it is saved and set back at the end.
    const std::string oldProgram = ProgramFolder();
    struct Case {
        const char* name;
        const char* program;
        const char* expected;
    };
    // Gives the "usr/bin" program a "usr/share/tavrik" folder holding a list file, which is what
    // the "installed" case has and "out" lacks.
    WriteFile(root / "usr/share/tavrik/webfilters.txt", "");
    WriteFile(root / "usr/bin/tavrik", "");
    WriteFile(root / "out/tavrik", "");
    for (const Case& c : {Case{"build folder", "out", "out"},
                          Case{"installed", "usr/bin", "data/tavrik"},
                          Case{"folder not writable", "missing", "data/tavrik"}}) {
        // "missing" is never created, so that folder cannot be written.
        SetProgramFolder(root / c.program);
        EXPECT_EQ(TUndo::DefaultArchiveFolder(), root / c.expected) << c.name;
    }
    // Finding the data folder also creates it.
    EXPECT_TRUE(Exists(root / "data/tavrik"));
    SetProgramFolder(oldProgram);
}

}  // namespace
}  // namespace tavrik
