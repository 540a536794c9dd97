/*
 * Covers how a pass is controlled and what it reports. It checks UnifiedDiff previews,
 * WithKeptLineEnds putting back a page's own line ends, and the RunOptions dryRun, keepPreviews,
 * keepDates, keepGoing, stopRequested and jobs, all as seen through Outcomes() and an observer's
 * FileFinished. Each test expects one FileOutcome per queued entry, holding a status, a reason
 * and, in dry runs, a preview.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "TestFiles.h"
#include "base/Errors.h"
#include "base/KeptLineEnds.h"
#include "base/UnifiedDiff.h"
#include "engine/Queue.h"

namespace tavrik {
namespace {

using test::ReadFile;
using test::TempDir;
using test::WriteFile;

TEST(UnifiedDiffTest, HunksWithThreeLinesOfContext) {
    struct Case {
        const char* name;
        const char* before;
        const char* after;
        const char* diff;  // after the two header lines; empty: no diff at all
    };
    const Case cases[] = {
        {"Same", "a\nb\n", "a\r\nb\r\n", ""},
        {"OneLineChanged", "1\n2\n3\n4\n5\n6\n7\n8\n", "1\n2\n3\n4\nX\n6\n7\n8\n",
         "@@ -2,7 +2,7 @@\n 2\n 3\n 4\n-5\n+X\n 6\n 7\n 8\n"},
        // Changes more than six unchanged lines apart get a hunk each.
        {"TwoHunks", "a\n1\n2\n3\n4\n5\n6\n7\nb\n", "A\n1\n2\n3\n4\n5\n6\n7\nB\n",
         "@@ -1,4 +1,4 @@\n-a\n+A\n 1\n 2\n 3\n@@ -6,4 +6,4 @@\n 5\n 6\n 7\n-b\n+B\n"},
        {"OneHunkWhenClose", "a\n1\n2\nb\n", "A\n1\n2\nB\n",
         "@@ -1,4 +1,4 @@\n-a\n+A\n 1\n 2\n-b\n+B\n"},
        {"InsertIntoEmpty", "", "new\n", "@@ -0,0 +1 @@\n+new\n"},
        {"DeleteAll", "x\ny\n", "", "@@ -1,2 +0,0 @@\n-x\n-y\n"},
        {"InsertedLineKeepsTheRestAligned", "a\nb\nc\n", "a\nnew\nb\nc\n",
         "@@ -1,3 +1,4 @@\n a\n+new\n b\n c\n"},
    };
    for (const Case& c : cases) {
        const std::string diff = UnifiedDiff("p.htm", c.before, c.after);
        // An empty diff has no header lines either.
        const std::string expected =
            *c.diff ? std::string("--- p.htm\n+++ p.htm\n") + c.diff : std::string();
        EXPECT_EQ(diff, expected) << c.name;
    }
}

TEST(UnifiedDiffTest, ALargePageWithScatteredChangesShowsOnlyThoseLines) {
    // Too large for the direct search: split at the lines both sides share once.
    std::string before, after;
    // Every tenth "line n" changes, while "</p>" repeats on every other line. Those copies must
    // pair with each other and never show as removed.
    for (int i = 0; i < 600; ++i) {
        const std::string n = std::to_string(i);
        before += "line " + n + "\n</p>\n";
        after += (i % 10 == 0 ? "LINE " : "line ") + n + "\n</p>\n";
    }
    const std::string diff = UnifiedDiff("p", before, after);
    EXPECT_NE(diff.find("@@ -18,7 +18,7 @@\n </p>\n line 9\n </p>\n-line 10\n+LINE 10\n </p>\n "
                        "line 11\n </p>\n@@"),
              std::string::npos)
        << diff.substr(0, 400);
    EXPECT_EQ(diff.find("-line 11\n"), std::string::npos);
    EXPECT_EQ(diff.find("-</p>"), std::string::npos);
}

TEST(UnifiedDiffTest, APageRewrittenThroughoutStillGivesACompleteDiff) {
    // Far more differences than the shortest-edit search takes on: the middle is shown whole.
    std::string before, after;
    // Every one of the 5000 lines differs, so the expected result is one hunk spanning all 5000
    // lines of each side.
    for (int i = 0; i < 5000; ++i) {
        before += "line " + std::to_string(i) + "\n";
        after += "LINE " + std::to_string(i) + "\n";
    }
    const std::string diff = UnifiedDiff("p", before, after);
    EXPECT_NE(diff.find("@@ -1,5000 +1,5000 @@\n-line 0\n"), std::string::npos);
    EXPECT_NE(diff.find("\n+LINE 4999\n"), std::string::npos);
}

// The original bytes come with the CR LF result. A line that stays keeps its old end, and a new or
// changed line takes the end used most in the original: in Mixed, LF wins 2 to 1, so C gets LF. An
// open last line stays open, and an original with no line ends leaves the result as CR LF.
TEST(KeptLineEndsTest, LinesKeepTheirEndsAndNewLinesTakeTheCommonOne) {
    struct Case {
        const char* name;
        const char* original;
        const char* result;  // as the operation returns it: CR LF lines
        const char* expected;
    };
    const Case cases[] = {
        {"Lf", "a\nb\n", "a\r\nB\r\n", "a\nB\n"},
        {"Cr", "a\rb\r", "a\r\nb\r\n", "a\rb\r"},
        {"LastLineOpen", "a\nb", "a\r\nB\r\n", "a\nB"},
        {"MixedKeptWhereTheLineStays", "a\r\nb\nc\n", "a\r\nb\r\nC\r\n", "a\r\nb\nC\n"},
        {"InsertedLineTakesTheDominantEnd", "a\nb\n", "a\r\nnew\r\nb\r\n", "a\nnew\nb\n"},
        {"NoLineEndsAtAll", "", "new\r\n", "new\r\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WithKeptLineEnds(c.original, c.result), c.expected) << c.name;
    }
}

// Records every outcome the pass reports.
struct OutcomeRecorder : IQueueObserver {
    std::vector<FileOutcome> finished;
    void FileFinished(int, const FileOutcome& outcome) override { finished.push_back(outcome); }
};

// If stat fails, the current test is marked failed and a zeroed struct is returned.
struct stat StatOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st;
}

// gone.htm is missing and is reported as Skipped. The inode and the nanosecond part of the
// modification time are compared, so a replacement or a same-content rewrite would show.
TEST(RunControlTest, DryRunDescribesEveryFileAndTouchesNone) {
    TempDir dir;
    WriteFile(dir / "a.htm", "one\r\ntwo\r\n");
    WriteFile(dir / "b.htm", "same\r\n");
    WriteFile(dir / "c.htm", "lf only\n");
    TQueue queue;
    for (const char* n : {"a.htm", "b.htm", "c.htm", "gone.htm"}) queue.Add(dir / n);
    OutcomeRecorder recorder;
    queue.SetObserver(&recorder);
    RunOptions options;
    options.dryRun = true;
    queue.SetRunOptions(options);
    const struct stat before = StatOf(dir / "a.htm");

    queue.TextPass(
        [](const std::string& text, const std::string&) {
            std::string out = text;
            if (out.rfind("one", 0) == 0) out.replace(0, 3, "ONE");
            return out;
        },
        "");

    ASSERT_EQ(queue.Outcomes().size(), 4u);
    ASSERT_EQ(recorder.finished.size(), 4u);
    const FileOutcome& a = queue.Outcomes()[0];
    EXPECT_EQ(a.status, FileStatus::Changed);
    // The preview is the unified diff of the file against the callback's result, with the full
    // path in both header lines.
    EXPECT_EQ(a.preview, "--- " + dir / "a.htm" + "\n+++ " + dir / "a.htm" +
                             "\n@@ -1,2 +1,2 @@\n-one\n+ONE\n two\n");
    EXPECT_EQ(queue.Outcomes()[1].status, FileStatus::Unchanged);
    // CR LF is the rule: an LF page would be rewritten though no line's text changes.
    EXPECT_EQ(queue.Outcomes()[2].status, FileStatus::Changed);
    // UnifiedDiff ignores line ends, so this file's preview says that only the line ends change
    // instead of showing an empty diff.
    EXPECT_NE(queue.Outcomes()[2].preview.find("only the line ends change"), std::string::npos);
    EXPECT_EQ(queue.Outcomes()[3].status, FileStatus::Skipped);

    EXPECT_EQ(ReadFile(dir / "a.htm"), "one\r\ntwo\r\n");
    EXPECT_EQ(ReadFile(dir / "c.htm"), "lf only\n");
    const struct stat after = StatOf(dir / "a.htm");
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
}

TEST(RunControlTest, PreviewsNotKeptAreReportedThenDropped) {
    // A front end that prints each preview as its file finishes holds none after it: a dry run
    // over thousands of pages must not keep every diff in memory.
    TempDir dir;
    WriteFile(dir / "a.htm", "one\r\ntwo\r\n");
    TQueue queue;
    queue.Add(dir / "a.htm");
    OutcomeRecorder recorder;
    queue.SetObserver(&recorder);
    RunOptions options;
    options.dryRun = true;
    options.keepPreviews = false;
    queue.SetRunOptions(options);
    // With keepPreviews false, FileFinished still receives the preview, but the outcome kept in
    // the queue has it emptied.
    queue.TextPass([](const std::string&, const std::string&) { return std::string("ONE\r\n"); },
                   "");
    ASSERT_EQ(recorder.finished.size(), 1u);
    EXPECT_NE(recorder.finished[0].preview.find("+ONE"), std::string::npos);
    EXPECT_EQ(queue.Outcomes()[0].status, FileStatus::Changed);
    EXPECT_TRUE(queue.Outcomes()[0].preview.empty());
}

TEST(RunControlTest, UnchangedBytesAreNotWrittenAndKeptDatesSurviveARewrite) {
    TempDir dir;
    WriteFile(dir / "same.htm", "x\r\n");
    WriteFile(dir / "new.htm", "x\r\n");
    // An old time, so a rewrite that forgot it could not match by chance.
    const timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
    for (const char* n : {"same.htm", "new.htm"}) utimensat(AT_FDCWD, (dir / n).c_str(), old, 0);
    const ino_t sameInode = StatOf(dir / "same.htm").st_ino;

    TQueue queue;
    queue.Add(dir / "same.htm");
    queue.Add(dir / "new.htm");
    RunOptions options;
    options.keepDates = true;
    queue.SetRunOptions(options);
    queue.TextPass(
        [](const std::string& text, const std::string& block) {
            // The block carries the file's path, which lets the callback tell the two files apart.
            return block.find("new.htm") != std::string::npos ? "y\r\n" : text;
        },
        "");

    EXPECT_EQ(queue.Outcomes()[0].status, FileStatus::Unchanged);
    // The same inode means the unchanged file was not replaced. With keepDates the rewritten file
    // also gets its old time back.
    EXPECT_EQ(StatOf(dir / "same.htm").st_ino, sameInode);
    EXPECT_EQ(queue.Outcomes()[1].status, FileStatus::Changed);
    EXPECT_EQ(ReadFile(dir / "new.htm"), "y\r\n");
    for (const char* n : {"same.htm", "new.htm"}) {
        EXPECT_EQ(StatOf(dir / n).st_mtim.tv_sec, 1000000000) << n;
    }
}

TEST(RunControlTest, KeepGoingAndStopLeaveEveryFileAccountedFor) {
    TempDir dir;
    for (const char* n : {"1.htm", "2.htm", "3.htm", "4.htm"}) WriteFile(dir / n, "a\r\n");
    std::atomic<bool> stop{false};
    TQueue queue;
    for (const char* n : {"1.htm", "2.htm", "3.htm", "4.htm"}) queue.Add(dir / n);
    RunOptions options;
    options.keepGoing = true;
    options.stopRequested = &stop;
    options.jobs = 1;  // files are worked on one at a time, so file 4 is not started
    queue.SetRunOptions(options);
    // File 2 fails; the stop comes while file 3 is worked on, so file 4 is never reached.
    queue.TextPass(
        [&](const std::string&, const std::string& block) -> std::string {
            if (block.find("2.htm") != std::string::npos) Fail("bad page");
            if (block.find("3.htm") != std::string::npos) stop = true;
            return "b\r\n";
        },
        "");

    const std::vector<FileOutcome>& o = queue.Outcomes();
    // Stopped() reports that the pass ended on a stop request, not by running out of files.
    EXPECT_TRUE(queue.Stopped());
    EXPECT_EQ(o[0].status, FileStatus::Changed);
    EXPECT_EQ(o[1].status, FileStatus::Failed);
    EXPECT_EQ(o[1].reason, "bad page");
    EXPECT_EQ(o[2].status, FileStatus::Changed);
    EXPECT_EQ(o[3].status, FileStatus::Skipped);
    EXPECT_EQ(o[3].reason, kNotReached);
    EXPECT_EQ(ReadFile(dir / "2.htm"), "a\r\n");
    EXPECT_EQ(ReadFile(dir / "3.htm"), "b\r\n");
    EXPECT_EQ(ReadFile(dir / "4.htm"), "a\r\n");

    // Without keep-going the first failure still ends the pass, as it always did.
    options.keepGoing = false;
    options.stopRequested = nullptr;
    queue.SetRunOptions(options);
    EXPECT_THROW(
        queue.TextPass(
            [](const std::string&, const std::string&) -> std::string { Fail("bad page"); }, ""),
        TavrikError);
    // The queue is reused, and each pass replaces Outcomes: index 0 is this pass's failure and
    // index 1 was never reached.
    EXPECT_EQ(queue.Outcomes()[0].status, FileStatus::Failed);
    EXPECT_EQ(queue.Outcomes()[1].reason, kNotReached);
}

// A dry-run rename gives a preview of the form "old -> new" and leaves both the file and the queue
// entry as they were. A rename whose target already exists is reported as Unchanged rather than as
// an error.
TEST(RunControlTest, DryRunRenamesAreDescribedNotDone) {
    TempDir dir;
    WriteFile(dir / "a.txt", "a");
    WriteFile(dir / "b.txt", "b");
    WriteFile(dir / "b.md", "taken");
    TQueue queue;
    queue.Add(dir / "a.txt");
    queue.Add(dir / "b.txt");
    RunOptions options;
    options.dryRun = true;
    queue.SetRunOptions(options);
    queue.ChangeExtensionPass("*.*", "md");
    EXPECT_EQ(queue.Outcomes()[0].preview, dir / "a.txt" + " -> " + dir / "a.md");
    EXPECT_EQ(queue.Outcomes()[1].status, FileStatus::Unchanged);  // b.md is taken
    EXPECT_EQ(queue[0], dir / "a.txt");
    EXPECT_FALSE(test::Exists(dir / "a.md"));
}

}  // namespace
}  // namespace tavrik
