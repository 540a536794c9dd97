#include "undo/Undo.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>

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

struct FakeUndoView : IUndoView {
    std::string caption = "?", hint = "?";
    bool enabled = true;
    std::vector<std::string> errors, questions, notes;
    bool answer = false;
    void SetUndoAction(const std::string& c, const std::string& h, bool e) override {
        caption = c;
        hint = h;
        enabled = e;
    }
    void ShowUndoError(const std::string& text) override { errors.push_back(text); }
    bool AskRestoreAnyway(const std::string& text) override {
        questions.push_back(text);
        return answer;
    }
    void ShowUndoNote(const std::string& text) override { notes.push_back(text); }
};

// A queue over one page in a temporary folder, with the undo store beside it.
struct UndoFixture : ::testing::Test {
    TempDir files, archives;
    TQueue queue;
    FakeUndoView view;
    std::string page = files / "page.htm";

    void SetUp() override {
        WriteFile(page, "v0");
        queue.Add(page);
    }
    // One text pass that writes "v<n>" and is named "Run <n>", closed as the front ends do.
    void Run(TUndo& undo, int n) {
        queue.SetSnapshotTaker(&undo);
        queue.TextPass(
            [n](const std::string&, const std::string&) { return "v" + std::to_string(n); },
            "_DESCRIPTION=Run " + std::to_string(n));
        undo.RecordAfterRun();
    }
};

TEST_F(UndoFixture, StartsDisabledAndShowsTheNewestDescription) {
    TUndo undo(queue.Files(), archives.Path(), &view);
    EXPECT_EQ(view.caption, "Undo");
    EXPECT_FALSE(view.enabled);
    Run(undo, 1);
    EXPECT_EQ(view.caption, "Undo Run 1");
    EXPECT_EQ(view.hint, "Undo  Run 1");  // two spaces in the hint
    EXPECT_TRUE(view.enabled);
    EXPECT_TRUE(undo.Undo());
    EXPECT_EQ(ReadFile(page), "v0");
    EXPECT_EQ(view.caption, "Undo");
    EXPECT_EQ(view.hint, "Undo");
    EXPECT_FALSE(view.enabled);
    EXPECT_FALSE(Exists(archives / "1.dat"));
}

TEST_F(UndoFixture, FiveLevelsKeepTheLastFiveRunsAndUndoThemNewestFirst) {
    TUndo undo(queue.Files(), archives.Path(), &view);
    undo.SetLevels(5);
    for (int n = 1; n <= 6; ++n) Run(undo, n);
    ASSERT_EQ(undo.Archives().size(), 5u);
    for (int expected = 5; expected >= 1; --expected) {
        EXPECT_EQ(view.caption, "Undo Run " + std::to_string(expected + 1));
        ASSERT_TRUE(undo.Undo());
        EXPECT_EQ(ReadFile(page), "v" + std::to_string(expected) + "\r\n");
    }
    EXPECT_FALSE(view.enabled);
    EXPECT_EQ(view.caption, "Undo");
    EXPECT_TRUE(undo.Undo());  // nothing held: nothing happens
}

TEST_F(UndoFixture, ZeroLevelsTakesNoSnapshotButHeldOnesCanStillBeUndone) {
    TUndo undo(queue.Files(), archives.Path(), &view);
    undo.SetLevels(0);
    Run(undo, 1);
    EXPECT_FALSE(undo.CanUndo());
    EXPECT_FALSE(view.enabled);

    undo.SetLevels(3);
    Run(undo, 2);
    undo.SetLevels(0);
    Run(undo, 3);
    ASSERT_EQ(undo.Descriptions(), std::vector<std::string>{"Run 2"});
    // Run 3 changed the page after run 2 without a snapshot of its own: undo asks first.
    view.answer = true;
    ASSERT_TRUE(undo.Undo());
    EXPECT_EQ(view.questions.size(), 1u);
    EXPECT_EQ(ReadFile(page), "v1\r\n");
}

