#pragma once

// Files and runs shared by the fault tests: pages to rewrite, the folder's names, and
// tavrik-batch started with the fault library loaded.

#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TestFiles.h"
#include "platform/CopyRecord.h"
#include "platform/Temporaries.h"

extern char** environ;

namespace tavrik::test {

// Starts `args` (the program first) with its output thrown away, without waiting for it.
inline pid_t SpawnQuietly(const std::vector<std::string>& args) {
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

// A page of about `size` bytes with CR LF line ends, "harbor" on every line, so that
// find-replace FIND=harbor changes it throughout; `seed` makes pages differ.
inline std::string Page(size_t size, int seed) {
    std::string page;
    for (int line = 0; page.size() < size; ++line) {
        page += "<p>Line " + std::to_string(line) + " of page " + std::to_string(seed) +
                ": the harbor lights, the harbor wall.</p>\r\n";
    }
    return page;
}

// Whether a file holds exactly `expected`; a difference is told by sizes, not by the megabytes.
inline ::testing::AssertionResult Holds(const std::string& path, const std::string& expected) {
    const std::string now = ReadFile(path);
    if (now == expected) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << path << " holds " << now.size() << " bytes, not the "
                                         << expected.size() << " expected";
}

// The names in a folder, sorted, without "." and "..".
inline std::vector<std::string> NamesIn(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* d = ::opendir(folder.c_str())) {
        while (dirent* e = ::readdir(d)) {
            std::string n = e->d_name;
            if (n != "." && n != "..") names.push_back(n);
        }
        ::closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The names of our temporaries in a folder.
inline std::vector<std::string> TemporariesIn(const std::string& folder) {
    std::vector<std::string> found;
    for (const std::string& n : NamesIn(folder)) {
        if (ParseTemporaryName(n)) found.push_back(n);
    }
    return found;
}

// The new content a complete copy (".NAME.tvk....new") holds, without the record of the file
// it is for; empty when it has no valid record.
inline std::string ContentOfCopy(const std::string& path) {
    const std::string bytes = ReadFile(path);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    const auto record = ReadCopyRecord(fd, static_cast<off_t>(bytes.size()));
    ::close(fd);
    return record ? bytes.substr(0, record->contentSize) : std::string();
}

// Runs `tavrik-batch --quiet ARGS` with the fault library loaded and the given settings
// ("TAVRIK_FAULT_OP=write TAVRIK_FAULT_ERRNO=ENOSPC ..."); output gets stdout and stderr.
inline int FaultyBatch(const std::string& settings, const std::string& args, std::string* output) {
    return RunCommand("env LD_PRELOAD=" + ShellQuote(TAVRIK_FAULT_SHIM) +
                          " ASAN_OPTIONS=verify_asan_link_order=0 " + settings + " " +
                          TAVRIK_BATCH_PATH + " --quiet " + args,
                      output);
}

}  // namespace tavrik::test
