// Ticking every file under a folder of 50,000 files from the folder tree: the walk with the
// file list's filter and the queue taking the files in one batch; and the reverse.
#include <benchmark/benchmark.h>

#include "BenchSupport.h"
#include "FolderTree.h"
#include "shell/FolderTicks.h"

namespace {

// Makes the tree once per process, on the first call, in a scratch folder that lasts as long as
// the process; when `files` is given, it receives the count that MakeFolderTree returned.
const std::string& Tree(int* files = nullptr) {
    static tavrik::bench::Scratch scratch;
    static const int made = tavrik::bench::MakeFolderTree(scratch.path);
    if (files) *files = made;
    return scratch.path;
}

const std::vector<std::string> kMasks = {"*.htm", "*.html"};

void BM_WalkFolderTree(benchmark::State& state) {
    int files = 0;
    const std::string& root = Tree(&files);
    for (auto _ : state) {
        auto found = tavrik::FilesMatchingUnder(root, kMasks);
        benchmark::DoNotOptimize(found.files.data());
    }
    // Each iteration counts every file the tree was made with, so the rate is in files per second.
    state.SetItemsProcessed(state.iterations() * files);
}
BENCHMARK(BM_WalkFolderTree)->Unit(benchmark::kMillisecond);

void BM_TickFolderTree(benchmark::State& state) {
    int files = 0;
    const std::string& root = Tree(&files);
    for (auto _ : state) {
        state.PauseTiming();
        tavrik::TQueue queue;
        // One entry from outside the tree, so the batch is added to a queue that is not empty;
        // setting up the queue stays out of the timing.
        queue.Add("/elsewhere/ticked-before.htm");
        state.ResumeTiming();
        const auto result = tavrik::TickFilesUnder(queue, root, kMasks, true);
        benchmark::DoNotOptimize(result.changed);
        state.PauseTiming();
        // Clearing is paused too, so only TickFilesUnder is timed.
        queue.Clear();
        state.ResumeTiming();
    }
    state.counters["files"] = files;
}
BENCHMARK(BM_TickFolderTree)->Unit(benchmark::kMillisecond);

void BM_UntickFolderTree(benchmark::State& state) {
    int files = 0;
    const std::string& root = Tree(&files);
    for (auto _ : state) {
        state.PauseTiming();
        tavrik::TQueue queue;
        // Ticks the whole tree first, outside the timing, then adds one entry from outside it, so
        // the timed call below has every file under root to untick.
        tavrik::TickFilesUnder(queue, root, kMasks, true);
        queue.Add("/elsewhere/ticked-after.htm");
        state.ResumeTiming();
        const auto result = tavrik::TickFilesUnder(queue, root, kMasks, false);
        benchmark::DoNotOptimize(result.changed);
        state.PauseTiming();
        queue.Clear();
        state.ResumeTiming();
    }
    state.counters["files"] = files;
}
BENCHMARK(BM_UntickFolderTree)->Unit(benchmark::kMillisecond);

}  // namespace