TEST_F(UndoFixture, LoweringLevelsDropsTheOldestOnTheNextRun) {
    TUndo undo(queue.Files(), archives.Path(), &view);
    for (int n = 1; n <= 4; ++n) Run(undo, n);
    std::vector<std::string> before = undo.Archives();
    undo.SetLevels(2);
    Run(undo, 5);
    EXPECT_EQ(undo.Descriptions(), (std::vector<std::string>{"Run 5", "Run 4"}));
    // The three oldest archives are gone; the newest kept one is still there.
    EXPECT_TRUE(Exists(before[0]));
    for (size_t i = 1; i < before.size(); ++i) {
        if (before[i] != undo.Archives()[0]) EXPECT_FALSE(Exists(before[i])) << before[i];
    }
}

TEST_F(UndoFixture, SkipsLeftoverArchiveNamesAndKeepsThemAtExit) {
    WriteFile(archives / "1.dat", "left from a crash");
    {
        TUndo undo(queue.Files(), archives.Path(), &view);
        EXPECT_EQ(undo.NextArchiveName(), archives / "2.dat");
        Run(undo, 1);
        EXPECT_EQ(undo.Archives().front(), archives / "2.dat");
    }
    EXPECT_TRUE(Exists(archives / "1.dat"));
    EXPECT_FALSE(Exists(archives / "2.dat"));  // deleted with the store
}

