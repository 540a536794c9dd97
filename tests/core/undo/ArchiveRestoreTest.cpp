// What undo restores and what it asks about first: files and folders removed since the run come
// back without asking, files changed since need force, files a killed undo had restored are
// not "changed", and the output of a conversion that removed its source goes again.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "TestFiles.h"
#include "platform/SafeFile.h"
#include "platform/SafeFileWriter.h"
#include "platform/Temporaries.h"
#include "undo/ArchiveRestore.h"
#include "undo/UndoArchive.h"

namespace tavrik {
namespace {

using test::Exists;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;

uint32_t ModeOf(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// Sets a file's last-write time (seconds and nanoseconds).
void SetTime(const std::string& path, time_t seconds, long nanoseconds) {
    timespec times[2] = {{0, UTIME_OMIT}, {seconds, nanoseconds}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// The files of every case: two pages in a sub-folder, one with mode bits of its own.
struct Site {
    TempDir dir;
    std::string archive = dir / "undo.dat";
    std::string page = dir / "site/sub/page.htm";
    std::string other = dir / "site/other.htm";

    Site() {
        std::filesystem::create_directories(dir / "site/sub");
        WriteFile(page, "page before");
        WriteFile(other, "other before");
        ::chmod(page.c_str(), 0640);
        SetTime(page, 1000000000, 123456789);
    }
    std::vector<std::string> Files() const { return {page, other}; }
};

// The temporaries of ours in a folder.
std::vector<std::string> TemporariesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder)) {
        if (ParseTemporaryName(e.path().filename().string())) names.push_back(e.path());
    }
    return names;
}

enum class Kind { Whole, Linked };

// A run that rewrites both pages under a snapshot of the kind, its state recorded at the end.
void RunAndRecord(Site& s, Kind kind) {
    if (kind == Kind::Whole) {
        WriteWholeArchive(s.archive, s.Files(), 1);
    } else {
        SetReplaceHook(WriteLinkedArchive(s.archive, s.Files(), 1));
    }
    WriteFileSafely(s.page, "page after the run");
    WriteFileSafely(s.other, "other after the run");
    SetReplaceHook({});
    RecordAfterRunState(s.archive, s.Files());
}

struct AfterRunCase {
    const char* name;
    std::function<void(Site&)> change;  // what happens between the run and undo
    bool asks;                          // a conflict: undo needs force
};

class AfterRunTest : public ::testing::TestWithParam<std::tuple<AfterRunCase, Kind>> {};

// Whatever happened after the run, undo (forced where it asks) gives back both pages as they
// were, byte for byte, with their mode and time; it asks only about a page that holds newer
// work.
TEST_P(AfterRunTest, UndoAsksOnlyAboutNewerWork) {
    const auto& [c, kind] = GetParam();
    Site s;
    RunAndRecord(s, kind);
    c.change(s);
    const RestorePlan plan = PlanRestore(s.archive);
    EXPECT_EQ(!plan.conflicts.empty(), c.asks);
    if (c.asks) {
        const std::string newer = ReadFile(s.page);
        EXPECT_THROW(RestoreUndoArchive(s.archive), UndoArchiveError);
        EXPECT_EQ(ReadFile(s.page), newer);
    }
    EXPECT_TRUE(RestoreUndoArchive(s.archive, /*force=*/c.asks).empty());
    EXPECT_EQ(ReadFile(s.page), "page before");
    EXPECT_EQ(ReadFile(s.other), "other before");
    EXPECT_EQ(ModeOf(s.page), 0640u);
    struct stat st;
    ASSERT_EQ(::stat(s.page.c_str(), &st), 0);
    EXPECT_EQ(st.st_mtim.tv_sec, 1000000000);
    EXPECT_EQ(st.st_mtim.tv_nsec, 123456789);
    EXPECT_TRUE(TemporariesIn(s.dir / "site/sub").empty());
}

const AfterRunCase kAfterRun[] = {
    {"Untouched", [](Site&) {}, false},
    {"FileDeleted", [](Site& s) { ::unlink(s.page.c_str()); }, false},
    {"FolderRemoved", [](Site& s) { std::filesystem::remove_all(s.dir / "site/sub"); }, false},
    {"WholeSiteRemoved", [](Site& s) { std::filesystem::remove_all(s.dir / "site"); }, false},
    {"FileEdited", [](Site& s) { WriteFile(s.page, "newer work"); }, true},
    {"FileTouched", [](Site& s) { SetTime(s.page, 1500000000, 0); }, true},
    // A killed undo had put the page back already: as the archive holds it, not "changed".
    {"RestoredByAKilledUndo",
     [](Site& s) {
         WriteFile(s.page, "page before");
         SetTime(s.page, 1000000000, 123456789);
     },
     false},
    // The same content under another time is someone's, not the undo's.
    {"SameContentOtherTime",
     [](Site& s) {
         WriteFile(s.page, "page before");
         SetTime(s.page, 1000000000, 0);
     },
     true},
};

INSTANTIATE_TEST_SUITE_P(Cases, AfterRunTest,
                         ::testing::Combine(::testing::ValuesIn(kAfterRun),
                                            ::testing::Values(Kind::Whole, Kind::Linked)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) == Kind::Whole ? "Whole" : "Linked");
                         });

