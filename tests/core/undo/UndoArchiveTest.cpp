/*
 * Tests for the undo archive functions, as seen through these calls. WriteWholeArchive snapshots
 * the listed files, and RecordAfterRunState adds the state the run left plus the files it created.
 * PlanRestore compares that state with the disk, and RestoreUndoArchive writes the archived
 * content back; force turns conflicts into overwrites. Each test builds files in a TempDir and
 * checks either exact restoration or that a refusal throws UndoArchiveError, with a message and a
 * Path, and leaves every file as it was. CraftArchive supplies archives the writer would not make,
 * such as escaping paths or special mode bits.
 */
#include "undo/ArchiveRestore.h"
#include "undo/UndoArchive.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <unistd.h>
#include <zlib.h>

#include <filesystem>
#include <random>

#include "CraftedArchive.h"
#include "TestFiles.h"
#include "undo/ArchiveMac.h"

namespace tavrik {
namespace {

using test::CraftArchive;
using test::Exists;
using test::ReadFile;
using test::ShellQuote;
using test::TempDir;
using test::WriteFile;

// mt19937 with a fixed seed gives the same bytes on every run, so a failure reproduces; each char
// keeps the low 8 bits of a 32-bit draw.
std::string RandomBytes(size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::string s(n, '\0');
    for (auto& c : s) c = static_cast<char>(rng());
    return s;
}

TEST(UndoArchiveTest, RoundTripsTextBinaryEmptyAndLargeFiles) {
    TempDir dir;
    std::string text;
    // About 50000 near-identical lines, so this file compresses well, unlike the random noise
    // below.
    for (int i = 0; i < 50000; ++i) text += "<p class=\"x\">line " + std::to_string(i) + "</p>\r\n";
    const std::vector<std::pair<std::string, std::string>> files = {
        {dir / "a.htm", text},
        {dir / "noise.mp3", RandomBytes(3 << 20, 7)},  // more than one read chunk, incompressible
        {dir / "empty.txt", ""},
        {dir / "sub/x.bin", std::string(1 << 20, '\0') + "tail"},
    };
    std::vector<std::string> paths;
    for (const auto& [p, c] : files) {
        WriteFile(p, c);
        paths.push_back(p);
    }
    // A path that does not exist is queued too; the listing below still has four entries, so it
    // gets none.
    paths.push_back(dir / "never-existed");
    WriteWholeArchive(dir / "1.dat", paths, 1);
    // Bounds the archive at a third of the text, plus the 3 MiB of noise (3145728 bytes) stored
    // about as is, plus 64 KiB slack: text must shrink and noise must not grow much.
    EXPECT_LT(ReadFile(dir / "1.dat").size(), text.size() / 3 + (3u << 20) + (1u << 16));

    // Entries keep queue order, so index 1 is noise.mp3, and size is its uncompressed length.
    auto entries = ListUndoArchive(dir / "1.dat");
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[1].path, dir / "noise.mp3");
    EXPECT_EQ(entries[1].size, 3u << 20);

