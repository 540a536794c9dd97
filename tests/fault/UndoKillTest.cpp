// tavrik-batch killed (SIGKILL) at random moments while it rewrites pages with an undo archive
// that replaces an older one at the same path: whatever the kill leaves (the older archive
// whole, the new one before its links folder took the older one's place, links made but not
// yet recorded, the older links half deleted), `tavrik-batch undo --force` brings every page
// back to what it was before the killed run (or before the older run, when the kill came
// before the new archive replaced it), and a next run with the same archive path works.
// A rename run killed midway is undone whole by `undo --force`, and an undo killed midway is
// finished by a plain retry, which leaves no temporary behind.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <random>
#include <thread>

#include "FaultFiles.h"
#include "TestFiles.h"

namespace tavrik::test {
namespace {

constexpr int kPages = 120;
constexpr int kRounds = 6;

int Exit(pid_t pid) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A run replacing `from` by `to` in every page, with the undo archive (the second run of a
// round replaces the first one's).
std::vector<std::string> Replace(const std::string& archive, const std::string& from,
                                 const std::string& to, const std::vector<std::string>& pages) {
    std::vector<std::string> args{TAVRIK_BATCH_PATH, "--quiet",           "--undo-archive",
                                  archive,           "--replace-archive", "find-replace",
                                  "FIND=" + from,    "REPLACE=" + to,     "--"};
    args.insert(args.end(), pages.begin(), pages.end());
    return args;
}

struct Round {
    TempDir dir;
    std::string archive = dir / "undo/A.dat";
    std::vector<std::string> paths;

    explicit Round(const std::vector<std::string>& before) {
        std::filesystem::create_directories(dir / "undo");
        for (size_t i = 0; i < before.size(); ++i) {
            paths.push_back(dir / ("page" + std::to_string(i) + ".html"));
            WriteFile(paths.back(), before[i]);
        }
    }
    std::vector<std::string> Contents() const {
        std::vector<std::string> out;
        for (const std::string& p : paths) out.push_back(ReadFile(p));
        return out;
    }
};

TEST(UndoKillTest, UndoAfterAKillBringsEveryPageBack) {
    std::mt19937 rng(20261213);
    std::vector<std::string> before;
    for (int i = 0; i < kPages; ++i) before.push_back(Page(5000 + rng() % 30000, i));

    // Two undisturbed runs: the first makes the older archive, the second is timed.
    Round reference(before);
    ASSERT_EQ(Exit(SpawnQuietly(Replace(reference.archive, "harbor", "seaport", reference.paths))),
              0);
    const std::vector<std::string> first = reference.Contents();
    ASSERT_NE(first, before);
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(Exit(SpawnQuietly(Replace(reference.archive, "seaport", "port", reference.paths))),
              0);
    const auto runTime = std::chrono::steady_clock::now() - start;
    const std::vector<std::string> second = reference.Contents();

    int caughtMidway = 0;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        Round r(before);
        ASSERT_EQ(Exit(SpawnQuietly(Replace(r.archive, "harbor", "seaport", r.paths))), 0);
        struct stat firstPage;
        ASSERT_EQ(::stat(r.paths[0].c_str(), &firstPage), 0);
        const pid_t pid = SpawnQuietly(Replace(r.archive, "seaport", "port", r.paths));
        if (round % 2 == 0) {
            // Just after the first page was replaced: the links of the others are still to make.
            const auto giveUp = std::chrono::steady_clock::now() + 4 * runTime;
            struct stat now;
            while (std::chrono::steady_clock::now() < giveUp &&
                   ::stat(r.paths[0].c_str(), &now) == 0 && now.st_ino == firstPage.st_ino) {
            }
        } else {
            // Mostly within the first half: the run's end is spent syncing the disk.
            std::this_thread::sleep_for(
                std::chrono::duration_cast<std::chrono::microseconds>(runTime) *
                static_cast<int>(rng() % 600) / 1000);
        }
        ::kill(pid, SIGKILL);
        Exit(pid);
        const std::vector<std::string> killed = r.Contents();
        int changed = 0;
        for (int i = 0; i < kPages; ++i) changed += killed[i] == second[i] ? 1 : 0;
        if (changed > 0 && changed < kPages) ++caughtMidway;

        ASSERT_EQ(Exit(SpawnQuietly({TAVRIK_BATCH_PATH, "--quiet", "undo", "--force", r.archive})),
                  0);
        const std::vector<std::string> undone = r.Contents();
        // The archive at the path is the killed run's (back to the first run's pages) or, when
        // the kill came before it replaced the older one, the first run's (back to the start).
        EXPECT_TRUE(undone == first || undone == before)
            << changed << " pages were changed by the killed run";
        if (changed > 0) EXPECT_EQ(undone, first);

        // The same archive path serves the next run, and nothing is left aside after it.
        const std::vector<std::string> base = r.Contents();
        ASSERT_EQ(Exit(SpawnQuietly(Replace(r.archive, "lights", "lamps", r.paths))), 0);
        EXPECT_FALSE(std::filesystem::exists(r.archive + ".links.old"));
        EXPECT_FALSE(std::filesystem::exists(r.archive + ".links.new"));
        ASSERT_EQ(Exit(SpawnQuietly({TAVRIK_BATCH_PATH, "--quiet", "undo", r.archive})), 0);
        EXPECT_EQ(r.Contents(), base);
    }
    std::printf("%d of %d kills landed while pages were being rewritten\n", caughtMidway, kRounds);
}

// The time a command takes, run to its end.
std::chrono::steady_clock::duration Timed(const std::vector<std::string>& args) {
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Exit(SpawnQuietly(args)), 0);
    return std::chrono::steady_clock::now() - start;
}

// Kills the process after a random part of `span`, counted from the moment `started` holds
// (a change of its seen; waited for a few seconds at most).
void KillWithin(pid_t pid, std::chrono::steady_clock::duration span, std::mt19937& rng,
                const std::function<bool()>& started) {
    const auto giveUp = std::chrono::steady_clock::now() + 2 * span + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < giveUp && !started()) {
    }
    std::this_thread::sleep_for(std::chrono::duration_cast<std::chrono::microseconds>(span) *
                                static_cast<int>(rng() % 1000) / 1000);
    ::kill(pid, SIGKILL);
    Exit(pid);
}

