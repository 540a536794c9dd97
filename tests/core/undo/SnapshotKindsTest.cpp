// Tail and names snapshots: what they keep, how they restore, and how they refuse damage.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include "TestFiles.h"
#include "undo/ArchiveMac.h"
#include "undo/ArchiveRestore.h"
#include "undo/UndoArchive.h"

namespace tavrik {
namespace {

using test::Exists;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;

void SetTime(const std::string& path, time_t seconds, long nanoseconds) {
    const timespec times[2] = {{0, UTIME_OMIT}, {seconds, nanoseconds}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

struct stat StatOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
    return st;
}

std::string Tag(const std::string& artist) {
    std::string tag = "TAG" + artist;
    tag.resize(128, '\0');
    return tag;
}

// Every way an in-place edit of a file's end can go: the tail rewritten, added, cut off, on
// files shorter than the tail and empty ones. Each comes back byte for byte, time for time.
TEST(TailSnapshotTest, RestoresLengthLastBytesTimeAndMode) {
    TempDir dir;
    const std::string audio(5000, 'a');
    struct Row {
        const char* name;
        std::string before, after;
    };
    const Row rows[] = {
        {"tag rewritten", audio + Tag("old"), audio + Tag("new")},
        {"tag added", audio, audio + Tag("new")},
        {"tag cut off", audio + Tag("old"), audio},
        {"shorter than the tail", "tiny", "tiny" + Tag("new")},
        {"empty", "", Tag("new")},
    };
    std::vector<std::string> paths;
    for (const Row& r : rows) {
        paths.push_back(dir / (std::string(r.name) + ".mp3"));
        WriteFile(paths.back(), r.before);
        SetTime(paths.back(), 1000000000 + static_cast<time_t>(paths.size()), 123456789);
        chmod(paths.back().c_str(), 0640);
    }
    WriteTailArchive(dir / "1.dat", paths, 128);
    // The archive holds the tails, not the audio.
    EXPECT_LT(ReadFile(dir / "1.dat").size(), 5u * (128 + 100) + 200);
    for (size_t i = 0; i < paths.size(); ++i) WriteFile(paths[i], rows[i].after);
    RecordAfterRunState(dir / "1.dat", paths);

    EXPECT_TRUE(PlanRestore(dir / "1.dat").conflicts.empty());
    EXPECT_TRUE(RestoreUndoArchive(dir / "1.dat").empty());
    for (size_t i = 0; i < paths.size(); ++i) {
        EXPECT_EQ(ReadFile(paths[i]), rows[i].before) << rows[i].name;
        const struct stat st = StatOf(paths[i]);
        EXPECT_EQ(st.st_mtim.tv_sec, 1000000000 + static_cast<time_t>(i + 1)) << rows[i].name;
        EXPECT_EQ(st.st_mtim.tv_nsec, 123456789) << rows[i].name;
        EXPECT_EQ(st.st_mode & 07777, 0640u) << rows[i].name;
    }
}

// The state after the run covers the tail and the length: an edit there since is a conflict,
// restored only when forced; a file deleted since holds no newer work (no conflict), but
// cannot be made from its end and is named.
TEST(TailSnapshotTest, ChangesSinceTheRunAreConflictsAndAGoneFileIsLeft) {
    TempDir dir;
    const std::string a = dir / "a.mp3", b = dir / "b.mp3";
    WriteFile(a, std::string(300, 'a') + Tag("a"));
    WriteFile(b, std::string(300, 'b') + Tag("b"));
    WriteTailArchive(dir / "1.dat", {a, b}, 128);
    WriteFile(a, std::string(300, 'a') + Tag("run"));
    WriteFile(b, std::string(300, 'b') + Tag("run"));
    RecordAfterRunState(dir / "1.dat", {a, b});

    WriteFile(a, std::string(300, 'a') + Tag("edited later"));
    ASSERT_EQ(unlink(b.c_str()), 0);
    const RestorePlan plan = PlanRestore(dir / "1.dat");
    ASSERT_EQ(plan.conflicts.size(), 1u);
    EXPECT_EQ(plan.conflicts[0].path, a);
    EXPECT_EQ(plan.conflicts[0].reason, "changed since the run");
    EXPECT_THROW(RestoreUndoArchive(dir / "1.dat"), UndoArchiveError);
    EXPECT_EQ(ReadFile(a), std::string(300, 'a') + Tag("edited later"));

    const std::vector<RestoreConflict> left = RestoreUndoArchive(dir / "1.dat", true);
    EXPECT_EQ(ReadFile(a), std::string(300, 'a') + Tag("a"));
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].path, b);
    EXPECT_EQ(left[0].reason, "gone since the run (the undo archive holds only its end)");
    EXPECT_FALSE(Exists(b));
}

// A names snapshot of files renamed one after another, as a renaming pass does.
struct NamesFixture : ::testing::Test {
    TempDir dir;
    std::string archive = dir / "1.dat";