// A file removed with its folder since the run holds no newer work: made again unasked.
TEST_F(UndoFixture, RestoresContentTimeModeAndRecreatesDeletedFilesAndFoldersUnasked) {
    std::string deep = files / "sub/dir/deep.htm";
    WriteFile(deep, "deep\n");
    chmod(deep.c_str(), 0604);
    timespec times[2] = {{0, UTIME_OMIT}, {1000000000, 123456789}};
    ASSERT_EQ(utimensat(AT_FDCWD, page.c_str(), times, 0), 0);
    queue.Add(deep);
    TUndo undo(queue.Files(), archives.Path(), &view);
    Run(undo, 1);
    ASSERT_EQ(ReadFile(page), "v1\r\n");
    ASSERT_EQ(system(("rm -rf " + test::ShellQuote(files / "sub")).c_str()), 0);

    ASSERT_TRUE(undo.Undo());
    EXPECT_TRUE(view.questions.empty());
    EXPECT_EQ(ReadFile(page), "v0");
    EXPECT_EQ(ReadFile(deep), "deep\n");
    struct stat st;
    ASSERT_EQ(stat(page.c_str(), &st), 0);
    EXPECT_EQ(st.st_mtim.tv_sec, 1000000000);
    EXPECT_EQ(st.st_mtim.tv_nsec, 123456789);
    ASSERT_EQ(stat(deep.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0604u);
}

TEST_F(UndoFixture, FailedRunIsStillCoveredForEveryFile) {
    std::vector<std::string> pages;
    for (int i = 1; i <= 5; ++i) {
        pages.push_back(files / ("p" + std::to_string(i) + ".htm"));
        WriteFile(pages.back(), "before " + std::to_string(i));
        queue.Add(pages.back());
    }
    TUndo undo(queue.Files(), archives.Path(), &view);
    queue.SetSnapshotTaker(&undo);
    std::atomic<int> calls{0};  // pages may be worked on side by side
    EXPECT_THROW(queue.TextPass(
                     [&](const std::string&, const std::string&) -> std::string {
                         if (++calls == 4) Fail("broken");  // page.htm is file 1
                         return "after";
                     },
                     "_DESCRIPTION=Break"),
                 TavrikError);
    undo.RecordAfterRun();
    ASSERT_TRUE(undo.Undo());
    for (int i = 1; i <= 5; ++i) EXPECT_EQ(ReadFile(pages[i - 1]), "before " + std::to_string(i));
    EXPECT_EQ(ReadFile(page), "v0");
}

TEST_F(UndoFixture, DamagedArchiveIsRefusedBeforeOverwritingAndKept) {
    TUndo undo(queue.Files(), archives.Path(), &view);
    Run(undo, 1);
    std::string archive = undo.Archives().front();
    std::string bytes = ReadFile(archive);
    // The entry's header holds its name; its content follows 45 bytes of fields after it.
    const std::size_t name = bytes.find("page.htm");
    ASSERT_NE(name, std::string::npos);
    bytes[name + 8 + 45] ^= 0x5a;
    WriteFile(archive, bytes);

    EXPECT_FALSE(undo.Undo());
    EXPECT_EQ(ReadFile(page), "v1\r\n");  // nothing overwritten
    ASSERT_EQ(view.errors.size(), 1u);
    EXPECT_EQ(view.errors[0].rfind("Cannot read archive", 0), 0u);
    EXPECT_TRUE(Exists(archive));  // kept for another try
    EXPECT_TRUE(undo.CanUndo());
    EXPECT_TRUE(view.enabled);
}

TEST_F(UndoFixture, UnwritableArchiveFolderReportsAndThePassGoesOnWithoutThatLevel) {
    TUndo undo(queue.Files(), archives / "missing-folder", &view);
    Run(undo, 1);
    ASSERT_EQ(view.errors.size(), 1u);
    EXPECT_EQ(view.errors[0], "Cannot write to archive\n" + archives / "missing-folder/1.dat");
    EXPECT_EQ(ReadFile(page), "v1\r\n");
    EXPECT_FALSE(undo.CanUndo());
    EXPECT_FALSE(view.enabled);
}

// Work done on a file after its run is not overwritten without a Yes; on No nothing at all is
// restored and the level stays.
TEST_F(UndoFixture, FilesChangedAfterTheRunAreRestoredOnlyOnYes) {
    const std::string other = files / "other.htm";
    WriteFile(other, "o0");
    queue.Add(other);
    TUndo undo(queue.Files(), archives.Path(), &view);
    Run(undo, 1);
    WriteFile(page, "edited after the run");

    EXPECT_FALSE(undo.Undo());
    ASSERT_EQ(view.questions.size(), 1u);
    EXPECT_EQ(view.questions[0], "1 file was changed after the run: restore them anyway?\n\n" +
                                     page + ": changed since the run");
    EXPECT_EQ(ReadFile(page), "edited after the run");
    EXPECT_EQ(ReadFile(other), "v1\r\n");  // not restored either
    EXPECT_TRUE(undo.CanUndo());
    EXPECT_TRUE(view.errors.empty());

    view.answer = true;
    EXPECT_TRUE(undo.Undo());
    EXPECT_EQ(ReadFile(page), "v0");
    EXPECT_EQ(ReadFile(other), "o0");
}

// A run whose end was never recorded (the program stopped first) cannot tell later work from
// its own: undo asks for every file.
TEST_F(UndoFixture, RunWithoutARecordedEndAsksForEveryFile) {
    TUndo undo(queue.Files(), archives.Path(), &view);
    queue.SetSnapshotTaker(&undo);
    queue.TextPass([](const std::string&, const std::string&) { return "v1"; },
                   "_DESCRIPTION=Run 1");
    EXPECT_FALSE(undo.Undo());
    ASSERT_EQ(view.questions.size(), 1u);
    EXPECT_NE(view.questions[0].find(page + ": state at the end of the run not recorded"),
              std::string::npos);
    EXPECT_EQ(ReadFile(page), "v1\r\n");
}

// A file pass that gives a file a new name (as a conversion does): undo restores the original
// and names the new file, which stays.
TEST_F(UndoFixture, FileTheRunCreatedIsNamedAndLeftInPlace) {
    TUndo undo(queue.Files(), archives.Path(), &view);
    queue.SetSnapshotTaker(&undo);
    const std::string made = files / "page.png";
    queue.FilePass(
        [&](const std::string& path, const std::string&) {
            WriteFile(made, "new file");
            WriteFile(path, "rewritten");
            return made;
        },
        "_DESCRIPTION=Convert");
    undo.RecordAfterRun();
    ASSERT_TRUE(undo.Undo());
    EXPECT_TRUE(view.questions.empty());
    EXPECT_EQ(ReadFile(page), "v0");
    EXPECT_EQ(ReadFile(made), "new file");
    ASSERT_EQ(view.notes.size(), 1u);
    EXPECT_EQ(view.notes[0],
              "These files were created by the run and are left in place:\n\n" + made);
}

// Archives stay beside a program that may write its folder; an installed program, or one whose
// folder is not writable, keeps them in the user's data folder, created on the way.
TEST(UndoArchiveFolder, BesideTheProgramOrInTheUsersDataFolder) {
    TempDir root;
    test::ScopedEnv data("XDG_DATA_HOME", root / "data");
    const std::string oldProgram = ProgramFolder();
    struct Case {
        const char* name;
        const char* program;
        const char* expected;
    };
    WriteFile(root / "usr/share/tavrik/webfilters.txt", "");
    WriteFile(root / "usr/bin/tavrik", "");
    WriteFile(root / "out/tavrik", "");
    for (const Case& c :
         {Case{"build folder", "out", "out"}, Case{"installed", "usr/bin", "data/tavrik"},
          Case{"folder not writable", "missing", "data/tavrik"}}) {
        SetProgramFolder(root / c.program);
        EXPECT_EQ(TUndo::DefaultArchiveFolder(), root / c.expected) << c.name;
    }
    EXPECT_TRUE(Exists(root / "data/tavrik"));
    SetProgramFolder(oldProgram);
}

}  // namespace
}  // namespace tavrik

