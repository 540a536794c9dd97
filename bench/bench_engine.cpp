// Speed of the batch engine: the queue's list operations, the text pass with and without an
// undo snapshot, and the renaming passes against the bare rename calls they are made of.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>
#include "BenchSupport.h"

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "engine/Queue.h"
#include "platform/RenameDurability.h"
#include "undo/Undo.h"
#include "undo/UndoArchive.h"

namespace fs = std::filesystem;
using namespace tavrik;

namespace {

using bench::Scratch;

void Write(const std::string& path, const std::string& data) {
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(data.data(), 1, data.size(), f);
    std::fclose(f);
}

// A page of about `size` bytes of markup with CR LF lines, like a real site's.
std::string MakePage(size_t size, unsigned seed) {
    std::mt19937 rng(seed);
    static const char* words[] = {"harbor", "seaport", "lighthouse", "ferry",  "dock",
                                  "market", "street",  "museum",     "garden", "tower"};
    std::string page = "<!DOCTYPE html>\r\n<html><head><title>Page</title></head><body>\r\n";
    while (page.size() < size) {
        page += "<p class=\"text\">";
        for (int w = 0; w < 12; ++w) {
            page += words[rng() % 10];
            page += ' ';
        }
        page += "<a href=\"page" + std::to_string(rng() % 2000) + ".html\">link</a></p>\r\n";
    }
    page += "</body></html>\r\n";
    return page;
}

void BM_QueueAddAndLookup100k(benchmark::State& state) {
    std::vector<std::string> paths;
    for (int i = 0; i < 100000; ++i) {
        paths.push_back("/home/user/site/section" + std::to_string(i % 97) + "/page" +
                        std::to_string(i) + ".html");
    }
    for (auto _ : state) {
        TQueue q;
        for (const auto& p : paths) q.Add(p);
        int found = 0;
        for (const auto& p : paths) found += q.Contains(p);
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_QueueAddAndLookup100k)->Unit(benchmark::kMillisecond);

// 2,000 pages of 30 KB through the text pass with a callback that returns its input (nothing
// is written) or one that changes every page, on as many workers as the argument says (0: one
// per core).
void TextPass(benchmark::State& state, bool snapshot, bool change = false) {
    Scratch dir;
    std::vector<std::string> pages;
    for (int i = 0; i < 2000; ++i) pages.push_back(MakePage(30000, i));
    TQueue q;
    RunOptions options;
    options.jobs = static_cast<int>(state.range(0));
    q.SetRunOptions(options);
    size_t bytes = 0;
    for (int i = 0; i < 2000; ++i) {
        std::string p = dir.path + "/page" + std::to_string(i) + ".html";
        Write(p, pages[i]);
        q.Add(p);
        bytes += pages[i].size();
    }
    TUndo undo(q.Files(), dir.path);
    if (snapshot) q.SetSnapshotTaker(&undo);
    auto identity = [](const std::string& text, const std::string&) { return text; };
    // A different first line every run, so that every run writes every page.
    int run = 0;
    auto changing = [&run](const std::string& text, const std::string&) {
        return "<!-- run " + std::to_string(run) + " -->\r\n" + text;
    };
    const TextCallback callback = change ? TextCallback(changing) : TextCallback(identity);
    for (auto _ : state) {
        ++run;
        q.TextPass(callback, "_DESCRIPTION=Bench\r\n_PROGRESS=Working...\r\n_DONE=Done.");
        if (snapshot) {
            state.PauseTiming();
            undo.SetLevels(0);  // the next run starts with no held archive
            undo.Undo();
            undo.SetLevels(5);
            state.ResumeTiming();
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(bytes) * state.iterations());
}
void BM_TextPassIdentity(benchmark::State& state) {
    TextPass(state, false);
}
void BM_TextPassIdentityWithSnapshot(benchmark::State& state) {
    TextPass(state, true);
}
void BM_TextPassChanging(benchmark::State& state) {
    TextPass(state, false, true);
}
// The same as if the file system did not order a replacing rename after the new data (XFS):
// every page synced before its rename.
void BM_TextPassChangingSyncEach(benchmark::State& state) {
    ForceSyncBeforeRename(true);
    TextPass(state, false, true);
    ForceSyncBeforeRename(std::nullopt);
}
BENCHMARK(BM_TextPassIdentity)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TextPassChangingSyncEach)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TextPassChanging)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TextPassIdentityWithSnapshot)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

// The snapshot alone at each zlib level, on the same pages.
void BM_SnapshotLevel(benchmark::State& state) {
    Scratch dir;
    std::vector<std::string> files;
    size_t bytes = 0;
    for (int i = 0; i < 2000; ++i) {
        std::string p = dir.path + "/page" + std::to_string(i) + ".html";
        std::string page = MakePage(30000, i);
        Write(p, page);
        files.push_back(p);
        bytes += page.size();
    }
    const int level = static_cast<int>(state.range(0));
    for (auto _ : state) WriteWholeArchive(dir.path + "/1.dat", files, level);
    state.counters["archive_MB"] = static_cast<double>(fs::file_size(dir.path + "/1.dat")) / 1e6;
    state.SetBytesProcessed(static_cast<int64_t>(bytes) * state.iterations());
}
BENCHMARK(BM_SnapshotLevel)->Arg(1)->Arg(3)->Arg(6)->Unit(benchmark::kMillisecond)->UseRealTime();

constexpr int kRenameFiles = 10000;

std::vector<std::string> MakeNamedFiles(const std::string& folder, const char* pattern) {
    std::vector<std::string> paths;
    for (int i = 0; i < kRenameFiles; ++i) {
        char name[128];
        std::snprintf(name, sizeof name, pattern, i, i);
        std::string p = folder + "/" + name;
        close(open(p.c_str(), O_CREAT | O_WRONLY, 0644));
        paths.push_back(p);
    }
    return paths;
}

// Swop pass: every run swaps the halves back and forth, so each iteration renames all files.
void BM_SwopPass10k(benchmark::State& state) {
    Scratch dir;
    TQueue q;
    for (const auto& p : MakeNamedFiles(dir.path, "Band %05d - Song %05d.mp3")) q.Add(p);
    for (auto _ : state) q.SwopComponentsPass("SEPARATOR=-\r\nIGNORE_MORE_THAN_ONE=1");
    state.counters["us_per_file"] = benchmark::Counter(
        kRenameFiles, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SwopPass10k)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CasePass10k(benchmark::State& state) {
    Scratch dir;
    TQueue q;
    for (const auto& p : MakeNamedFiles(dir.path, "Track %05d Of %05d.Mp3")) q.Add(p);
    bool lower = true;
    for (auto _ : state) {
        q.FileNameCasePass(lower);
        lower = !lower;
    }
    state.counters["us_per_file"] = benchmark::Counter(
        kRenameFiles, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_CasePass10k)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor: the same number of bare renames.
void BM_BareRename10k(benchmark::State& state) {
    Scratch dir;
    std::vector<std::string> a = MakeNamedFiles(dir.path, "a%05d_%05d.mp3");
    std::vector<std::string> b;
    for (const auto& p : a) b.push_back(p + ".x");
    bool forward = true;
    for (auto _ : state) {
        for (int i = 0; i < kRenameFiles; ++i) {
            if (forward) {
                rename(a[i].c_str(), b[i].c_str());
            } else {
                rename(b[i].c_str(), a[i].c_str());
            }
        }
        forward = !forward;
    }
    state.counters["us_per_file"] = benchmark::Counter(
        kRenameFiles, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_BareRename10k)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
