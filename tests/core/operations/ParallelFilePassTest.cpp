#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../image/ImageFixtures.h"
#include "Operations.h"
#include "PassTranscript.h"
#include "TestFiles.h"
#include "base/Errors.h"
#include "engine/OperationTable.h"
#include "engine/Queue.h"
#include "imaging/Codecs.h"
#include "platform/SafeFile.h"

namespace tavrik {
namespace {

using test::FolderEntries;
using test::kManyJobs;
using test::QueuedPages;
using test::ReadFile;
using test::TempDir;
using test::TranscriptObserver;
using test::WaitForLaterPages;
using test::WriteFile;

// Pictures of several formats and sizes (odd JPEG sizes are turned through a decode), one that
// is gone (position 7), a damaged one (9), two that convert to the same name, and a symbolic and a
// hard link to earlier pictures queued right after them (each such picture is rewritten twice, the
// second time from what the first rewrite left).
std::vector<std::string> MakePictures(const TempDir& dir) {
    struct Picture {
        const char* name;
        int width, height;
    };
    const Picture pictures[] = {
        {"a.jpg", 64, 48}, {"b.jpg", 61, 47}, {"c.png", 40, 30}, {"d.bmp", 33, 21},
        {"e.jpg", 80, 64}, {"f.png", 17, 23}, {"g.tif", 30, 20}, {"h.jpg", 48, 48},
        {"k.gif", 20, 10}, {"m.bmp", 16, 16}, {"m.pcx", 16, 12}, {"n.jpg", 56, 40},
    };
    std::vector<std::string> names;
    for (const Picture& p : pictures) {
        SaveImage(test::MakePhoto(p.width, p.height), dir / p.name);
        names.push_back(p.name);
        if (names.size() == 2) names.push_back("link-to-b.jpg");
        if (names.size() == 4) names.push_back("hard-to-c.png");
        if (names.size() == 7) names.push_back("gone.png");
        if (names.size() == 9) names.push_back("damaged.jpg");
    }
    WriteFile(dir / "damaged.jpg", std::string("\xFF\xD8\xFF\xE0 not a picture", 20));
    EXPECT_EQ(::symlink("b.jpg", (dir / "link-to-b.jpg").c_str()), 0);
    EXPECT_EQ(::link((dir / "c.png").c_str(), (dir / "hard-to-c.png").c_str()), 0);
    return names;
}

struct RunResult {
    std::vector<std::string> events;
    std::map<std::string, std::string> files;  // every name in the folder with its content
    std::vector<FileStatus> statuses;
    std::vector<std::string> reasons;
    std::vector<std::string> queued;  // the queue's paths after the run
    std::string error;
};

struct FilePassCase {
    const char* name;
    const char* command;
    const char* lines;
    bool keepGoing;
};

void PrintTo(const FilePassCase& c, std::ostream* out) {
    *out << c.name;
}

RunResult RunWithJobs(const FilePassCase& c, int jobs) {
    TempDir dir;
    const std::vector<std::string> names = MakePictures(dir);
    TQueue queue;
    for (const std::string& name : names) queue.Add(dir / name);
    TranscriptObserver observer;
    observer.folder = dir.Path();
    queue.SetObserver(&observer);
    RunOptions options;
    options.jobs = jobs;
    options.keepGoing = c.keepGoing;
    queue.SetRunOptions(options);
    RunResult result;
    const Operation& op = *Operations().Find(c.command);
    try {
        RunOperation(op, queue, BuildBlock(op, c.lines));
    } catch (const std::exception& e) {
        result.error = observer.Plain(e.what());
    }
    result.events = observer.events;
    for (const std::string& name : FolderEntries(dir.Path())) {
        if (name == "." || name == "..") continue;
        char target[256] = {};
        if (::readlink((dir / name).c_str(), target, sizeof target - 1) > 0) {
            result.files[name] = std::string("link to ") + target;  // perhaps left dangling
        } else {
            result.files[name] = ReadFile(dir / name);
        }
    }
    for (const FileOutcome& o : queue.Outcomes()) {
        result.statuses.push_back(o.status);
        result.reasons.push_back(observer.Plain(o.reason));
    }
    for (const std::string& path : queue.Files()) result.queued.push_back(observer.Plain(path));
    return result;
}

class ParallelFilePassTest : public ::testing::TestWithParam<FilePassCase> {};

// Many workers leave exactly the files and the folder, and report exactly the progress,
// statuses, finished files and failures, that one worker does.
TEST_P(ParallelFilePassTest, ManyWorkersGiveWhatOneGives) {
    const RunResult one = RunWithJobs(GetParam(), 1);
    const RunResult many = RunWithJobs(GetParam(), kManyJobs);
    EXPECT_EQ(many.events, one.events);
    EXPECT_EQ(many.statuses, one.statuses);
    EXPECT_EQ(many.reasons, one.reasons);
    EXPECT_EQ(many.queued, one.queued);
    EXPECT_EQ(many.error, one.error);
    ASSERT_EQ(many.files.size(), one.files.size());
    for (const auto& [name, content] : one.files) {
        ASSERT_EQ(many.files.count(name), 1u) << name;
        EXPECT_TRUE(many.files.at(name) == content) << name;
    }
    // The run did something and met a failure (the picture that is gone, or the link left
    // without its picture by a conversion) and, going on, the damaged picture.
    EXPECT_EQ(one.statuses[0], FileStatus::Changed);
    EXPECT_NE(std::find(one.statuses.begin(), one.statuses.end(), FileStatus::Failed),
              one.statuses.end());
    if (GetParam().keepGoing) {
        EXPECT_EQ(one.statuses[9], FileStatus::Failed);
        EXPECT_EQ(one.statuses.back(), FileStatus::Changed);
    }
}

const FilePassCase kFilePassCases[] = {
    {"RotateStopsAtTheDamagedPicture", "rotate-90-cw", "", false},
    {"RotateKeepingGoing", "rotate-90-cw", "", true},
    {"InvertKeepingGoing", "invert", "", true},
    {"ResizeKeepingGoing", "resize", "BOUNDING_RECT=1\r\nWIDTH=20\r\nHEIGHT=20\r\nFILTER=5\r\n",
     true},
    {"ConvertToPngKeepingGoing", "convert-image-format", "FORMAT=PNG\r\nTARGET_TYPE=REPLACE\r\n",
     true},
    {"ConvertToPngStops", "convert-image-format", "FORMAT=PNG\r\nTARGET_TYPE=REPLACE\r\n", false},
    {"SoftShadowKeepingGoing", "soft-shadow", "", true},
};

INSTANTIATE_TEST_SUITE_P(ImageOperations, ParallelFilePassTest, ::testing::ValuesIn(kFilePassCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A staged callback that writes "b\r\n" for every page.
FileCommit StageB(const std::string& path) {
    auto staged = std::make_shared<StagedContent>(path, "b\r\n");
    return [staged, path] {
        staged->Commit();
        return path;
    };
}

// The staged file pass.
void StageBOverPages(TQueue& queue, const std::function<void(int)>& onPage) {
    queue.StagedFilePass(
        [&](const std::string& path, const std::string&) {
            onPage(test::PageNumber(path));
            return StageB(path);
        },
        "");
}

TEST(ParallelFilePassFailureTest, FilesAfterTheFailingOneAreUntouchedThoughStagedAhead) {
    test::ExpectLaterPagesUntouchedAfterAFailure(StageBOverPages);
}

TEST(ParallelFilePassFailureTest, StopRequestEndsBeforeTheNextCommit) {
    test::ExpectStopEndsBeforeTheNextCommit(StageBOverPages);
}

// A file changed by another program between its staging and its turn is left as that program
// left it, and the pass says so, as with one worker.
TEST(ParallelFilePassFailureTest, FileChangedAfterStagingIsLeftAlone) {
    QueuedPages pages(3);
    RunOptions options;
    options.jobs = 1;
    pages.queue.SetRunOptions(options);
    const StagedFileCallback callback = [&](const std::string& path, const std::string&) {
        FileCommit commit = StageB(path);
        if (test::PageNumber(path) == 1) WriteFile(path, "changed meanwhile\r\n");
        return commit;
    };
    EXPECT_THROW(pages.queue.StagedFilePass(callback, ""), TavrikError);
    EXPECT_EQ(ReadFile(pages.queue[1]), "changed meanwhile\r\n");
    EXPECT_EQ(pages.queue.Outcomes()[1].status, FileStatus::Failed);
    pages.ExpectUntouchedAfter(1);
}

}  // namespace
}  // namespace tavrik
