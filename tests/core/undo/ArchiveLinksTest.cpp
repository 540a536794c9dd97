// Linked snapshots: the old inode of each replaced file is linked beside the archive just
// before the rename, and checked before undo writes anything.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "TestFiles.h"
#include "platform/SafeFile.h"
#include "platform/SafeFileWriter.h"
#include "undo/ArchiveRestore.h"
#include "undo/UndoArchive.h"

namespace tavrik {
namespace {

using test::Exists;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;

// A run over linked files: the snapshot, every file rewritten by the safe writer (a new file
// renamed over the old one), the state after the run.
struct LinkedRun : ::testing::Test {
    TempDir dir;
    std::string archive = dir / "1.dat";
    std::vector<std::string> files;

    void Add(const std::string& name, const std::string& content) {
        files.push_back(dir / name);
        WriteFile(files.back(), content);
        const timespec times[2] = {{0, UTIME_OMIT}, {1000000000, 987654321}};
        ASSERT_EQ(utimensat(AT_FDCWD, files.back().c_str(), times, 0), 0);
    }
    void Run(const std::string& newContent) {
        SetReplaceHook(WriteLinkedArchive(archive, files, 1));
        for (const std::string& f : files) WriteFileSafely(f, newContent);
        SetReplaceHook({});
        RecordAfterRunState(archive, files);
    }
};

// The archive holds no content of a file replaced by a rename, and undo brings each back byte
// for byte with its time, also a file with a second name (rewritten in place, so copied).
TEST_F(LinkedRun, RestoresReplacedAndInPlaceFilesByteForByte) {
    const std::string page = std::string(200000, 'p');
    Add("page.htm", page);
    Add("other.htm", "other page");
    Add("linked.htm", "two names");
    ASSERT_EQ(link((dir / "linked.htm").c_str(), (dir / "second.htm").c_str()), 0);
    Run("after the run");
    EXPECT_LT(ReadFile(archive).size(), 1000u);  // the 200 KB page is linked, not copied
    EXPECT_EQ(ReadFile(archive + ".links/0"), page);
    EXPECT_EQ(ReadFile(dir / "second.htm"), "after the run");

    EXPECT_TRUE(RestoreUndoArchive(archive).empty());
    EXPECT_EQ(ReadFile(dir / "page.htm"), page);
    EXPECT_EQ(ReadFile(dir / "other.htm"), "other page");
    EXPECT_EQ(ReadFile(dir / "linked.htm"), "two names");
    EXPECT_EQ(ReadFile(dir / "second.htm"), "two names");
    for (const std::string& f : files) {
        struct stat st;
        ASSERT_EQ(stat(f.c_str(), &st), 0);
        EXPECT_EQ(st.st_mtim.tv_sec, 1000000000) << f;
        EXPECT_EQ(st.st_mtim.tv_nsec, 987654321) << f;
    }
    RemoveUndoArchive(archive);
    EXPECT_FALSE(Exists(archive));
    EXPECT_FALSE(Exists(archive + ".links"));
}

// A link changed or gone since the run is damage: refused before anything is written.
TEST_F(LinkedRun, ALinkChangedOrGoneIsRefusedBeforeAnyWrite) {
    Add("a.htm", "a before");
    Add("b.htm", "b before");
    Run("after");
    const std::string link = archive + ".links/1";
    for (const char* damage : {"changed", "gone"}) {
        const std::string kept = ReadFile(link);
        if (std::string(damage) == "changed") {
            const int fd = open(link.c_str(), O_WRONLY);
            ASSERT_GE(fd, 0);
            ASSERT_EQ(pwrite(fd, "B", 1, 0), 1);  // same size, other content
            close(fd);
        } else {
            ASSERT_EQ(unlink(link.c_str()), 0);
        }
        try {
            RestoreUndoArchive(archive, /*force=*/true);
            ADD_FAILURE() << damage;
        } catch (const UndoArchiveError& e) {
            EXPECT_STREQ(e.what(), "Cannot read archive") << damage;
        }
        EXPECT_EQ(ReadFile(dir / "a.htm"), "after") << damage;
        EXPECT_EQ(ReadFile(dir / "b.htm"), "after") << damage;
        WriteFile(link, kept);
    }
}

// The archive and its links copied elsewhere (as a move to another file system does: new
// inodes, same content) still restore; a file the run left alone is not touched by undo.
TEST_F(LinkedRun, CopiedArchiveRestoresAndUnreplacedFilesAreLeft) {
    Add("a.htm", "a before");
    Add("same.htm", "left alone by the run");
    SetReplaceHook(WriteLinkedArchive(archive, files, 1));
    WriteFileSafely(dir / "a.htm", "after");
    SetReplaceHook({});
    RecordAfterRunState(archive, files);
    WriteFile(dir / "same.htm", "edited by hand after the run");
    std::filesystem::create_directories(dir / "moved");
    std::filesystem::copy(archive, dir / "moved/1.dat");
    std::filesystem::copy(archive + ".links", dir / "moved/1.dat.links");
    RemoveUndoArchive(archive);

    EXPECT_TRUE(RestoreUndoArchive(dir / "moved/1.dat").empty());
    EXPECT_EQ(ReadFile(dir / "a.htm"), "a before");
    EXPECT_EQ(ReadFile(dir / "same.htm"), "edited by hand after the run");
}

// A run killed before the records of its links were written: the links are known by their
// inode and restored with --force; a link that is no longer the file listed is not used.
TEST_F(LinkedRun, LinksWithoutRecordsOfAKilledRunAreKnownByTheirInode) {
    Add("a.htm", "a before");
    Add("b.htm", "b before");
    SetReplaceHook(WriteLinkedArchive(archive, files, 1));
    const std::string withoutRecords = ReadFile(archive);  // the records wait for the run's end
    for (const std::string& f : files) WriteFileSafely(f, "after");
    SetReplaceHook({});
    ASSERT_GT(ReadFile(archive).size(), withoutRecords.size());
    WriteFile(archive, withoutRecords);  // as the kill left it
    const std::string linkB = archive + ".links/1";
    ASSERT_EQ(rename(linkB.c_str(), (dir / "kept").c_str()), 0);  // its inode stays in use
    WriteFile(linkB, "B BEFORE");  // same size and time, another inode
    const timespec times[2] = {{0, UTIME_OMIT}, {1000000000, 987654321}};
    ASSERT_EQ(utimensat(AT_FDCWD, linkB.c_str(), times, 0), 0);

    const RestorePlan plan = PlanRestore(archive);
    ASSERT_EQ(plan.entries.size(), 1u);
    EXPECT_EQ(plan.entries[0].path, files[0]);
    ASSERT_EQ(plan.conflicts.size(), 1u);
    EXPECT_EQ(plan.conflicts[0].reason, "state at the end of the run not recorded");
    EXPECT_THROW(RestoreUndoArchive(archive), UndoArchiveError);
    EXPECT_EQ(ReadFile(files[0]), "after");
    EXPECT_TRUE(RestoreUndoArchive(archive, /*force=*/true).empty());
    EXPECT_EQ(ReadFile(files[0]), "a before");
    EXPECT_EQ(ReadFile(files[1]), "after");
}

// The links of an older archive at the same path are put aside and deleted in the background;
// a folder put aside by a process killed while deleting it is cleared by the next snapshot,
// and neither stands in the way of the new archive's undo.
TEST_F(LinkedRun, LinksPutAsideOrLeftByAKillAreClearedAndUndoWorks) {
    Add("a.htm", "first");
    Run("second");
    const std::string aside = archive + ".links.old";
    WriteFile(aside + "/7", "left by a kill");
    EXPECT_TRUE(RestoreUndoArchive(archive).empty());  // the older archive is whole
    EXPECT_EQ(ReadFile(files[0]), "first");

    Run("third");
    WaitForDiscardedLinks();
    EXPECT_FALSE(Exists(aside));
    EXPECT_EQ(ReadFile(archive + ".links/0"), "first");
    EXPECT_TRUE(RestoreUndoArchive(archive).empty());
    EXPECT_EQ(ReadFile(files[0]), "first");

    Run("fourth");  // the older archive's links go aside, then away
    Run("fifth");
    RemoveUndoArchive(archive);
    EXPECT_FALSE(Exists(archive + ".links"));
    WaitForDiscardedLinks();
    EXPECT_FALSE(Exists(aside));
}

// A file on another file system than the archive cannot be linked: it is copied instead.
TEST_F(LinkedRun, FileOnAnotherFileSystemIsCopied) {
    struct stat shm, tmp;
    if (stat("/dev/shm", &shm) != 0 || stat(dir.Path().c_str(), &tmp) != 0 ||
        shm.st_dev == tmp.st_dev || access("/dev/shm", W_OK) != 0) {
        GTEST_SKIP() << "needs /dev/shm on another file system";
    }
    char folder[] = "/dev/shm/tavrik-test-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string page = std::string(folder) + "/page.htm";
    WriteFile(page, "on another file system");
    SetReplaceHook(WriteLinkedArchive(archive, {page}, 1));
    WriteFileSafely(page, "after");
    SetReplaceHook({});
    RecordAfterRunState(archive, {page});
    EXPECT_NE(ReadFile(archive).find("another file system"), std::string::npos);
    EXPECT_TRUE(RestoreUndoArchive(archive).empty());
    EXPECT_EQ(ReadFile(page), "on another file system");
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace tavrik