    void Rename(const std::string& from, const std::string& to) {
        ASSERT_EQ(rename((dir / from).c_str(), (dir / to).c_str()), 0);
        AppendRenameRecord(archive, dir / from, dir / to);
    }
};

// Renames are undone newest first, so a name freed and taken again within the run comes back
// right; a name taken since the run is left and named, the others restored; a second try after
// the name is freed finishes the undo without touching what is back already.
TEST_F(NamesFixture, RenamesBackNewestFirstAndLeavesATakenName) {
    WriteFile(dir / "a.txt", "A");
    WriteFile(dir / "b.txt", "B");
    WriteFile(dir / "sub/c.txt", "C");
    WriteNamesArchive(archive, {dir / "a.txt", dir / "b.txt", dir / "sub/c.txt"});
    Rename("a.txt", "a.md");
    Rename("b.txt", "a.txt");  // takes the name a.txt gave up
    Rename("sub/c.txt", "sub/C.TXT");
    RecordAfterRunState(archive, {dir / "a.md", dir / "a.txt", dir / "sub/C.TXT"});
    EXPECT_TRUE(PlanRestore(archive).created.empty());

    WriteFile(dir / "sub/c.txt", "made after the run");
    std::vector<RestoreConflict> left = RestoreUndoArchive(archive);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].path, dir / "sub/c.txt");
    EXPECT_EQ(left[0].reason, "name taken since the run");
    EXPECT_EQ(ReadFile(dir / "a.txt"), "A");
    EXPECT_EQ(ReadFile(dir / "b.txt"), "B");
    EXPECT_FALSE(Exists(dir / "a.md"));
    EXPECT_EQ(ReadFile(dir / "sub/C.TXT"), "C");
    EXPECT_EQ(ReadFile(dir / "sub/c.txt"), "made after the run");

    ASSERT_EQ(unlink((dir / "sub/c.txt").c_str()), 0);
    EXPECT_TRUE(RestoreUndoArchive(archive).empty());
    EXPECT_EQ(ReadFile(dir / "sub/c.txt"), "C");
    EXPECT_EQ(ReadFile(dir / "a.txt"), "A");
    EXPECT_EQ(ReadFile(dir / "b.txt"), "B");
}

TEST_F(NamesFixture, AFileGoneSinceTheRunIsNamed) {
    WriteFile(dir / "a.txt", "A");
    WriteNamesArchive(archive, {dir / "a.txt"});
    Rename("a.txt", "b.txt");
    RecordAfterRunState(archive, {dir / "b.txt"});
    ASSERT_EQ(unlink((dir / "b.txt").c_str()), 0);
    const std::vector<RestoreConflict> left = RestoreUndoArchive(archive);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].path, dir / "b.txt");
    EXPECT_EQ(left[0].reason, "gone since the run");
}

// Every single flipped bit of a names archive is refused before anything is renamed, or (on
// the state after the run, which renames do not need) still renames exactly back.
TEST_F(NamesFixture, DamageIsRefusedBeforeAnythingIsRenamed) {
    WriteFile(dir / "a.txt", "A");
    WriteFile(dir / "b.txt", "B");
    WriteNamesArchive(archive, {dir / "a.txt", dir / "b.txt"});
    Rename("a.txt", "x.txt");
    Rename("b.txt", "y.txt");
    RecordAfterRunState(archive, {});
    const std::string good = ReadFile(archive);
    for (size_t i = 0; i < good.size(); ++i) {
        for (unsigned char bit : {0x01, 0x80}) {
            std::string bad = good;
            bad[i] = static_cast<char>(bad[i] ^ bit);
            WriteFile(dir / "bad.dat", bad);
            try {
                RestoreUndoArchive(dir / "bad.dat");
                EXPECT_EQ(ReadFile(dir / "a.txt"), "A") << "byte " << i;
                EXPECT_EQ(ReadFile(dir / "b.txt"), "B") << "byte " << i;
                ASSERT_EQ(rename((dir / "a.txt").c_str(), (dir / "x.txt").c_str()), 0);
                ASSERT_EQ(rename((dir / "b.txt").c_str(), (dir / "y.txt").c_str()), 0);
            } catch (const UndoArchiveError& e) {
                // Damage the checksums see is "Cannot read archive"; any other change, the tags.
                EXPECT_TRUE(std::string(e.what()) == "Cannot read archive" ||
                            std::string(e.what()) == archive::kUntrusted)
                    << "byte " << i << ": " << e.what();
                EXPECT_TRUE(Exists(dir / "x.txt")) << "byte " << i;
                EXPECT_TRUE(Exists(dir / "y.txt")) << "byte " << i;
            }
        }
    }
    // Cut anywhere, it is refused too; cut between records it reads as a run that was killed,
    // whose renames are not taken back unless forced.
    for (size_t cut = 0; cut < good.size(); ++cut) {
        WriteFile(dir / "bad.dat", good.substr(0, cut));
        try {
            EXPECT_TRUE(RestoreUndoArchive(dir / "bad.dat").empty()) << "cut at " << cut;
        } catch (const UndoArchiveError&) {
        }
        EXPECT_TRUE(Exists(dir / "x.txt")) << "cut at " << cut;
        EXPECT_TRUE(Exists(dir / "y.txt")) << "cut at " << cut;
    }
}

// A stored name that would leave the base folder is refused like any other stored path.
TEST_F(NamesFixture, ARenameRecordOutsideTheBaseIsRefused) {
    WriteFile(dir / "site/a.txt", "A");
    WriteFile(dir / "victim.txt", "V");
    archive = dir / "site.dat";
    WriteNamesArchive(archive, {dir / "site/a.txt"});
    EXPECT_THROW(AppendRenameRecord(archive, dir / "victim.txt", dir / "site/a.txt"),
                 UndoArchiveError);
    std::string bytes = ReadFile(archive);
    // Hand-made: "R", "../victim.txt", "a.txt" with a sound checksum.
    std::string record = "R";
    auto u32 = [](uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); };
    record += u32(13) + "../victim.txt" + u32(5) + "a.txt";
    const uint32_t crc = static_cast<uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(record.data()), record.size()));
    WriteFile(archive, bytes + record + u32(crc));
    EXPECT_THROW(RestoreUndoArchive(archive), UndoArchiveError);
    EXPECT_EQ(ReadFile(dir / "victim.txt"), "V");
    EXPECT_EQ(ReadFile(dir / "site/a.txt"), "A");
}

}  // namespace
}  // namespace tavrik