namespace tavrik {
namespace {

// A renaming pass with a description keeps the old names: Undo is enabled under the
// operation's caption and renames back; a name taken since is named in an error, the others
// are renamed back, and the level stays until a second Undo finishes it.
TEST_F(UndoFixture, RenamingPassIsUndoneAndATakenNameIsReported) {
    const std::string other = files / "other.htm";
    WriteFile(other, "o");
    queue.Add(other);
    TUndo undo(queue.Files(), archives.Path(), &view);
    queue.SetSnapshotTaker(&undo);
    queue.ChangeExtensionPass("*.*", "txt", "Change File Extensions");
    undo.RecordAfterRun();
    ASSERT_TRUE(Exists(files / "page.txt"));
    ASSERT_TRUE(Exists(files / "other.txt"));
    EXPECT_EQ(view.caption, "Undo Change File Extensions");
    EXPECT_TRUE(view.enabled);
    // Names and their tags, no content.
    EXPECT_TRUE(undo.Archives().size() == 1 && ReadFile(undo.Archives()[0]).size() < 400);

    WriteFile(other, "made after the run");
    EXPECT_FALSE(undo.Undo());
    ASSERT_EQ(view.errors.size(), 1u);
    EXPECT_EQ(view.errors[0], "1 file was not restored:\n\n" + other +
                                  ": name taken since the run\nThe undo archive " +
                                  archives / "1.dat" + " is kept.");
    EXPECT_EQ(ReadFile(page), "v0");
    EXPECT_EQ(ReadFile(files / "other.txt"), "o");
    EXPECT_TRUE(undo.CanUndo());

    ASSERT_EQ(unlink(other.c_str()), 0);
    EXPECT_TRUE(undo.Undo());
    EXPECT_EQ(ReadFile(other), "o");
    EXPECT_EQ(ReadFile(page), "v0");
    EXPECT_FALSE(undo.CanUndo());
    EXPECT_EQ(view.caption, "Undo");
}

// A rename made outside a pass (the Generic editor page) is a level of its own.
TEST_F(UndoFixture, SingleRenameIsALevelOfItsOwn) {
    TUndo undo(queue.Files(), archives.Path(), &view);
    const std::string renamed = files / "renamed.htm";
    ASSERT_EQ(rename(page.c_str(), renamed.c_str()), 0);
    undo.RecordRename("Rename", page, renamed);
    EXPECT_EQ(view.caption, "Undo Rename");
    EXPECT_TRUE(undo.Undo());
    EXPECT_EQ(ReadFile(page), "v0");
    EXPECT_FALSE(Exists(renamed));
}

// A file pass that declares a tail snapshot archives only the files' ends, and undo puts back
// the length and the end, leaving the rest as it is.
TEST_F(UndoFixture, TailSnapshotOfAFilePassRestoresTheEnd) {
    WriteFile(page, std::string(100000, 'x') + "old end");
    TUndo undo(queue.Files(), archives.Path(), &view);
    queue.SetSnapshotTaker(&undo);
    queue.SetSnapshotKind(SnapshotKind::Tail, 16);
    queue.FilePass(
        [](const std::string& path, const std::string&) {
            WriteFile(path, std::string(100000, 'x') + "a new and longer end");
            return path;
        },
        "_DESCRIPTION=Edit ends");
    undo.RecordAfterRun();
    EXPECT_LT(ReadFile(undo.Archives()[0]).size(), 300u);
    ASSERT_TRUE(undo.Undo());
    EXPECT_EQ(ReadFile(page), std::string(100000, 'x') + "old end");
}

}  // namespace
}  // namespace tavrik

