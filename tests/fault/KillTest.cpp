// tavrik-batch killed (SIGKILL) at random moments while it rewrites many pages, some of them
// hard-linked: every page is its old or its new content (a hard-linked page may instead have a
// complete copy of its new content beside it), and the next run leaves every page new, the
// links shared and no temporary behind.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <random>
#include <thread>

#include "FaultFiles.h"
#include "TestFiles.h"

extern char** environ;

namespace tavrik::test {
namespace {

constexpr int kPages = 24;
constexpr int kRounds = 10;

struct Pages {
    std::vector<std::string> names;
    std::vector<std::string> before;
    std::vector<std::string> after;
};

bool HardLinked(int i) {
    return i % 5 == 2;
}

// Writes the pages into `folder`, with a second link in folder/links for some of them.
std::vector<std::string> Lay(const std::string& folder, const Pages& p) {
    std::vector<std::string> paths;
    for (size_t i = 0; i < p.names.size(); ++i) {
        paths.push_back(folder + "/" + p.names[i]);
        WriteFile(paths.back(), p.before[i]);
        if (HardLinked(static_cast<int>(i))) {
            WriteFile(folder + "/links/keep", "");
            EXPECT_EQ(::link(paths.back().c_str(), (folder + "/links/" + p.names[i]).c_str()), 0);
        }
    }
    return paths;
}

std::vector<std::string> Arguments(const std::vector<std::string>& paths) {
    std::vector<std::string> args{TAVRIK_BATCH_PATH, "--quiet",         "find-replace",
                                  "FIND=harbor",     "REPLACE=seaport", "--"};
    args.insert(args.end(), paths.begin(), paths.end());
    return args;
}

pid_t Start(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    EXPECT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

int Wait(pid_t pid) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    return status;
}

// A complete copy of `after` among the temporaries kept for the page `name`.
bool CompleteCopyKept(const std::string& folder, const std::string& name,
                      const std::string& after) {
    for (const std::string& t : TemporariesIn(folder)) {
        auto parsed = ParseTemporaryName(t);
        if (parsed->complete && parsed->target == name && ReadFile(folder + "/" + t) == after) {
            return true;
        }
    }
    return false;
}

TEST(KillTest, EveryPageIsOldOrNewAfterAKillAndNewAfterTheNextRun) {
    Pages p;
    std::mt19937 rng(20261212);
    for (int i = 0; i < kPages; ++i) {
        p.names.push_back("page" + std::to_string(i) + ".html");
        p.before.push_back(Page(10000 + rng() % 150000, i));
    }
    // What an undisturbed run makes of the pages, and how long it takes.
    TempDir reference;
    const std::vector<std::string> refPaths = Lay(reference.Path(), p);
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(Wait(Start(Arguments(refPaths))), 0);
    const auto runTime = std::chrono::steady_clock::now() - start;
    for (const std::string& path : refPaths) p.after.push_back(ReadFile(path));

    int caughtMidway = 0;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        TempDir dir;
        const std::vector<std::string> paths = Lay(dir.Path(), p);
        const auto delay = std::chrono::duration_cast<std::chrono::microseconds>(runTime) *
                           static_cast<int>(rng() % 1000) / 1000;
        const pid_t pid = Start(Arguments(paths));
        std::this_thread::sleep_for(delay);
        ::kill(pid, SIGKILL);
        Wait(pid);

        int changed = 0;
        for (int i = 0; i < kPages; ++i) {
            const std::string now = ReadFile(paths[i]);
            if (now == p.after[i]) ++changed;
            const bool oldOrNew = now == p.before[i] || now == p.after[i];
            EXPECT_TRUE(oldOrNew ||
                        (HardLinked(i) && CompleteCopyKept(dir.Path(), p.names[i], p.after[i])))
                << p.names[i] << " is " << now.size() << " bytes, neither old nor new";
        }
        if (changed > 0 && changed < kPages) ++caughtMidway;

        // The next run cleans up after the killed one and completes the job.
        ASSERT_EQ(Wait(Start(Arguments(paths))), 0);
        for (int i = 0; i < kPages; ++i) {
            EXPECT_TRUE(Holds(paths[i], p.after[i]));
            if (HardLinked(i)) {
                struct stat a, b;
                ASSERT_EQ(::stat(paths[i].c_str(), &a), 0);
                ASSERT_EQ(::stat((dir / "links/" + p.names[i]).c_str(), &b), 0);
                EXPECT_EQ(a.st_ino, b.st_ino) << p.names[i];
            }
        }
        EXPECT_EQ(TemporariesIn(dir.Path()), std::vector<std::string>{});
    }
    RecordProperty("rounds_killed_midway", caughtMidway);
    std::printf("%d of %d kills landed while pages were being rewritten\n", caughtMidway, kRounds);
}

}  // namespace
}  // namespace tavrik::test