    // Every file is overwritten so that each one must really be written back. Force is needed
    // because no after-run state was recorded, which PlanRestore reports as a conflict.
    for (const auto& [p, c] : files) WriteFile(p, "changed");
    RestoreUndoArchive(dir / "1.dat", /*force=*/true);
    for (const auto& [p, c] : files) EXPECT_EQ(ReadFile(p), c) << p;
}

// A damaged archive either is refused before anything is written or, where the damage falls on
// bits that deflate ignores, still restores exactly the archived content (both checksums hold).
TEST(UndoArchiveTest, DamageIsRefusedBeforeWritingOrRestoresExactContent) {
    TempDir dir;
    // a compresses to far less than its 5003 bytes; b is short.
    const std::string a = std::string(5000, 'a') + "end", b = "second file";
    WriteFile(dir / "a.txt", a);
    WriteFile(dir / "b.txt", b);
    WriteWholeArchive(dir / "1.dat", {dir / "a.txt", dir / "b.txt"}, 6);
    const std::string good = ReadFile(dir / "1.dat");
    auto resetFiles = [&] {
        WriteFile(dir / "a.txt", "current a");
        WriteFile(dir / "b.txt", "current b");
    };
    // Known current content makes any write by a refused restore visible.
    resetFiles();
    // Every third prefix length from 0, the empty file included, must be refused.
    for (size_t cut = 0; cut < good.size(); cut += 3) {
        WriteFile(dir / "bad.dat", good.substr(0, cut));
        EXPECT_THROW(RestoreUndoArchive(dir / "bad.dat", true), UndoArchiveError)
            << "cut at " << cut;
    }
    EXPECT_EQ(ReadFile(dir / "a.txt"), "current a");
    // One trailing byte is damage too: the archive must end exactly where it should.
    WriteFile(dir / "bad.dat", good + "x");
    EXPECT_THROW(RestoreUndoArchive(dir / "bad.dat", true), UndoArchiveError);
    // Flips the low bit of each byte in turn. Either both files come back exactly or the restore
    // throws one of two messages and writes nothing.
    for (size_t i = 0; i < good.size(); ++i) {
        std::string bad = good;
        bad[i] ^= 0x01;
        WriteFile(dir / "bad.dat", bad);
        try {
            RestoreUndoArchive(dir / "bad.dat", true);
            EXPECT_EQ(ReadFile(dir / "a.txt"), a) << "flipped byte " << i;
            EXPECT_EQ(ReadFile(dir / "b.txt"), b) << "flipped byte " << i;
            // Puts back the current content after a successful restore so that the next flip can
            // again detect writes.
            resetFiles();
        } catch (const UndoArchiveError& e) {
            // Damage the checksums see is "Cannot read archive"; any other change, the tags.
            EXPECT_TRUE(std::string(e.what()) == "Cannot read archive" ||
                        std::string(e.what()) == archive::kUntrusted)
                << e.what();
            EXPECT_EQ(ReadFile(dir / "a.txt"), "current a") << "flipped byte " << i;
            EXPECT_EQ(ReadFile(dir / "b.txt"), "current b") << "flipped byte " << i;
        }
    }
}

// A failed snapshot leaves no archive and no temporary file; an older archive at that path
// survives it whole.
TEST(UndoArchiveTest, FailedSnapshotLeavesAnOlderArchiveAsItWas) {
    TempDir dir;
    WriteFile(dir / "a.txt", "first");
    WriteWholeArchive(dir / "1.dat", {dir / "a.txt"}, 1);
    const std::string older = ReadFile(dir / "1.dat");
    // A regular file that opens but fails to read, for root too: address 0 is never mapped.
    const std::string unreadable = "/proc/self/mem";
    try {
        // The second source opens but cannot be read, so the snapshot throws, with Path naming
        // that source.
        WriteWholeArchive(dir / "1.dat", {dir / "a.txt", unreadable}, 1);
        FAIL();
    } catch (const UndoArchiveError& e) {
        EXPECT_STREQ(e.what(), "Cannot read file");
        EXPECT_EQ(e.Path(), unreadable);
    }
    // The older archive must be byte for byte what it was: the failed snapshot did not rewrite it.
    EXPECT_EQ(ReadFile(dir / "1.dat"), older);
    // The check expects temporary files to carry "tvk" in their name; none may remain after the
    // failure.
    for (const auto& item : std::filesystem::directory_iterator(dir.Path())) {
        EXPECT_EQ(item.path().filename().string().find("tvk"), std::string::npos) << item.path();
    }
    try {
        // The parent folder does not exist, so creating the archive itself fails.
        WriteWholeArchive(dir / "missing/1.dat", {dir / "a.txt"}, 1);
        FAIL();
    } catch (const UndoArchiveError& e) {
        EXPECT_STREQ(e.what(), "Cannot write to archive");
        EXPECT_EQ(e.Path(), dir / "missing/1.dat");  // the archive, not a source file
    }
}

TEST(UndoArchiveTest, ArchiveThatIsAQueuedFileIsRefusedAndTheFileKept) {
    TempDir dir;
    WriteFile(dir / "a.html", "page a");
    // link.dat is a symbolic link to a queued file.
    ASSERT_EQ(symlink((dir / "a.html").c_str(), (dir / "link.dat").c_str()), 0);
    struct Row {
        const char* name;
        std::string archive;
        std::vector<std::string> files;
    };
    // Four ways the archive path can be a queued file: the same string, a "./" spelling, a link to
    // it, and a queued path not yet created.
    const Row rows[] = {
        {"same path", dir / "a.html", {dir / "a.html"}},
        {"same file by another name", dir / "./a.html", {dir / "a.html"}},
        {"a link to a queued file", dir / "link.dat", {dir / "a.html"}},
        {"a queued file that is not there yet", dir / "b.html", {dir / "a.html", dir / "b.html"}},
    };
    for (const Row& r : rows) {
        try {
            WriteWholeArchive(r.archive, r.files, 1);
            ADD_FAILURE() << r.name;
        } catch (const UndoArchiveError& e) {
            EXPECT_STREQ(e.what(), "The undo archive cannot be one of the files to process")
                << r.name;
        }
        // Refusal comes before any write: a.html keeps its content and b.html is never created.
        EXPECT_EQ(ReadFile(dir / "a.html"), "page a") << r.name;
        EXPECT_FALSE(Exists(dir / "b.html")) << r.name;
    }
}

// An archive is input like any other: a path that would leave its base folder is refused
// before anything is written, even the sound entries before it.
TEST(UndoArchiveTest, PathsOutsideTheBaseFolderAreRefusedBeforeAnyWrite) {
    TempDir dir;
    WriteFile(dir / "victim/important.txt", "keep me");
    WriteFile(dir / "site/ok.txt", "current");
    const std::string site = dir / "site";
    struct Row {
        std::string base, relative;
    };
    // The first three rows escape the base by ".." or an absolute path. The rest would land inside
    // site but use non-canonical forms (".", "//", a trailing "/", a relative base, a base with
    // "..", a base ending in "/"), and they are refused all the same.
    const Row rows[] = {
        {site, "../victim/important.txt"},
        {site, "a/../../victim/important.txt"},
        {site, dir / "victim/important.txt"},
        {site, "./ok.txt"},
        {site, "a//ok.txt"},
        {site, "ok.txt/"},
        {"site", "ok.txt"},
        {site + "/../victim", "important.txt"},
        {site + "/", "ok.txt"},
    };
    for (const Row& r : rows) {
        // The sound ok.txt entry comes first, so an unchanged ok.txt proves that checking precedes
        // writing.
        WriteFile(dir / "crafted.dat",
                  CraftArchive(r.base, {{"ok.txt", "from the archive"}, {r.relative, "evil"}}));
        try {
            RestoreUndoArchive(dir / "crafted.dat", /*force=*/true);
            ADD_FAILURE() << r.base << " " << r.relative;
        } catch (const UndoArchiveError& e) {
            EXPECT_STREQ(e.what(), "Cannot read archive") << r.base << " " << r.relative;
        }
        EXPECT_EQ(ReadFile(dir / "victim/important.txt"), "keep me");
        EXPECT_EQ(ReadFile(dir / "site/ok.txt"), "current");
    }
}

TEST(UndoArchiveTest, SetuidSetgidAndStickyBitsAreNeverRestored) {
    TempDir dir;
    WriteFile(dir / "tool", "old");
    // setuid, setgid, sticky and all bits. The file is set to 0755 before each restore and must
    // come out 0755 every time, 07777 included.
    for (uint32_t mode : {04755u, 02755u, 01755u, 07777u}) {
        ASSERT_EQ(chmod((dir / "tool").c_str(), 0755), 0);
        WriteFile(dir / "crafted.dat", CraftArchive(dir.Path(), {{"tool", "#!/bin/sh\n", mode}}));
        RestoreUndoArchive(dir / "crafted.dat", /*force=*/true);
        struct stat st;
        ASSERT_EQ(stat((dir / "tool").c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0755u) << std::oct << mode;
        EXPECT_EQ(ReadFile(dir / "tool"), "#!/bin/sh\n");
    }
}

// A symbolic link put on the way after the snapshot is never followed: a link folder stops the
// undo before anything is written, --force or not; a link in the file's place is a conflict
// and, forced, is replaced itself while its target stays as it was.
TEST(UndoArchiveTest, LinksPlantedAfterTheSnapshotAreNotFollowed) {
    TempDir dir;
    WriteFile(dir / "site/a.txt", "a before");
    WriteFile(dir / "site/sub/b.txt", "b before");
    WriteFile(dir / "elsewhere/b.txt", "elsewhere b");
    WriteFile(dir / "victim.txt", "victim");
    WriteWholeArchive(dir / "1.dat", {dir / "site/a.txt", dir / "site/sub/b.txt"}, 1);
    // An empty created list still records the after-run state, so the later plan compares against
    // it.
    RecordAfterRunState(dir / "1.dat", {});

    // Replaces the real folder site/sub with a link to elsewhere.
    ASSERT_EQ(system(("rm -r " + ShellQuote(dir / "site/sub")).c_str()), 0);
    ASSERT_EQ(symlink((dir / "elsewhere").c_str(), (dir / "site/sub").c_str()), 0);
    // Unforced and forced alike refuse, naming the file beneath the link.
    for (bool force : {false, true}) {
        try {
            RestoreUndoArchive(dir / "1.dat", force);
            ADD_FAILURE();
        } catch (const UndoArchiveError& e) {
            EXPECT_STREQ(e.what(), "Cannot restore through a symbolic link");
            EXPECT_EQ(e.Path(), dir / "site/sub/b.txt");
        }
    }
    EXPECT_EQ(ReadFile(dir / "elsewhere/b.txt"), "elsewhere b");

    // Makes sub a real folder again with b.txt as archived, so the conflict under test is a.txt
    // alone.
    ASSERT_EQ(unlink((dir / "site/sub").c_str()), 0);
    WriteFile(dir / "site/sub/b.txt", "b before");
    ASSERT_EQ(unlink((dir / "site/a.txt").c_str()), 0);
    // a.txt becomes a link to victim.txt.
    ASSERT_EQ(symlink((dir / "victim.txt").c_str(), (dir / "site/a.txt").c_str()), 0);
    const RestorePlan plan = PlanRestore(dir / "1.dat");
    ASSERT_FALSE(plan.conflicts.empty());
    EXPECT_EQ(plan.conflicts[0].path, dir / "site/a.txt");
    EXPECT_EQ(plan.conflicts[0].reason, "now a symbolic link");
    RestoreUndoArchive(dir / "1.dat", /*force=*/true);
    struct stat st;
    // lstat, not stat, so the name itself must now be a regular file rather than a link.
    ASSERT_EQ(lstat((dir / "site/a.txt").c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(ReadFile(dir / "site/a.txt"), "a before");
    EXPECT_EQ(ReadFile(dir / "victim.txt"), "victim");
}

// Undo compares every file with the state the run left it in: a file changed since stops the
// whole undo unless forced; the files the run created are named and never touched.
TEST(UndoArchiveTest, FilesChangedSinceTheRunAreRestoredOnlyWhenForced) {
    TempDir dir;
    WriteFile(dir / "a.txt", "a before");
    WriteFile(dir / "b.txt", "b before");
    WriteWholeArchive(dir / "1.dat", {dir / "a.txt", dir / "b.txt"}, 1);
    WriteFile(dir / "a.txt", "a after the run");
    WriteFile(dir / "b.txt", "b after the run");
    WriteFile(dir / "a.png", "made by the run");
    // b.txt is listed as created but was archived, so the plan names only a.png as created.
    RecordAfterRunState(dir / "1.dat", {dir / "a.png", dir / "b.txt"});

    RestorePlan plan = PlanRestore(dir / "1.dat");
    EXPECT_TRUE(plan.conflicts.empty());
    EXPECT_EQ(plan.created, std::vector<std::string>{dir / "a.png"});

    // An edit after the recorded state gives exactly one conflict.
    WriteFile(dir / "b.txt", "b edited later");
    plan = PlanRestore(dir / "1.dat");
    ASSERT_EQ(plan.conflicts.size(), 1u);
    EXPECT_EQ(plan.conflicts[0].path, dir / "b.txt");
    EXPECT_EQ(plan.conflicts[0].reason, "changed since the run");
    try {
        // Without force, the conflict stops the whole undo, naming b.txt.
        RestoreUndoArchive(dir / "1.dat");
        FAIL();
    } catch (const UndoArchiveError& e) {
        EXPECT_STREQ(e.what(), "Files were changed after the run");
        EXPECT_EQ(e.Path(), dir / "b.txt");
    }
    EXPECT_EQ(ReadFile(dir / "a.txt"), "a after the run");  // nothing restored
    RestoreUndoArchive(dir / "1.dat", /*force=*/true);
    EXPECT_EQ(ReadFile(dir / "a.txt"), "a before");
    EXPECT_EQ(ReadFile(dir / "b.txt"), "b before");
    // The created file is named but never removed.
    EXPECT_EQ(ReadFile(dir / "a.png"), "made by the run");

    // A section cut short (a run killed while recording) counts as not recorded.
    WriteWholeArchive(dir / "2.dat", {dir / "a.txt"}, 1);
    WriteFile(dir / "a.txt", "a after the second run");
    RecordAfterRunState(dir / "2.dat", {});
    std::string bytes = ReadFile(dir / "2.dat");
    // Cutting 3 bytes off the end breaks the after-run section, which then counts as not recorded.
    WriteFile(dir / "2.dat", bytes.substr(0, bytes.size() - 3));
    plan = PlanRestore(dir / "2.dat");
    ASSERT_EQ(plan.conflicts.size(), 1u);
    EXPECT_EQ(plan.conflicts[0].reason, "state at the end of the run not recorded");
}

TEST(UndoArchiveTest, FileOfAnotherUserIsAConflictAndKeepsItsOwner) {
    // Only root can give a file to uid 65534.
    if (geteuid() != 0) GTEST_SKIP() << "needs root to give a file away";
    TempDir dir;
    WriteFile(dir / "a.txt", "before");
    WriteWholeArchive(dir / "1.dat", {dir / "a.txt"}, 1);
    WriteFile(dir / "a.txt", "after");
    // The owner changes before the state is recorded, so it is not a content change, yet it is
    // still a conflict.
    ASSERT_EQ(chown((dir / "a.txt").c_str(), 65534, 65534), 0);
    RecordAfterRunState(dir / "1.dat", {});
    const RestorePlan plan = PlanRestore(dir / "1.dat");
    ASSERT_EQ(plan.conflicts.size(), 1u);
    EXPECT_EQ(plan.conflicts[0].reason, "owned by another user");
    EXPECT_THROW(RestoreUndoArchive(dir / "1.dat"), UndoArchiveError);
    RestoreUndoArchive(dir / "1.dat", /*force=*/true);
    EXPECT_EQ(ReadFile(dir / "a.txt"), "before");
    struct stat st;
    ASSERT_EQ(stat((dir / "a.txt").c_str(), &st), 0);
    // The forced restore puts back the content but keeps the other user as owner.
    EXPECT_EQ(st.st_uid, 65534u);
}

TEST(UndoArchiveTest, ReadOnlyFileStopsTheUndoBeforeAnyWrite) {
    TempDir dir;
    WriteFile(dir / "a.txt", "first");
    WriteFile(dir / "b.txt", "second");
    WriteWholeArchive(dir / "1.dat", {dir / "a.txt", dir / "b.txt"}, 1);
    WriteFile(dir / "a.txt", "changed a");
    WriteFile(dir / "b.txt", "changed b");
    // With b read-only, the forced restore throws on b, and a, though writable, is left changed
    // too: all files are checked before any is written.
    chmod((dir / "b.txt").c_str(), 0444);
    try {
        RestoreUndoArchive(dir / "1.dat", /*force=*/true);
        FAIL();
    } catch (const UndoArchiveError& e) {
        EXPECT_STREQ(e.what(), "Overwriting file failed (Permission denied)");
        EXPECT_EQ(e.Path(), dir / "b.txt");
    }
    EXPECT_EQ(ReadFile(dir / "a.txt"), "changed a");
    EXPECT_EQ(ReadFile(dir / "b.txt"), "changed b");
}

TEST(UndoArchiveTest, HardLinkedFileKeepsItsOtherNamesOnUndo) {
    TempDir dir;
    WriteFile(dir / "a.txt", "first");
    // b.txt is a second name for a.txt's inode.
    ASSERT_EQ(::link((dir / "a.txt").c_str(), (dir / "b.txt").c_str()), 0);
    WriteWholeArchive(dir / "1.dat", {dir / "a.txt"}, 1);
    WriteFile(dir / "a.txt", "changed after the snapshot");  // in place: both names see it
    RestoreUndoArchive(dir / "1.dat", /*force=*/true);
    struct stat a, b;
    ASSERT_EQ(::stat((dir / "a.txt").c_str(), &a), 0);
    ASSERT_EQ(::stat((dir / "b.txt").c_str(), &b), 0);
    // Same inode with two links afterwards: restore wrote into the existing inode, so b.txt also
    // reads "first".
    EXPECT_EQ(a.st_ino, b.st_ino);
    EXPECT_EQ(a.st_nlink, 2u);
    EXPECT_EQ(ReadFile(dir / "b.txt"), "first");
}

}  // namespace
}  // namespace tavrik