// A rename run killed at any moment: `undo --force` gives every file its old name back (a
// rename the archive did not know of used to stay, with exit 0).
TEST(UndoKillTest, KilledRenameRunIsUndoneWhole) {
    constexpr int kFiles = 600;
    std::mt19937 rng(20261214);
    auto renameRun = [](const std::string& archive, const std::vector<std::string>& files) {
        std::vector<std::string> args{
            TAVRIK_BATCH_PATH, "--quiet", "--undo-archive", archive, "change-file-extensions",
            "EXTENSION=htm",   "--"};
        args.insert(args.end(), files.begin(), files.end());
        return args;
    };
    std::vector<std::string> before;
    for (int i = 0; i < kFiles; ++i) before.push_back("file " + std::to_string(i));
    // Files named NAME.txt, to be given the extension .htm.
    auto textNames = [](Round& r) {
        for (std::string& p : r.paths) {
            const std::string named = p + ".txt";
            std::filesystem::rename(p, named);
            p = named;
        }
    };
    Round reference(before);
    textNames(reference);
    ASSERT_EQ(Exit(SpawnQuietly(renameRun(reference.archive, reference.paths))), 0);

    int caughtMidway = 0;
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        Round r(before);
        textNames(r);
        // The renames take a small part of the run (its start and closing sync take the rest):
        // killed as soon as a file chosen at random has its new name.
        const std::string& mark = r.paths[rng() % kFiles];
        KillWithin(SpawnQuietly(renameRun(r.archive, r.paths)), {}, rng,
                   [&] { return !Exists(mark); });
        int renamed = 0;
        for (const std::string& p : r.paths) renamed += Exists(p) ? 0 : 1;
        if (renamed > 0 && renamed < kFiles) ++caughtMidway;

        const int status =
            Exit(SpawnQuietly({TAVRIK_BATCH_PATH, "--quiet", "undo", "--force", r.archive}));
        int missing = 0;
        for (const std::string& p : r.paths) missing += Exists(p) ? 0 : 1;
        EXPECT_EQ(missing, 0) << renamed << " files were renamed by the killed run; undo exit "
                              << status;
        // Only a run killed before its archive was complete leaves nothing to undo.
        if (renamed > 0) EXPECT_EQ(status, 0);
        EXPECT_EQ(r.Contents(), before);
    }
    std::printf("%d of 12 kills landed while files were being renamed\n", caughtMidway);
}

// An undo killed at any moment: a plain retry (no --force: the files it restored already are
// as the archive holds them, not changed since the run) finishes it, and no temporary of the
// killed undo is left in the folder.
TEST(UndoKillTest, KilledUndoIsFinishedByARetryWithoutForce) {
    constexpr int kLarge = 40;
    std::mt19937 rng(20261215);
    std::vector<std::string> before;
    for (int i = 0; i < kLarge; ++i) before.push_back(Page(400000 + rng() % 200000, i));
    auto undo = [](const std::string& archive) {
        return std::vector<std::string>{TAVRIK_BATCH_PATH, "--quiet", "undo", archive};
    };

    Round reference(before);
    ASSERT_EQ(Exit(SpawnQuietly(Replace(reference.archive, "harbor", "port", reference.paths))), 0);
    const auto undoTime = Timed(undo(reference.archive));

    int caughtMidway = 0;
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        Round r(before);
        ASSERT_EQ(Exit(SpawnQuietly(Replace(r.archive, "harbor", "port", r.paths))), 0);
        KillWithin(SpawnQuietly(undo(r.archive)), undoTime, rng,
                   [&] { return ReadFile(r.paths[0]) == before[0]; });
        int restored = 0;
        const std::vector<std::string> killed = r.Contents();
        for (int i = 0; i < kLarge; ++i) restored += killed[i] == before[i] ? 1 : 0;
        if (restored > 0 && restored < kLarge) ++caughtMidway;

        EXPECT_EQ(Exit(SpawnQuietly(undo(r.archive))), 0)
            << restored << " pages were restored by the killed undo";
        EXPECT_EQ(r.Contents(), before);
        EXPECT_EQ(TemporariesIn(r.dir.Path()), std::vector<std::string>{});
    }
    std::printf("%d of 8 kills landed while pages were being restored\n", caughtMidway);
}

}  // namespace
}  // namespace tavrik::test
