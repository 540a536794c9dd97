/*
 * Exercises TQueue, an ordered list of paths, and the passes run over it. Text passes read each
 * file, hand it to a callback as CR LF lines and save the result. File passes may replace the
 * queued path. Renaming passes change name parts, extensions or case. Observers set with
 * SetObserver record progress, status text, skips and completion, and an ISnapshotTaker records
 * the description taken before a pass. Text-pass callbacks get a KEY=value block read with
 * ParamValue, whose _FILENAME is the current file, and Outcomes() holds one result per queued
 * entry after a pass.
 */
#include "engine/Queue.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <regex>

#include "TestFiles.h"
#include "base/Errors.h"
#include "engine/ParamBlock.h"
#include "platform/SafeFile.h"

namespace tavrik {
namespace {

using test::ReadFile;
using test::TempDir;
using test::WriteFile;

// Records what a pass reports, in order.
struct RecordingObserver : IQueueObserver {
    // Progress and status go into one sequence so that a test can check their order and which
    // report came last.
    std::vector<std::string> events;
    std::vector<std::string> statuses;
    // Counts Done calls; after a failed pass it must still be zero.
    int doneCount = 0;
    // Last value given to SetBusy; the tests expect false once a pass ends, whether it returned or
    // threw.
    bool busy = false;
    void SetProgress(int p, int m) override {
        events.push_back("progress " + std::to_string(p) + "/" + std::to_string(m));
    }
    void SetStatus(const std::string& t) override {
        statuses.push_back(t);
        events.push_back("status " + t);
    }
    void SetBusy(bool b) override { busy = b; }
    void Done() override { ++doneCount; }
};

// Keeps each description passed to Snapshot, so tests can count snapshots and see which
// _DESCRIPTION each one used.
struct CountingSnapshots : ISnapshotTaker {
    std::vector<std::string> descriptions;
    void Snapshot(const std::string& d) override { descriptions.push_back(d); }
};

// _DESCRIPTION names the snapshot, _PROGRESS follows the [n,count] counter in the status line, and
// _DONE follows the time stamp shown when the pass ends.
const std::string kBlock =
    "_DESCRIPTION=Remove Tag\r\n_PROGRESS=Removing tag...\r\n_DONE=Done removing tag.\r\n";

// Paths compare byte for byte, so /a/X.htm is its own entry. Adding a path already present changes
// nothing, removing an absent one is ignored, and a removed path that is added again goes to the
// end.
TEST(QueueListTest, KeepsOrderWithoutDuplicatesAndComparesExactly) {
    TQueue q;
    q.Add("/a/x.htm");
    q.Add("/a/y.htm");
    q.Add("/a/x.htm");
    q.Add("/a/X.htm");  // another file on Linux
    ASSERT_EQ(q.Count(), 3);
    EXPECT_EQ(q[0], "/a/x.htm");
    EXPECT_EQ(q[2], "/a/X.htm");
    q.Remove("/a/y.htm");
    q.Remove("/a/none");
    EXPECT_EQ(q.Count(), 2);
    EXPECT_FALSE(q.Contains("/a/y.htm"));
    EXPECT_TRUE(q.Contains("/a/X.htm"));
    q.Add("/a/y.htm");
    EXPECT_EQ(q[2], "/a/y.htm");  // re-added at the end
    q.Clear();
    EXPECT_EQ(q.Count(), 0);
    EXPECT_FALSE(q.Contains("/a/x.htm"));
}

TEST(TextPassTest, CallsInQueueOrderWithFileNameAndCountsBeforeEachFile) {
    TempDir dir;
    TQueue q;
    RecordingObserver obs;
    q.SetObserver(&obs);
    // With one worker the status checked inside the callback is the one set just before that file,
    // so the counter can be compared with seen.size().
    RunOptions oneWorker;  // the callback runs on this thread, file by file
    oneWorker.jobs = 1;
    q.SetRunOptions(oneWorker);
    for (const char* n : {"b.htm", "a.htm", "c.htm"}) {
        WriteFile(dir / n, n);
        q.Add(dir / n);
    }
    std::vector<std::string> seen;
    q.TextPass(
        [&](const std::string& text, const std::string& block) {
            seen.push_back(ParamValue(block, "_FILENAME"));
            // The status shows the counter of this file before it is processed.
            EXPECT_EQ(obs.statuses.back(),
                      "[" + std::to_string(seen.size()) + ",3] Removing tag...");
            return text;
        },
        kBlock);
    // Files are taken in queue order (b, a, c), not in name order.
    EXPECT_EQ(seen, (std::vector<std::string>{dir / "b.htm", dir / "a.htm", dir / "c.htm"}));
    // The last status is the _DONE text behind the time of day, written as two-digit hours,
    // minutes and seconds in brackets.
    EXPECT_TRUE(std::regex_match(obs.statuses.back(),
                                 std::regex(R"(\[\d\d:\d\d:\d\d\]: Done removing tag\.)")));
    EXPECT_EQ(obs.doneCount, 1);
    EXPECT_FALSE(obs.busy);
    // Progress starts at 0 of 3 before any file is taken.
    EXPECT_EQ(obs.events.front(), "progress 0/3");
}

// Whatever line ends the file had, the callback sees CR LF lines with the last line closed. The
// file is saved that way even when the callback returns its input unchanged. An empty file stays
// empty, and in a\r\n\nb the lone LF after CR LF is an empty line of its own.
TEST(TextPassTest, RewritesWithCrLfLines) {
    struct Case {
        const char* before;
        const char* after;
    };
    const Case cases[] = {
        {"a\nb", "a\r\nb\r\n"},
        {"a\r\nb\r\n", "a\r\nb\r\n"},
        {"a\rb\r", "a\r\nb\r\n"},
        {"a\n\nb\n", "a\r\n\r\nb\r\n"},
        {"", ""},
        {"x", "x\r\n"},
        {"a\r\n\nb", "a\r\n\r\nb\r\n"},
    };
    TempDir dir;
    for (const auto& c : cases) {
        TQueue q;
        WriteFile(dir / "f.htm", c.before);
        q.Add(dir / "f.htm");
        std::string given;
        q.TextPass(
            [&](const std::string& text, const std::string&) {
                given = text;
                return text;
            },
            "");
        EXPECT_EQ(given, c.after) << "callback input for " << c.before;
        EXPECT_EQ(ReadFile(dir / "f.htm"), c.after) << "file for " << c.before;
    }
}

// The callback's result is normalised as well: x\ny is saved as x\r\ny\r\n.
TEST(TextPassTest, CallbackResultIsWrittenAsCrLfLines) {
    TempDir dir;
    TQueue q;
    WriteFile(dir / "f.htm", "old");
    q.Add(dir / "f.htm");
    q.TextPass([](const std::string&, const std::string&) { return std::string("x\ny"); }, "");
    EXPECT_EQ(ReadFile(dir / "f.htm"), "x\r\ny\r\n");
}

// The string holding NUL bytes is not handed to the callback and its file stays as it was. The
// missing gone.htm is skipped without being created, so only two of the four entries reach the
// callback.
TEST(TextPassTest, SkipsMissingFilesAndLeavesFilesWithNulBytesByteForByte) {
    TempDir dir;
    TQueue q;
    RecordingObserver obs;
    q.SetObserver(&obs);
    const std::string utf16("\xff\xfe<\0h\0t\0m\0l\0>\0\n\0", 16);
    WriteFile(dir / "1.htm", "one\n");
    WriteFile(dir / "2.htm", utf16);
    WriteFile(dir / "3.htm", "three\n");
    for (const char* n : {"1.htm", "gone.htm", "2.htm", "3.htm"}) q.Add(dir / n);
    std::atomic<int> calls{0};  // pages may be worked on side by side
    q.TextPass(
        [&](const std::string& text, const std::string&) {
            ++calls;
            return text + "more";
        },
        kBlock);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(ReadFile(dir / "1.htm"), "one\r\nmore\r\n");
    EXPECT_EQ(ReadFile(dir / "2.htm"), utf16);
    EXPECT_EQ(ReadFile(dir / "3.htm"), "three\r\nmore\r\n");
    EXPECT_FALSE(test::Exists(dir / "gone.htm"));
    EXPECT_EQ(obs.doneCount, 1);
}

// A snapshot is taken once, before anything is written. Pages may be worked on side by side, yet
// only 1 and 2 are expected to change while 3 to 5 stay v1, so results are saved in queue order
// and the pass stops at the failing page. LastFailedFile names that page.
TEST(TextPassTest, StopsAtTheFailingFileAfterSnapshottingAll) {
    TempDir dir;
    TQueue q;
    RecordingObserver obs;
    CountingSnapshots snaps;
    q.SetObserver(&obs);
    q.SetSnapshotTaker(&snaps);
    for (int i = 1; i <= 5; ++i) {
        std::string p = dir / (std::to_string(i) + ".htm");
        WriteFile(p, "v1\r\n");
        q.Add(p);
    }
    // Pages may be worked on side by side: the third one fails, whenever it is worked on.
    auto failOnThird = [&](const std::string&, const std::string& block) -> std::string {
        if (ParamValue(block, "_FILENAME") == dir / "3.htm") Fail("bad page");
        return "v2\r\n";
    };
    EXPECT_THROW(q.TextPass(failOnThird, kBlock), TavrikError);
    EXPECT_EQ(q.LastFailedFile(), dir / "3.htm");
    EXPECT_EQ(snaps.descriptions, std::vector<std::string>{"Remove Tag"});
    EXPECT_EQ(ReadFile(dir / "1.htm"), "v2\r\n");
    EXPECT_EQ(ReadFile(dir / "2.htm"), "v2\r\n");
    for (int i = 3; i <= 5; ++i) EXPECT_EQ(ReadFile(dir / (std::to_string(i) + ".htm")), "v1\r\n");
    // The frame is reset, the completion text is not shown and OnDone is not raised.
    EXPECT_EQ(obs.doneCount, 0);
    EXPECT_FALSE(obs.busy);
    EXPECT_EQ(obs.statuses.back(), "");
    // The empty status is the very last event: no progress report follows it to overwrite the
    // cleared line.
    EXPECT_EQ(obs.events.back(), "status ");
}

// A block without _DESCRIPTION takes no snapshot. One with a description takes a snapshot even for
// an empty queue, and Done is raised after both passes.
TEST(TextPassTest, NoSnapshotWithoutDescriptionAndEmptyQueueStillCompletes) {
    TQueue q;
    RecordingObserver obs;
    CountingSnapshots snaps;
    q.SetObserver(&obs);
    q.SetSnapshotTaker(&snaps);
    bool called = false;
    auto cb = [&](const std::string& t, const std::string&) {
        called = true;
        return t;
    };
    q.TextPass(cb, "_DONE=Finished.");
    EXPECT_TRUE(snaps.descriptions.empty());
    q.TextPass(cb, kBlock);  // empty queue: a snapshot entry all the same, no callback
    EXPECT_EQ(snaps.descriptions.size(), 1u);
    EXPECT_FALSE(called);
    EXPECT_EQ(obs.doneCount, 2);
}

// A rewrite keeps the mode bits 0640 and writes through the symbolic link to target.htm while the
// link stays a link. hard2 sees the new text and the link count stays 2, so the same inode
// receives the data.
TEST(TextPassTest, KeepsPermissionsLinksAndHardLinks) {
    TempDir dir;
    WriteFile(dir / "perm.htm", "a\n");
    chmod((dir / "perm.htm").c_str(), 0640);
    WriteFile(dir / "target.htm", "b\n");
    ASSERT_EQ(symlink("target.htm", (dir / "link.htm").c_str()), 0);
    WriteFile(dir / "hard1.htm", "c\n");
    ASSERT_EQ(link((dir / "hard1.htm").c_str(), (dir / "hard2.htm").c_str()), 0);
    TQueue q;
    for (const char* n : {"perm.htm", "link.htm", "hard1.htm"}) q.Add(dir / n);
    q.TextPass([](const std::string& t, const std::string&) { return t + "x"; }, "");

    struct stat st;
    ASSERT_EQ(stat((dir / "perm.htm").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    ASSERT_EQ(lstat((dir / "link.htm").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(ReadFile(dir / "target.htm"), "b\r\nx\r\n");
    EXPECT_EQ(ReadFile(dir / "hard2.htm"), "c\r\nx\r\n");
    ASSERT_EQ(stat((dir / "hard1.htm").c_str(), &st), 0);
    EXPECT_EQ(st.st_nlink, 2u);
}

// Records the files a pass leaves alone on purpose, with the reason.
struct SkipRecorder : IQueueObserver {
    std::vector<std::string> skipped;
    // Each skip is kept as "path: reason" so one string comparison checks both.
    void FileSkipped(const std::string& path, const std::string& reason) override {
        skipped.push_back(path + ": " + reason);
    }
};

// Chooses which of the three pass methods a NamedTwiceTest case runs.
enum class PassKind { Text, File, Staged };

struct NamedTwiceCase {
    const char* name;
    PassKind pass;
    int jobs;
    bool hardLink;  // else a symbolic link
};

class NamedTwiceTest : public ::testing::TestWithParam<NamedTwiceCase> {};

// A file queued under two names (a link to it) is one file: the pass does it once, as a
// rotation by 90 degrees done twice would be 180.
TEST_P(NamedTwiceTest, SecondNameOfTheSameFileIsSkippedOnce) {
    // The alias is queued between a and b, so its outcome sits at index 1, and b after it shows
    // the pass goes on past the skip.
    const NamedTwiceCase& c = GetParam();
    TempDir dir;
    WriteFile(dir / "a.htm", "a");
    WriteFile(dir / "b.htm", "b");
    if (c.hardLink) {
        ASSERT_EQ(link((dir / "a.htm").c_str(), (dir / "alias.htm").c_str()), 0);
    } else {
        ASSERT_EQ(symlink("a.htm", (dir / "alias.htm").c_str()), 0);
    }
    TQueue q;
    SkipRecorder obs;
    q.SetObserver(&obs);
    RunOptions options;
    options.jobs = c.jobs;
    q.SetRunOptions(options);
    for (const char* n : {"a.htm", "alias.htm", "b.htm"}) q.Add(dir / n);
    // File and staged passes make the change themselves: they append x with WriteFileSafely and
    // return the same path, so the queue entry stays as it is.
    const auto appendX = [](const std::string& path) {
        WriteFileSafely(path, ReadFile(path) + "x");
        return path;
    };
    switch (c.pass) {
        case PassKind::Text:
            q.TextPass([](const std::string& t, const std::string&) { return t + "x"; }, "");
            break;
        case PassKind::File:
            q.FilePass([&](const std::string& p, const std::string&) { return appendX(p); }, "");
            break;
        case PassKind::Staged:
            // A staged callback returns a FileCommit to run later. It copies p by value because
            // the callback's argument is gone by then, while appendX, a local of the test, lives
            // until the test ends.
            q.StagedFilePass(
                [&](const std::string& p, const std::string&) -> FileCommit {
                    return [&appendX, p] { return appendX(p); };
                },
                "");
            break;
    }
    // A text pass first turns the one-line file into CR LF lines and then appends, giving
    // a\r\nx\r\n; the other passes only append x.
    const std::string done = c.pass == PassKind::Text ? "\r\nx\r\n" : "x";
    EXPECT_EQ(ReadFile(dir / "a.htm"), "a" + done);
    EXPECT_EQ(ReadFile(dir / "b.htm"), "b" + done);
    // Exactly one skip is expected, and it is the second name. The first name queued is the one
    // processed, with one job or two.
    EXPECT_EQ(obs.skipped, std::vector<std::string>{dir / "alias.htm" + ": named twice"});
    ASSERT_EQ(q.Outcomes().size(), 3u);
    EXPECT_EQ(q.Outcomes()[1].status, FileStatus::Skipped);
    EXPECT_EQ(q.Outcomes()[1].reason, "named twice");
    EXPECT_EQ(q.Outcomes()[2].status, FileStatus::Changed);
}

INSTANTIATE_TEST_SUITE_P(
    Passes, NamedTwiceTest,
    ::testing::Values(NamedTwiceCase{"TextSymlink", PassKind::Text, 1, false},
                      NamedTwiceCase{"TextHardLinkTwoJobs", PassKind::Text, 2, true},
                      NamedTwiceCase{"FileSymlink", PassKind::File, 1, false},
                      NamedTwiceCase{"FileHardLink", PassKind::File, 1, true},
                      NamedTwiceCase{"StagedSymlinkTwoJobs", PassKind::Staged, 2, false},
                      NamedTwiceCase{"StagedHardLink", PassKind::Staged, 1, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Memory running out for one file is told in words, not as the library's "std::bad_alloc",
// whether the run stops there or goes on.
TEST(TextPassTest, MemoryRunningOutSaysNotEnoughMemory) {
    // Without keepGoing the pass must throw a TavrikError; with it, the pass returns. Either way
    // the single outcome is Failed and the file keeps its bytes.
    for (const bool keepGoing : {false, true}) {
        TempDir dir;
        WriteFile(dir / "a.htm", "a");
        TQueue q;
        RunOptions options;
        options.keepGoing = keepGoing;
        q.SetRunOptions(options);
        q.Add(dir / "a.htm");
        const auto huge = [](const std::string&, const std::string&) -> std::string {
            throw std::bad_alloc();
        };
        try {
            q.TextPass(huge, "");
            // This line is reached only when the pass returned, which is right only with
            // keepGoing.
            EXPECT_TRUE(keepGoing) << "the run went on";
        } catch (const TavrikError& e) {
            EXPECT_EQ(std::string(e.what()), "not enough memory");
        } catch (const std::exception& e) {
            ADD_FAILURE() << "the run stopped with " << e.what();
        }
        ASSERT_EQ(q.Outcomes().size(), 1u);
        EXPECT_EQ(q.Outcomes()[0].status, FileStatus::Failed);
        EXPECT_EQ(q.Outcomes()[0].reason, "not enough memory");
        EXPECT_EQ(ReadFile(dir / "a.htm"), "a");
    }
}

// The message names the file, the system's reason and that the file is unchanged. A 0444 file
// cannot be written, and its original bytes must survive.
TEST(TextPassTest, ReadOnlyFileFailsTheRunAndStaysUntouched) {
    TempDir dir;
    WriteFile(dir / "ro.htm", "keep\n");
    chmod((dir / "ro.htm").c_str(), 0444);
    TQueue q;
    q.Add(dir / "ro.htm");
    try {
        q.TextPass([](const std::string& t, const std::string&) { return t + "x"; }, "");
        FAIL() << "expected an error";
    } catch (const TavrikError& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot create file " + dir / "ro.htm" +
                                             ": Permission denied; the file is unchanged");
    }
    EXPECT_EQ(ReadFile(dir / "ro.htm"), "keep\n");
}

TEST(FilePassTest, CountsAfterEachFileAndTakesTheReturnedPath) {
    TempDir dir;
    TQueue q;
    RecordingObserver obs;
    CountingSnapshots snaps;
    q.SetObserver(&obs);
    q.SetSnapshotTaker(&snaps);
    q.Add(dir / "a.bmp");
    q.Add(dir / "b.bmp");
    std::vector<size_t> statusesBeforeCall;
    q.FilePass(
        [&](const std::string& path, const std::string& block) {
            statusesBeforeCall.push_back(obs.statuses.size());
            // File passes put no _FILENAME in the block; the callback gets the path as its
            // argument.
            EXPECT_EQ(ParamValue(block, "_FILENAME"), "");
            return path.substr(0, path.size() - 4) + ".png";
        },
        "_DESCRIPTION=Convert\r\n_PROGRESS=Converting...\r\n_DONE=Done.");
    EXPECT_EQ(statusesBeforeCall, (std::vector<size_t>{0, 1}));
    EXPECT_EQ(obs.statuses[0], "[1,2] Converting...");
    EXPECT_EQ(q[0], dir / "a.png");
    EXPECT_EQ(q[1], dir / "b.png");
    EXPECT_TRUE(q.Contains(dir / "b.png"));
    EXPECT_FALSE(q.Contains(dir / "b.bmp"));
    EXPECT_EQ(snaps.descriptions.size(), 1u);
    EXPECT_EQ(obs.doneCount, 1);
}

// The parts around "-" swap and the spaces stay, so Band - Song becomes Song - Band. With
// IGNORE_MORE_THAN_ONE=1 a name with two separators is left alone, as is a name with none. This
// pass's counter has no space before the progress text, and it raises no Done.
TEST(RenamingPassTest, SwopPassRenamesShowsCounterWithoutSpaceAndRaisesNoDone) {
    TempDir dir;
    for (const char* n : {"Band - Song.mp3", "Solo.mp3", "A - B - C.mp3"}) WriteFile(dir / n, n);
    TQueue q;
    RecordingObserver obs;
    q.SetObserver(&obs);
    for (const char* n : {"Band - Song.mp3", "Solo.mp3", "A - B - C.mp3"}) q.Add(dir / n);
    q.SwopComponentsPass(
        "_PROGRESS=Swopping filename components...\r\n_DONE=Done swopping filename "
        "components.\r\nSEPARATOR=-\r\nIGNORE_MORE_THAN_ONE=1");
    EXPECT_EQ(q[0], dir / "Song - Band.mp3");
    EXPECT_EQ(q[1], dir / "Solo.mp3");
    EXPECT_EQ(q[2], dir / "A - B - C.mp3");
    EXPECT_TRUE(test::Exists(dir / "Song - Band.mp3"));
    EXPECT_EQ(obs.statuses[1], "[2,3]Swopping filename components...");
    EXPECT_EQ(obs.doneCount, 0);
}

// Bad parameters are refused before any file is touched: an empty separator, an empty extension,
// and an extension that is only a dot.
TEST(RenamingPassTest, EmptySeparatorOrExtensionIsRefusedBeforeAnythingIsRenamed) {
    TempDir dir;
    WriteFile(dir / "a - b.txt", "");
    TQueue q;
    q.Add(dir / "a - b.txt");
    EXPECT_THROW(q.SwopComponentsPass("SEPARATOR="), TavrikError);
    EXPECT_THROW(q.ChangeExtensionPass("*.*", ""), TavrikError);
    EXPECT_THROW(q.ChangeExtensionPass("*.*", "."), TavrikError);
    EXPECT_TRUE(test::Exists(dir / "a - b.txt"));
    EXPECT_EQ(q[0], dir / "a - b.txt");
}

// txt and .txt give the same result. *.htm also matches b.HTM, so the pattern ignores case, while
// c.html does not match. d.htm stays because d.txt exists, and d.txt is not overwritten.
TEST(RenamingPassTest, ExtensionPassRenamesMatchingEntriesOnly) {
    for (const char* target : {"txt", ".txt"}) {
        TempDir dir;
        TQueue q;
        RecordingObserver obs;
        q.SetObserver(&obs);
        for (const char* n : {"a.htm", "b.HTM", "c.html", "d.htm"}) {
            WriteFile(dir / n, n);
            q.Add(dir / n);
        }
        WriteFile(dir / "d.txt", "already there");
        q.ChangeExtensionPass("*.htm", target);
        EXPECT_EQ(q[0], dir / "a.txt");
        EXPECT_EQ(q[1], dir / "b.txt");
        EXPECT_EQ(q[2], dir / "c.html");
        EXPECT_EQ(q[3], dir / "d.htm");  // its target exists: both files stay
        EXPECT_EQ(ReadFile(dir / "d.txt"), "already there");
        EXPECT_EQ(ReadFile(dir / "d.htm"), "d.htm");
        // Only the three matching entries show the counter.
        EXPECT_EQ(obs.statuses.size(), 4u);
        // The third status is the counter for d.htm, the fourth of four entries; the fourth status
        // is the completion text.
        EXPECT_EQ(obs.statuses[2], "[4,4] Changing file extensions...");
        EXPECT_EQ(obs.doneCount, 1);
    }
}

// FileNameCasePass(false) upper-cases the file name but leaves the folder Mixed Dir as it is.
// Other.txt stays because OTHER.TXT already exists, and that file keeps its content 3.
TEST(RenamingPassTest, CasePassRecasesNameOnlyAndSkipsCollisions) {
    TempDir dir;
    std::string folder = dir / "Mixed Dir";
    WriteFile(folder + "/Readme.Txt", "1");
    WriteFile(folder + "/Other.txt", "2");
    WriteFile(folder + "/OTHER.TXT", "3");
    TQueue q;
    RecordingObserver obs;
    q.SetObserver(&obs);
    q.Add(folder + "/Readme.Txt");
    q.Add(folder + "/Other.txt");
    q.FileNameCasePass(false);
    EXPECT_EQ(q[0], folder + "/README.TXT");
    EXPECT_EQ(q[1], folder + "/Other.txt");
    EXPECT_EQ(ReadFile(folder + "/OTHER.TXT"), "3");
    EXPECT_EQ(obs.statuses[0], "[1,2] Making filenames uppercase...");
    EXPECT_NE(obs.statuses.back().find("Done making filenames uppercase."), std::string::npos);
}

}  // namespace
}  // namespace tavrik
