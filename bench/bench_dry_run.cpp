// A dry run of Find & Replace over 2,000 pages against the real run it describes: the dry run
// computes every page and its diff but writes nothing, so it should cost no more than the run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "Operations.h"
#include "engine/OperationTable.h"
#include "engine/ParamBlock.h"
#include "engine/Queue.h"
#include "platform/CommittedWrites.h"

using namespace tavrik;

namespace {

void Write(const std::string& path, const std::string& data) {
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(data.data(), 1, data.size(), f);
    std::fclose(f);
}

// A page of about 30 KB with CR LF lines; "harbor" in about every other line.
std::string MakePage(unsigned seed) {
    std::mt19937 rng(seed);
    static const char* words[] = {"harbor", "seaport", "lighthouse", "ferry",  "dock",
                                  "market", "street",  "museum",     "garden", "tower",
                                  "quay",   "bridge",  "north",      "south",  "evening",
                                  "light",  "old",     "walk",       "water",  "boats"};
    std::string page = "<!DOCTYPE html>\r\n<html><head><title>Page</title></head><body>\r\n";
    while (page.size() < 30000) {
        page += "<p class=\"text\">";
        for (int w = 0; w < 12; ++w) {
            page += words[rng() % 20];
            page += ' ';
        }
        page += "<a href=\"page" + std::to_string(rng() % 100000) + ".html\">link</a></p>\r\n";
    }
    page += "</body></html>\r\n";
    return page;
}

void FindReplaceRun(benchmark::State& state, bool dryRun) {
    bench::Scratch dir;
    std::vector<std::string> pages;
    TQueue queue;
    for (int i = 0; i < 2000; ++i) {
        pages.push_back(MakePage(i));
        queue.Add(dir.path + "/page" + std::to_string(i) + ".html");
    }
    const Operation& op = *Operations().Find("find-replace");
    std::string lines;
    AppendParam(lines, "FIND", "harbor");
    AppendParam(lines, "REPLACE", "port");
    const std::string block = PreparedBlock(op, BuildBlock(op, lines));
    RunOptions options;
    options.dryRun = dryRun;
    options.keepPreviews = false;  // as tavrik-batch, which prints each diff as it comes
    queue.SetRunOptions(options);
    size_t bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < 2000; ++i) Write(queue[i], pages[i]);  // fresh pages every time
        state.ResumeTiming();
        RunPreparedOperation(op, queue, block);
        SyncCommittedWrites();  // as tavrik-batch ends a run
        for (const std::string& p : pages) bytes += p.size();
    }
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
}

void BM_FindReplaceRun(benchmark::State& state) {
    FindReplaceRun(state, false);
}
void BM_FindReplaceDryRun(benchmark::State& state) {
    FindReplaceRun(state, true);
}
BENCHMARK(BM_FindReplaceRun)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_FindReplaceDryRun)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