// A stale temporary of a killed undo beside a page (no process holds it) is removed by the
// next undo; one a live process holds stays.
TEST(ArchiveRestoreTest, UndoRemovesTheTemporariesAKilledUndoLeft) {
    Site s;
    RunAndRecord(s, Kind::Whole);
    const std::string stale = s.dir / "site/sub/.page.htm.tvk0123456789ab.tmp";
    const std::string live = s.dir / "site/sub/.page.htm.tvk0123456789ac.tmp";
    WriteFile(stale, "half a page");
    WriteFile(live, "being written");
    const int held = ::open(live.c_str(), O_RDONLY);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    EXPECT_TRUE(RestoreUndoArchive(s.archive).empty());
    EXPECT_FALSE(Exists(stale));
    EXPECT_TRUE(Exists(live));
    ::close(held);
}

// A conversion that writes NAME.NEW and deletes NAME.OLD, under a snapshot of the kind: the
// source is kept before it goes (a linked snapshot links it, as the image conversion asks).
void Convert(const std::string& archive, const std::string& source, const std::string& output,
             Kind kind) {
    if (kind == Kind::Whole) {
        WriteWholeArchive(archive, {source}, 1);
    } else {
        SetReplaceHook(WriteLinkedArchive(archive, {source}, 1));
    }
    WriteFile(output, "converted");
    struct stat st;
    ASSERT_EQ(::lstat(source.c_str(), &st), 0);
    ASSERT_EQ(AskBeforeDeleting(source, st), "");
    ASSERT_EQ(::unlink(source.c_str()), 0);
    SetReplaceHook({});
    RecordAfterRunState(archive, {output});
}

class ConversionUndoTest : public ::testing::TestWithParam<Kind> {};

// Undo puts the source back and deletes the output the run left; a copy the run made beside a
// source it kept is another matter (named, left).
TEST_P(ConversionUndoTest, SourceComesBackAndTheOutputGoes) {
    TempDir dir;
    const std::string source = dir / "a.png", output = dir / "a.bmp";
    WriteFile(source, "png bytes");
    ::chmod(source.c_str(), 0604);
    Convert(dir / "undo.dat", source, output, GetParam());
    const RestorePlan plan = PlanRestore(dir / "undo.dat");
    EXPECT_TRUE(plan.conflicts.empty());
    EXPECT_TRUE(plan.created.empty());
    ASSERT_EQ(plan.replacements.size(), 1u);
    EXPECT_EQ(plan.replacements[0].output.path, output);
    EXPECT_EQ(plan.replacements[0].source, source);
    EXPECT_TRUE(RestoreUndoArchive(dir / "undo.dat").empty());
    EXPECT_EQ(ReadFile(source), "png bytes");
    EXPECT_EQ(ModeOf(source), 0604u);
    EXPECT_FALSE(Exists(output));
    // A second try (the first killed after its work) finds nothing left to do.
    EXPECT_TRUE(RestoreUndoArchive(dir / "undo.dat").empty());
    EXPECT_EQ(ReadFile(source), "png bytes");
}

// An output changed since the run holds newer work: asked about, and never deleted, forced or
// not.
TEST_P(ConversionUndoTest, ChangedOutputIsAskedAboutAndKept) {
    TempDir dir;
    const std::string source = dir / "page.txt", output = dir / "page.htm";
    WriteFile(source, "text");
    Convert(dir / "undo.dat", source, output, GetParam());
    WriteFile(output, "edited after the run");
    const RestorePlan plan = PlanRestore(dir / "undo.dat");
    ASSERT_EQ(plan.conflicts.size(), 1u);
    EXPECT_EQ(plan.conflicts[0].path, output);
    EXPECT_THROW(RestoreUndoArchive(dir / "undo.dat"), UndoArchiveError);
    EXPECT_FALSE(Exists(source));
    EXPECT_TRUE(RestoreUndoArchive(dir / "undo.dat", /*force=*/true).empty());
    EXPECT_EQ(ReadFile(source), "text");
    EXPECT_EQ(ReadFile(output), "edited after the run");
}

INSTANTIATE_TEST_SUITE_P(Kinds, ConversionUndoTest, ::testing::Values(Kind::Whole, Kind::Linked),
                         [](const auto& info) {
                             return info.param == Kind::Whole ? "Whole" : "Linked";
                         });

// A file the run made beside a source it kept is named and left, as before.
TEST(ArchiveRestoreTest, CopyBesideAKeptSourceIsLeft) {
    TempDir dir;
    WriteFile(dir / "a.png", "png bytes");
    WriteWholeArchive(dir / "undo.dat", {dir / "a.png"}, 1);
    WriteFile(dir / "a.bmp", "copy");
    RecordAfterRunState(dir / "undo.dat", {dir / "a.png", dir / "a.bmp"});
    const RestorePlan plan = PlanRestore(dir / "undo.dat");
    EXPECT_EQ(plan.created, std::vector<std::string>{dir / "a.bmp"});
    EXPECT_TRUE(plan.replacements.empty());
    EXPECT_TRUE(RestoreUndoArchive(dir / "undo.dat").empty());
    EXPECT_EQ(ReadFile(dir / "a.bmp"), "copy");
}

}  // namespace
}  // namespace tavrik
