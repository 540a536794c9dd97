#pragma once

#include <dirent.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "TestFiles.h"
#include "base/Errors.h"
#include "engine/Queue.h"
#include "engine/QueueObserver.h"
#include "engine/RunControl.h"

namespace tavrik::test {

// The workers of the runs that are compared with a one-at-a-time run.
constexpr int kManyJobs = 4;

// Everything a pass reports, in order, with the folder and the clock taken out so that two
// runs over two copies of the same files compare equal.
struct TranscriptObserver : IQueueObserver {
    std::string folder;
    std::vector<std::string> events;
    std::function<void(int)> onFinished;  // called on the committing thread after each file

    std::string Plain(std::string text) const {
        for (size_t at; !folder.empty() && (at = text.find(folder)) != std::string::npos;) {
            text.erase(at, folder.size());
        }
        return std::regex_replace(text, std::regex(R"(\d\d:\d\d:\d\d)"), "hh:mm:ss");
    }
    void SetProgress(int p, int m) override {
        events.push_back("progress " + std::to_string(p) + "/" + std::to_string(m));
    }
    void SetStatus(const std::string& t) override { events.push_back("status " + Plain(t)); }
    void SetBusy(bool b) override { events.push_back(b ? "busy" : "idle"); }
    void ProcessEvents() override { events.push_back("events"); }
    void FileSkipped(const std::string& path, const std::string& reason) override {
        events.push_back("skipped " + Plain(path) + ": " + reason);
    }
    void FileFinished(int position, const FileOutcome& o) override {
        events.push_back("finished " + std::to_string(position) + " " + Plain(o.path) + " " +
                         FileStatusName(o.status) + " " + Plain(o.reason) + " " +
                         std::to_string(o.bytesBefore) + "->" + std::to_string(o.bytesAfter) +
                         "\n" + Plain(o.preview));
        if (onFinished) onFinished(position);
    }
    void Done() override { events.push_back("done"); }
};

// The names in the folder: a run leaves no temporary behind.
inline std::set<std::string> FolderEntries(const std::string& folder) {
    std::set<std::string> names;
    DIR* d = ::opendir(folder.c_str());
    while (dirent* e = d ? ::readdir(d) : nullptr) names.insert(e->d_name);
    if (d) ::closedir(d);
    return names;
}

// Waits, on a worker, until the workers have started the pages after `page`, so that their
// results are prepared before `page` is handed in; gives up after a few seconds.
inline void WaitForLaterPages(const std::atomic<int>& started, int page) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (started.load() < page + kManyJobs - 1 && std::chrono::steady_clock::now() < until) {
        std::this_thread::yield();
    }
}

// Pages "0.htm" ... in a folder, queued in that order.
struct QueuedPages {
    TempDir dir;
    TQueue queue;
    std::vector<ino_t> inodes;
    explicit QueuedPages(int count) {
        for (int i = 0; i < count; ++i) {
            const std::string path = dir / (std::to_string(i) + ".htm");
            WriteFile(path, "a\r\n");
            queue.Add(path);
            struct stat st {};
            ::stat(path.c_str(), &st);
            inodes.push_back(st.st_ino);
        }
    }
    // Each page after `last` still has its content and its inode, and the pass did not reach it.
    void ExpectUntouchedAfter(int last) {
        for (int i = last + 1; i < queue.Count(); ++i) {
            struct stat st {};
            ASSERT_EQ(::stat(queue[i].c_str(), &st), 0);
            EXPECT_EQ(st.st_ino, inodes[i]) << i;
            EXPECT_EQ(ReadFile(queue[i]), "a\r\n") << i;
            EXPECT_EQ(queue.Outcomes()[i].reason, kNotReached) << i;
        }
        // No temporary of a page computed ahead is left.
        EXPECT_EQ(FolderEntries(dir.Path()).size(), static_cast<size_t>(queue.Count()) + 2);
    }
};

// The number of a page of QueuedPages, from its path.
inline int PageNumber(const std::string& path) {
    return std::stoi(path.substr(path.rfind('/') + 1));
}

// A pass that writes "b\r\n" over every queued page; `onPage` is called with the page's number
// on the thread that works on it, before it does, and may throw to fail the page.
using PagePass = std::function<void(TQueue& queue, const std::function<void(int page)>& onPage)>;

// With many workers, the page at 6 failing once the later pages have been started: the pages
// before it are written, it fails with its reason, and the later ones are untouched.
inline void ExpectLaterPagesUntouchedAfterAFailure(const PagePass& pass) {
    constexpr int kFailing = 6;
    QueuedPages pages(20);
    RunOptions options;
    options.jobs = kManyJobs;
    pages.queue.SetRunOptions(options);
    std::atomic<int> started{0};
    const auto onPage = [&](int page) {
        started.fetch_add(1);
        if (page == kFailing) {
            WaitForLaterPages(started, page);
            Fail("bad page");
        }
    };
    EXPECT_THROW(pass(pages.queue, onPage), TavrikError);
    EXPECT_GT(started.load(), kFailing + 1);  // later pages were worked on
    EXPECT_EQ(pages.queue.LastFailedFile(), pages.queue[kFailing]);
    EXPECT_EQ(pages.queue.Outcomes()[kFailing].status, FileStatus::Failed);
    EXPECT_EQ(pages.queue.Outcomes()[kFailing].reason, "bad page");
    for (int i = 0; i < kFailing; ++i) EXPECT_EQ(ReadFile(pages.queue[i]), "b\r\n") << i;
    pages.ExpectUntouchedAfter(kFailing);
}

// With many workers, a stop requested while later pages are being worked on (as a Cancel
// click would) ends the pass before the next page is put in place.
inline void ExpectStopEndsBeforeTheNextCommit(const PagePass& pass) {
    constexpr int kLast = 4;
    QueuedPages pages(20);
    std::atomic<bool> stop{false};
    RunOptions options;
    options.jobs = kManyJobs;
    options.stopRequested = &stop;
    pages.queue.SetRunOptions(options);
    TranscriptObserver observer;
    observer.onFinished = [&](int position) {
        if (position == kLast) stop = true;
    };
    pages.queue.SetObserver(&observer);
    pass(pages.queue, [](int) {});
    EXPECT_TRUE(pages.queue.Stopped());
    for (int i = 0; i <= kLast; ++i) {
        EXPECT_EQ(ReadFile(pages.queue[i]), "b\r\n") << i;
        EXPECT_EQ(pages.queue.Outcomes()[i].status, FileStatus::Changed) << i;
    }
    pages.ExpectUntouchedAfter(kLast);
}

}  // namespace tavrik::test
