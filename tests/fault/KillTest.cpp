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

#include "../core/image/ImageFixtures.h"
#include "FaultFiles.h"
#include "TestFiles.h"
#include "imaging/Codecs.h"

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

// How a killed run is started: its workers, and an undo archive or none.
struct KillConfig {
    const char* name;
    int jobs;  // 0: as many as the machine has cores
    bool archive;
};

std::vector<std::string> Arguments(const std::vector<std::string>& paths,
                                   const KillConfig& config = {"", 0, false},
                                   const std::string& archive = {}) {
    std::vector<std::string> args{TAVRIK_BATCH_PATH, "--quiet"};
    if (config.jobs > 0) {
        args.push_back("--jobs");
        args.push_back(std::to_string(config.jobs));
    }
    if (config.archive) {
        // Each round's runs write the same archive: the killed run's, then the next run's.
        args.push_back("--undo-archive");
        args.push_back(archive);
        args.push_back("--replace-archive");
    }
    for (const char* a : {"find-replace", "FIND=harbor", "REPLACE=seaport", "--"}) {
        args.push_back(a);
    }
    args.insert(args.end(), paths.begin(), paths.end());
    return args;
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
        if (parsed->complete && parsed->target == name &&
            ContentOfCopy(folder + "/" + t) == after) {
            return true;
        }
    }
    return false;
}

class PageKillTest : public ::testing::TestWithParam<KillConfig> {};

TEST_P(PageKillTest, EveryPageIsOldOrNewAfterAKillAndNewAfterTheNextRun) {
    const KillConfig& config = GetParam();
    Pages p;
    std::mt19937 rng(20261212);
    for (int i = 0; i < kPages; ++i) {
        p.names.push_back("page" + std::to_string(i) + ".html");
        p.before.push_back(Page(10000 + rng() % 150000, i));
    }
    // What an undisturbed run makes of the pages, and how long it takes.
    TempDir reference;
    const std::vector<std::string> refPaths = Lay(reference.Path(), p);
    // The archive lives apart from the pages, where the run writes no page.
    TempDir archives;
    const std::string archive = archives / "run.undo";
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(Wait(SpawnQuietly(Arguments(refPaths, config, archive))), 0);
    const auto runTime = std::chrono::steady_clock::now() - start;
    for (const std::string& path : refPaths) p.after.push_back(ReadFile(path));

    int caughtMidway = 0;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        TempDir dir;
        const std::vector<std::string> paths = Lay(dir.Path(), p);
        const auto delay = std::chrono::duration_cast<std::chrono::microseconds>(runTime) *
                           static_cast<int>(rng() % 1000) / 1000;
        const pid_t pid = SpawnQuietly(Arguments(paths, config, archive));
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

        // The next run cleans up after the killed one and completes the job (taking a new
        // archive in place of the killed run's).
        ASSERT_EQ(Wait(SpawnQuietly(Arguments(paths, config, archive))), 0);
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

INSTANTIATE_TEST_SUITE_P(Runs, PageKillTest,
                         ::testing::Values(KillConfig{"AsManyJobsAsCores", 0, false},
                                           KillConfig{"TwoJobs", 2, false},
                                           KillConfig{"TwoJobsWithAnArchive", 2, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Pictures converted to PNG, each replacing its JPEG, on four workers, killed at random: every
// picture is its JPEG as it was, or its complete PNG, never neither (the JPEG is deleted only
// once its PNG is in place); both may be there when the kill fell between the two steps. A
// run over the JPEGs left finishes the job and cleans up the temporaries.
TEST(KillTest, ConvertedPicturesAreNeverLostToAKill) {
    constexpr int kPictures = 16;
    std::vector<std::string> bases;
    for (int i = 0; i < kPictures; ++i) bases.push_back("picture" + std::to_string(i));
    const auto lay = [&](const std::string& folder) {
        std::vector<std::string> paths;
        for (int i = 0; i < kPictures; ++i) {
            SaveImage(MakePhoto(200 + 20 * i, 150 + 15 * i), folder + "/" + bases[i] + ".jpg");
            paths.push_back(folder + "/" + bases[i] + ".jpg");
        }
        return paths;
    };
    const auto arguments = [](const std::vector<std::string>& paths) {
        std::vector<std::string> args{
            TAVRIK_BATCH_PATH,      "--quiet",    "--jobs", "4", "--keep-going",
            "convert-image-format", "FORMAT=PNG", "--"};
        args.insert(args.end(), paths.begin(), paths.end());
        return args;
    };
    TempDir reference;
    const std::vector<std::string> refPaths = lay(reference.Path());
    std::vector<std::string> jpegs, pngs;
    for (const std::string& path : refPaths) jpegs.push_back(ReadFile(path));
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(Wait(SpawnQuietly(arguments(refPaths))), 0);
    const auto runTime = std::chrono::steady_clock::now() - start;
    for (const std::string& base : bases) pngs.push_back(ReadFile(reference / (base + ".png")));

    std::mt19937 rng(20261213);
    int caughtMidway = 0;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        TempDir dir;
        const std::vector<std::string> paths = lay(dir.Path());
        const auto delay = std::chrono::duration_cast<std::chrono::microseconds>(runTime) *
                           static_cast<int>(rng() % 1000) / 1000;
        const pid_t pid = SpawnQuietly(arguments(paths));
        std::this_thread::sleep_for(delay);
        ::kill(pid, SIGKILL);
        Wait(pid);

        int converted = 0;
        std::vector<std::string> left;
        for (int i = 0; i < kPictures; ++i) {
            struct stat st;
            const std::string jpeg = dir / (bases[i] + ".jpg"), png = dir / (bases[i] + ".png");
            const bool hasJpeg = ::stat(jpeg.c_str(), &st) == 0;
            const bool hasPng = ::stat(png.c_str(), &st) == 0;
            EXPECT_TRUE(hasJpeg || hasPng) << bases[i] << " is lost";
            if (hasJpeg) EXPECT_TRUE(Holds(jpeg, jpegs[i]));
            if (hasPng) EXPECT_TRUE(Holds(png, pngs[i]));
            if (hasPng) ++converted;
            if (hasJpeg && !hasPng) left.push_back(jpeg);
        }
        if (converted > 0 && converted < kPictures) ++caughtMidway;

        if (!left.empty()) Wait(SpawnQuietly(arguments(left)));
        for (int i = 0; i < kPictures; ++i) EXPECT_TRUE(Holds(dir / (bases[i] + ".png"), pngs[i]));
        EXPECT_EQ(TemporariesIn(dir.Path()), std::vector<std::string>{});
    }
    std::printf("%d of %d kills landed while pictures were being converted\n", caughtMidway,
                kRounds);
}

}  // namespace
}  // namespace tavrik::test
