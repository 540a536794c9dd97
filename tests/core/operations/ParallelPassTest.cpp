#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "Operations.h"
#include "PassTranscript.h"
#include "TestFiles.h"
#include "base/Errors.h"
#include "engine/OperationTable.h"
#include "engine/ParamBlock.h"
#include "engine/Queue.h"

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

constexpr int kPages = 60;

std::string PageName(int i) {
    return "page" + std::to_string(i) + ".html";
}

// Pages of different sizes and shapes: scripts, bold tags, the word to replace, LF and CR LF
// lines, an empty page, one with a NUL byte (skipped), a queued file that is gone, one that
// changes nothing, and a link to an earlier page queued under its own name (so that page is
// rewritten twice, the second time from what the first rewrite left).
std::vector<std::string> MakePages(const TempDir& dir) {
    std::vector<std::string> names;
    for (int i = 0; i < kPages; ++i) {
        std::string page =
            "<html><head><script>var n = " + std::to_string(i) + ";</script></head>\n<body>\n";
        for (int line = 0; line < i * 7 % 50; ++line) {
            page += "<p>Line " + std::to_string(line) + " of <b>page</b> Apple " +
                    std::to_string(i) + (i % 3 ? "</p>\n" : "</p>\r\n");
        }
        page += "</body></html>\n";
        if (i == 17) page.clear();
        if (i == 23) page += std::string("\0binary", 7);
        if (i == 29) page = "plain text\r\n";
        if (i != 41) WriteFile(dir / PageName(i), page);
        names.push_back(PageName(i));
        // Right after its page, so that both are read before the page is rewritten.
        if (i == 5) names.push_back("link-to-5.html");
    }
    EXPECT_EQ(::symlink(PageName(5).c_str(), (dir / "link-to-5.html").c_str()), 0);
    return names;
}

struct RunResult {
    std::vector<std::string> events;
    std::vector<std::string> contents;
    std::vector<FileStatus> statuses;
    std::vector<std::string> reasons;
    std::vector<bool> oldDates;  // the file kept the date it had before the run
    std::set<std::string> entries;
    std::string error;  // what the pass threw
};

enum class Variant { Plain, DryRun, KeepLineEnds, KeepDates, KeepGoing };

struct PassCase {
    const char* name;
    const char* command;  // empty: a page transform that fails on page 30
    const char* lines;
    Variant variant;
};

void PrintTo(const PassCase& c, std::ostream* out) {
    *out << c.name;
}

const Operation& OperationOf(const PassCase& c) {
    static const Operation failing = [] {
        Operation op = MakeRow(FileMode::Websites, PassKind::Text, "fail-on-30", "Fail On 30", "",
                               "Marking...", "Done marking.");
        op.textCallback = [](const std::string& text, const std::string& block) {
            if (ParamValue(block, "_FILENAME").ends_with("/" + PageName(30))) Fail("bad page");
            return "<!-- marked -->\r\n" + text;
        };
        return op;
    }();
    return *c.command ? *Operations().Find(c.command) : failing;
}

RunResult RunWithJobs(const PassCase& c, int jobs) {
    TempDir dir;
    const std::vector<std::string> names = MakePages(dir);
    TQueue queue;
    for (const std::string& name : names) queue.Add(dir / name);
    TranscriptObserver observer;
    observer.folder = dir.Path();
    queue.SetObserver(&observer);
    RunOptions options;
    options.jobs = jobs;
    options.dryRun = c.variant == Variant::DryRun;
    options.keepGoing = c.variant == Variant::KeepGoing;
    options.keepDates = c.variant == Variant::KeepDates;
    if (c.variant == Variant::KeepLineEnds) options.lineEnds = LineEnds::Keep;
    queue.SetRunOptions(options);
    const timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
    for (const std::string& name : names) ::utimensat(AT_FDCWD, (dir / name).c_str(), old, 0);
    RunResult result;
    const Operation& op = OperationOf(c);
    try {
        RunOperation(op, queue, BuildBlock(op, c.lines));
    } catch (const std::exception& e) {
        result.error = e.what();
    }
    result.events = observer.events;
    for (const std::string& name : names) {
        struct stat st {};
        const bool there = ::stat((dir / name).c_str(), &st) == 0;
        result.contents.push_back(there ? ReadFile(dir / name) : "(none)");
        result.oldDates.push_back(there && st.st_mtim.tv_sec == 1000000000);
    }
    for (const FileOutcome& o : queue.Outcomes()) {
        result.statuses.push_back(o.status);
        result.reasons.push_back(o.reason);
    }
    result.entries = FolderEntries(dir.Path());
    return result;
}

class ParallelPassTest : public ::testing::TestWithParam<PassCase> {};

// Many workers leave exactly the files, dates and folder, and report exactly the progress,
// statuses, skipped and finished files and outcomes, that one worker does.
TEST_P(ParallelPassTest, ManyWorkersGiveWhatOneGives) {
    const RunResult one = RunWithJobs(GetParam(), 1);
    const RunResult many = RunWithJobs(GetParam(), kManyJobs);
    EXPECT_EQ(many.events, one.events);
    ASSERT_EQ(many.contents.size(), one.contents.size());
    for (size_t i = 0; i < one.contents.size(); ++i) {
        EXPECT_EQ(many.contents[i], one.contents[i]) << "file " << i;
    }
    EXPECT_EQ(many.statuses, one.statuses);
    EXPECT_EQ(many.reasons, one.reasons);
    EXPECT_EQ(many.oldDates, one.oldDates);
    EXPECT_EQ(many.entries, one.entries);
    EXPECT_EQ(many.error, one.error);
    // The run did something: a page was changed (or described), another skipped.
    EXPECT_EQ(one.statuses[5], FileStatus::Changed);
    EXPECT_EQ(one.statuses[24], FileStatus::Skipped);  // page 23
}

const PassCase kPassCases[] = {
    {"RemoveScripts", "remove-scripts", "", Variant::Plain},
    {"RemoveTagKeepingLineEnds", "remove-tag", "TAG=b\r\n", Variant::KeepLineEnds},
    {"FindReplaceKeepingDates", "find-replace", "FIND=apple\r\nREPLACE=Pear\r\n",
     Variant::KeepDates},
    {"RegexFindReplaceDryRun", "find-replace", "FIND=<b>(.*?)</b>\r\nREPLACE=[$1]\r\nREGEX=1\r\n",
     Variant::DryRun},
    {"FailingPageKeepGoing", "", "", Variant::KeepGoing},
    {"FailingPageStops", "", "", Variant::Plain},
};

INSTANTIATE_TEST_SUITE_P(TextOperations, ParallelPassTest, ::testing::ValuesIn(kPassCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The text pass, each page's number read from its _FILENAME.
void WriteBOverPages(TQueue& queue, const std::function<void(int)>& onPage) {
    queue.TextPass(
        [&](const std::string&, const std::string& block) {
            onPage(test::PageNumber(ParamValue(block, "_FILENAME")));
            return std::string("b\r\n");
        },
        "");
}

TEST(ParallelFailureTest, PagesAfterTheFailingOneAreUntouchedThoughPreparedAhead) {
    test::ExpectLaterPagesUntouchedAfterAFailure(WriteBOverPages);
}

TEST(ParallelFailureTest, StopRequestEndsBeforeTheNextCommit) {
    test::ExpectStopEndsBeforeTheNextCommit(WriteBOverPages);
}

}  // namespace
}  // namespace tavrik