namespace tavrik {
namespace {

// A text pass declared linked: the pages are not copied; each one the pass rewrites keeps its
// old inode beside the archive and undo restores it, also after the pass's own rewrite of a
// page with a second name (copied, as that page is rewritten in place). A page the pass
// leaves as it is takes no link.
TEST_F(UndoFixture, LinkedSnapshotSurvivesTheRunsOwnRewrite) {
    const std::string big = std::string(300000, 'b');
    WriteFile(page, big);
    const std::string twin = files / "twin.htm", same = files / "same.htm";
    WriteFile(twin, "twin");
    ASSERT_EQ(link(twin.c_str(), (files / "twin-link.htm").c_str()), 0);
    WriteFile(same, "stays\r\n");
    queue.Add(twin);
    queue.Add(same);
    TUndo undo(queue.Files(), archives.Path(), &view);
    queue.SetSnapshotTaker(&undo);
    queue.SetSnapshotKind(SnapshotKind::Linked);
    queue.TextPass(
        [](const std::string& text, const std::string&) {
            return text == "stays\r\n" ? text : std::string("rewritten");
        },
        "_DESCRIPTION=Rewrite");
    undo.RecordAfterRun();
    const std::string archive = undo.Archives().front();
    EXPECT_LT(ReadFile(archive).size(), 1000u);
    EXPECT_EQ(ReadFile(archive + ".links/0"), big);
    EXPECT_FALSE(Exists(archive + ".links/2"));  // same.htm was not replaced
    EXPECT_EQ(ReadFile(files / "twin-link.htm"), "rewritten\r\n");

    ASSERT_TRUE(undo.Undo());
    EXPECT_TRUE(view.errors.empty());
    EXPECT_EQ(ReadFile(page), big);
    EXPECT_EQ(ReadFile(twin), "twin");
    EXPECT_EQ(ReadFile(files / "twin-link.htm"), "twin");
    EXPECT_EQ(ReadFile(same), "stays\r\n");
    EXPECT_FALSE(Exists(archive + ".links"));  // removed with its archive
}

// A linked text pass tells the archive the checksums of the bytes it read and wrote instead of
// the archive reading the pages: undo checks the links against the first and the pages against
// the second, so a page untouched since the run goes back byte for byte without a question,
// and one changed after it (same size, its time set back) is still caught.
TEST_F(UndoFixture, LinkedTextPassChecksumsRestoreAndCatchALaterChange) {
    const std::string before = "<p>one <b>bold</b>\nline two\r\n\r\nno end";
    WriteFile(page, before);
    const std::string other = files / "other.htm";
    WriteFile(other, "<b>x</b>\r\n");
    queue.Add(other);
    TUndo undo(queue.Files(), archives.Path(), &view);
    queue.SetSnapshotTaker(&undo);
    queue.SetSnapshotKind(SnapshotKind::Linked);
    queue.TextPass(
        [](std::string text, const std::string&) {
            for (std::size_t at; (at = text.find("b>")) != std::string::npos;) text.erase(at, 2);
            return text;
        },
        "_DESCRIPTION=Remove tag");
    undo.RecordAfterRun();
    const std::string after = ReadFile(other);
    ASSERT_NE(after, "<b>x</b>\r\n");

    // Same length, same time: only the checksum tells it from what the run wrote.
    struct stat st {};
    ASSERT_EQ(stat(other.c_str(), &st), 0);
    WriteFile(other, std::string(after.size(), 'z'));
    const timespec times[2] = {st.st_atim, st.st_mtim};
    ASSERT_EQ(utimensat(AT_FDCWD, other.c_str(), times, 0), 0);

    EXPECT_FALSE(undo.Undo());
    ASSERT_EQ(view.questions.size(), 1u);
    EXPECT_EQ(view.questions[0], "1 file was changed after the run: restore them anyway?\n\n" +
                                     other + ": changed since the run");
    EXPECT_NE(ReadFile(page), before);

    view.answer = true;
    ASSERT_TRUE(undo.Undo());
    EXPECT_TRUE(view.errors.empty());
    EXPECT_EQ(ReadFile(page), before);
    EXPECT_EQ(ReadFile(other), "<b>x</b>\r\n");
}

}  // namespace
}  // namespace tavrik
