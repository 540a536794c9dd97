/*
 * Drives the tavrik-batch program end to end to check how a run is controlled: dry runs,
 * keep-going with a JSON report, line-end and date options with their usage errors, recursive
 * folder walks, and stopping on a signal. Each test builds files in a fresh TempDir, runs the
 * program through Batch (or StartBatch when a signal must reach it alone), then checks exit
 * status, output text, file contents and stat data. StatOf, Contains and HiddenEntries inspect the
 * results; HiddenEntries is how the tests see that no dot-named temporaries were left behind. Exit
 * status 0 is success, 1 a file that failed, 2 a usage error, and 128 plus the signal number a
 * signalled stop.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "BatchRunner.h"
#include "TestFiles.h"

namespace tavrik {
namespace {

using test::Batch;
using test::Exists;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;

struct stat StatOf(const std::string& path) {
    // Zero-initialised, so when stat fails the caller gets zeros and its comparisons fail visibly
    // instead of reading indeterminate fields.
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st;
}

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Names of the hidden entries in a folder: temporaries a write would leave behind.
std::vector<std::string> HiddenEntries(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder)) {
        const std::string name = e.path().filename().string();
        // Entry names are never empty, so name[0] is in range; directory_iterator yields no "." or
        // "..", so only real hidden entries are collected.
        if (name[0] == '.') names.push_back(name);
    }
    return names;
}

TEST(RunControlCliTest, DryRunPrintsWhatWouldChangeAndTouchesNothing) {
    TempDir dir;
    WriteFile(dir / "a.htm", "<p>hello</p>\r\nsecond\r\n");
    WriteFile(dir / "b.htm", "nothing to find\r\n");
    WriteFile(dir / "c.txt", "c");
    // Taken before the run so that equal inode and mtime afterwards show the file was neither
    // replaced by a rename nor rewritten in place.
    const struct stat a = StatOf(dir / "a.htm");

    std::string out;
    ASSERT_EQ(
        Batch(dir.Path(),
              "--dry-run --undo-archive u.dat find-replace FIND=hello REPLACE=bye a.htm b.htm",
              &out),
        0)
        << out;
    // The expected hunk shows the lines without their \r although the file has CRLF line ends;
    // "-1,2 +1,2" covers both lines of a.htm.
    EXPECT_TRUE(Contains(out, "--- " + dir / "a.htm" + "\n+++ " + dir / "a.htm" +
                                  "\n@@ -1,2 +1,2 @@\n-<p>hello</p>\n+<p>bye</p>\n second\n"))
        << out;
    // b.htm has no match, so it produces no diff lines at all.
    EXPECT_FALSE(Contains(out, "b.htm")) << out;
    EXPECT_FALSE(Contains(out, "Replacing")) << out;  // no status lines between the diffs

    // Written after the operation it still applies: a dry run must never be taken for a file.
    ASSERT_EQ(Batch(dir.Path(), "change-file-extensions EXTENSION=md c.txt --dry-run", &out), 0);
    // The dry run prints only the planned rename, one line, even though --dry-run comes after the
    // file name.
    EXPECT_EQ(out, dir / "c.txt" + " -> " + dir / "c.md" + "\n");

    EXPECT_EQ(ReadFile(dir / "a.htm"), "<p>hello</p>\r\nsecond\r\n");
    const struct stat after = StatOf(dir / "a.htm");
    EXPECT_EQ(after.st_ino, a.st_ino);
    // Seconds and nanoseconds are both compared, so even a same-second rewrite would be caught.
    EXPECT_EQ(after.st_mtim.tv_sec, a.st_mtim.tv_sec);
    EXPECT_EQ(after.st_mtim.tv_nsec, a.st_mtim.tv_nsec);
    EXPECT_TRUE(Exists(dir / "c.txt"));
    EXPECT_FALSE(Exists(dir / "c.md"));
    // A dry run creates no undo archive, even when one is named.
    EXPECT_FALSE(Exists(dir / "u.dat"));
    EXPECT_TRUE(HiddenEntries(dir.Path()).empty());
}

TEST(RunControlCliTest, DryRunFailsWhereTheRunWould) {
    TempDir dir;
    WriteFile(dir / "a.htm", "hello\r\n");
    WriteFile(dir / "ro.htm", "hello\r\n");
    WriteFile(dir / "c.htm", "hello\r\n");
    // Read-only, so the write for ro.htm fails; the dry run must report that failure too.
    chmod((dir / "ro.htm").c_str(), 0444);
    std::string out;
    EXPECT_EQ(
        Batch(dir.Path(), "--dry-run find-replace FIND=hello REPLACE=x a.htm ro.htm c.htm", &out),
        1);
    EXPECT_TRUE(Contains(out, "stopped at " + dir / "ro.htm" + ": ")) << out;
    // c.htm comes after ro.htm in the queue, so its diff must not appear.
    EXPECT_FALSE(Contains(out, "+++ " + dir / "c.htm")) << out;  // not reached, as in a run

    // An operation that writes its files itself reads them as its run would.
    WriteFile(dir / "p.png", "not a picture");
    // The content is not an image, so the read fails in the dry run just as it would in a real
    // run.
    EXPECT_EQ(Batch(dir.Path(), "--dry-run rotate-90-cw p.png", &out), 1);
    EXPECT_TRUE(Contains(out, "stopped at " + dir / "p.png" + ": ")) << out;
}

TEST(RunControlCliTest, KeepGoingReportsEveryFileAndSummarises) {
    TempDir dir;
    WriteFile(dir / "a.htm", "hello\r\n");
    WriteFile(dir / "ro.htm", "hello\r\n");
    WriteFile(dir / "same.htm", "nothing\r\n");
    WriteFile(dir / "q\"uote.htm", "hello\r\n");
    chmod((dir / "ro.htm").c_str(), 0444);
    // Shell words: the single quotes keep the double quote inside the name, and gone.htm is never
    // created.
    const std::string files = "a.htm ro.htm same.htm 'q\"uote.htm' gone.htm";

    std::string out;
    EXPECT_EQ(
        Batch(dir.Path(),
              "--keep-going --report r.json find-replace FIND=hello REPLACE=bye " + files, &out),
        1);
    EXPECT_TRUE(Contains(out, "tavrik-batch: " + dir / "ro.htm" + ": left unchanged (")) << out;
    EXPECT_TRUE(Contains(out, "tavrik-batch: gone.htm: not found\n")) << out;
    // Traced: a.htm and q"uote.htm are changed (2), same.htm has no match (unchanged), gone.htm is
    // missing (skipped), ro.htm cannot be written (failed).
    EXPECT_TRUE(Contains(out, "2 changed, 1 unchanged, 1 skipped, 1 failed\n")) << out;
    EXPECT_EQ(ReadFile(dir / "q\"uote.htm"), "bye\r\n");  // the run went on past the failure

    const std::string report = ReadFile(dir / "r.json");
    // rfind at position 0 is a starts-with test on the report.
    EXPECT_EQ(report.rfind("{\"operation\": \"find-replace\", \"started\": \"", 0), 0u) << report;
    struct Row {
        std::string path, rest;
    };
    // Byte counts: "hello\r\n" is 7 bytes and "bye\r\n" 5; "nothing\r\n" is 9 before and after.
    const Row rows[] = {
        {dir / "a.htm",
         "\"status\": \"changed\", \"reason\": null, \"bytes_before\": 7, "
         "\"bytes_after\": 5}"},
        {dir / "ro.htm", "\"status\": \"failed\", \"reason\": \"Cannot create file "},
        {dir / "same.htm",
         "\"status\": \"unchanged\", \"reason\": null, \"bytes_before\": 9, "
         "\"bytes_after\": 9}"},
        {dir / "q\\\"uote.htm", "\"status\": \"changed\""},
        {dir / "gone.htm", "\"status\": \"skipped\", \"reason\": \"not found\""},
    };
    for (const Row& row : rows) {
        EXPECT_TRUE(Contains(report, "{\"path\": \"" + row.path + "\", \"new_path\": \"" +
                                         row.path + "\", " + row.rest))
            << row.path << "\n"
            << report;
    }
    // The report closes its rows array and object and ends with a newline.
    EXPECT_EQ(report.substr(report.size() - 4), "\n]}\n");

    // Without --keep-going the run stops at the failure; the report still names every file.
    WriteFile(dir / "a.htm", "hello\r\n");
    EXPECT_EQ(
        Batch(dir.Path(), "--report r.json find-replace FIND=hello REPLACE=bye " + files, &out), 1);
    const std::string stopped = ReadFile(dir / "r.json");
    EXPECT_TRUE(Contains(stopped, "\"status\": \"failed\"")) << stopped;
    // same.htm follows ro.htm, so after the stop it is recorded as skipped, not reached.
    EXPECT_TRUE(Contains(stopped, "{\"path\": \"" + dir / "same.htm" + "\", \"new_path\": \"" +
                                      dir / "same.htm" +
                                      "\", \"status\": \"skipped\", \"reason\": \"not reached\""))
        << stopped;
}

TEST(RunControlCliTest, LineEndsDatesAndTheirUsageErrors) {
    TempDir dir;
    // Access and modification times both set to the same fixed old second, so a kept date is easy
    // to spot.
    const timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
    struct Case {
        const char* options;
        const char* expected;
        bool oldDate;
    };
    // Default and crlf turn "hello\nkeep" into CRLF lines and end the last one; keep leaves LF and
    // no final newline. --jobs changes no result.
    const Case cases[] = {
        {"", "bye\r\nkeep\r\n", false},
        {"--line-ends=crlf", "bye\r\nkeep\r\n", false},
        {"--line-ends=keep", "bye\nkeep", false},
        {"--line-ends=keep --keep-dates", "bye\nkeep", true},
        {"--jobs 3 --line-ends=keep --keep-dates", "bye\nkeep", true},
        {"--jobs=1", "bye\r\nkeep\r\n", false},
    };
    for (const Case& c : cases) {
        WriteFile(dir / "p.htm", "hello\nkeep");
        // Reset for each case, since the previous case's write moved the modification time.
        utimensat(AT_FDCWD, (dir / "p.htm").c_str(), old, 0);
        std::string out;
        ASSERT_EQ(
            Batch(dir.Path(),
                  std::string(c.options) + " --quiet find-replace FIND=hello REPLACE=bye p.htm",
                  &out),
            0)
            << c.options << out;
        EXPECT_EQ(ReadFile(dir / "p.htm"), c.expected) << c.options;
        EXPECT_EQ(StatOf(dir / "p.htm").st_mtim.tv_sec == 1000000000, c.oldDate) << c.options;
    }
    // Each of these is a usage error ending with status 2: --jobs accepts 1 to 256 only and
    // rejects trailing characters such as "2x".
    const std::pair<const char*, const char*> bad[] = {
        {"--line-ends=lf", "--line-ends takes crlf or keep"},
        {"--mask '*.htm'", "--mask applies to --recursive only"},
        {"--jobs 0", "--jobs takes a number from 1 to 256, not '0'"},
        {"--jobs=257", "--jobs takes a number from 1 to 256, not '257'"},
        {"--jobs 2x", "--jobs takes a number from 1 to 256, not '2x'"},
    };
    for (const auto& [options, message] : bad) {
        std::string out;
        EXPECT_EQ(Batch(dir.Path(), std::string(options) + " find-replace FIND=a p.htm", &out), 2)
            << options << out;
        EXPECT_TRUE(Contains(out, message)) << out;
    }
    std::string out;
    // --report as the last word has no value to take.
    EXPECT_EQ(Batch(dir.Path(), "find-replace FIND=a p.htm --report", &out), 2) << out;
    EXPECT_TRUE(Contains(out, "--report needs a value")) << out;
}

TEST(RunControlCliTest, RecursiveWalksFoldersInPathOrderSkippingHiddenAndLinkedFolders) {
    TempDir dir;
    // Created out of order; .hidden and .h.htm are hidden, skip.txt misses the mask, and l.htm is
    // reachable only through the symlink made below.
    for (const char* n : {"site/b.htm", "site/a.htm", "site/sub/c.htm", "site/sub/skip.txt",
                          "site/.hidden/h.htm", "site/.h.htm", "elsewhere/l.htm"}) {
        WriteFile(dir / n, "hello\r\n");
    }
    ASSERT_EQ(symlink((dir / "elsewhere").c_str(), (dir / "site/link").c_str()), 0);
    std::string out;
    ASSERT_EQ(Batch(dir.Path(), "--dry-run --recursive --mask '*.htm' find-replace FIND=hello site",
                    &out),
              0)
        << out;
    std::vector<std::string> previewed;
    // Each "+++ " line names one previewed file; the path runs from four characters after the
    // marker up to the newline.
    for (size_t at = out.find("+++ "); at != std::string::npos; at = out.find("+++ ", at + 1)) {
        previewed.push_back(out.substr(at + 4, out.find('\n', at) - at - 4));
    }
    // Path order puts a.htm and b.htm before the sub folder; the hidden entries and the linked
    // folder are absent.
    const std::vector<std::string> expected = {dir / "site/a.htm", dir / "site/b.htm",
                                               dir / "site/sub/c.htm"};
    EXPECT_EQ(previewed, expected) << out;
}

// Starts tavrik-batch without a shell, so that a signal reaches it and nothing else.
pid_t StartBatch(const std::string& folder, const std::vector<std::string>& args,
                 const std::string& outputFile) {
    std::vector<char*> argv;
    std::string program = TAVRIK_BATCH_PATH;
    argv.push_back(program.data());
    // posix_spawn takes non-const char*, so the arguments are copied; the copies must live until
    // the spawn returns, and argv ends with nullptr.
    std::vector<std::string> copies = args;
    for (std::string& a : copies) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Stdout goes to a created or truncated file; the dup2 that follows sends stderr to the same
    // file, which is why it is added after the open.
    posix_spawn_file_actions_addopen(&actions, 1, outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    // The child starts in the given folder so the relative file names resolve there.
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    pid_t pid = -1;
    // On failure pid stays -1, which the caller's ASSERT_GT catches.
    EXPECT_EQ(posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

TEST(RunControlCliTest, ASignalMidRunFinishesTheFileStopsAndUndoRestoresAll) {
    for (const int sig : {SIGINT, SIGTERM}) {
        TempDir dir;
        TempDir work;
        // Enough files that the run is still under way when the signal lands.
        const int count = 800;
        // The undo archive, report and output sit in a separate folder, so HiddenEntries on dir
        // sees only what the run itself might leave; "--" ends the options before the file names.
        std::vector<std::string> args = {"--quiet",    "--undo-archive", work / "u.dat",
                                         "--report",   work / "r.json",  "find-replace",
                                         "FIND=hello", "REPLACE=bye",    "--"};
        for (int i = 0; i < count; ++i) {
            // Adding 10000 gives every name the same width, so queue order is the numeric order.
            const std::string name = "p" + std::to_string(10000 + i) + ".htm";
            WriteFile(dir / name, "line\r\nhello " + std::to_string(i) + "\r\n");
            args.push_back(name);
        }
        const pid_t pid = StartBatch(dir.Path(), args, work / "out.txt");
        ASSERT_GT(pid, 0);
        // Wait until the run is under way (the first page rewritten), then signal it.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (ReadFile(dir / "p10000.htm").find("bye") == std::string::npos &&
               std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        kill(pid, sig);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status));
        const std::string out = ReadFile(work / "out.txt");
        // 128 plus the signal means the program handled the signal and exited itself; 0 would mean
        // every file finished before the signal.
        ASSERT_EQ(WEXITSTATUS(status), 128 + sig) << "the run ended before the signal: " << out;

        // Every page is whole, old or new, and the new ones come first in queue order.
        int changed = 0;
        for (int i = 0; i < count; ++i) {
            const std::string text = ReadFile(dir / ("p" + std::to_string(10000 + i) + ".htm"));
            const std::string n = std::to_string(i);
            if (text == "line\r\nbye " + n + "\r\n") {
                // Changed pages must form a prefix of the queue: page i can be new only if all i
                // pages before it were.
                EXPECT_EQ(changed, i) << "a page after an unchanged one was changed";
                ++changed;
            } else {
                EXPECT_EQ(text, "line\r\nhello " + n + "\r\n");
            }
        }
        EXPECT_GT(changed, 0);
        EXPECT_LT(changed, count);
        // The stop message's count must equal the changed pages counted above.
        EXPECT_TRUE(Contains(out, "tavrik-batch: stopped by signal after " +
                                      std::to_string(changed) + " of " + std::to_string(count) +
                                      " files\n"))
            << out;
        EXPECT_TRUE(HiddenEntries(dir.Path()).empty());
        // Pages after the stop appear in the report as not reached.
        EXPECT_TRUE(Contains(ReadFile(work / "r.json"), "\"reason\": \"not reached\""));

        std::string undoOut;
        ASSERT_EQ(Batch(work.Path(), "undo u.dat", &undoOut), 0) << undoOut;
        // Stepping by 97 samples nine pages, 0 through 776, which undo must return to their old
        // text.
        for (int i = 0; i < count; i += 97) {
            EXPECT_EQ(ReadFile(dir / ("p" + std::to_string(10000 + i) + ".htm")),
                      "line\r\nhello " + std::to_string(i) + "\r\n");
        }
    }
}

}  // namespace
}  // namespace tavrik
