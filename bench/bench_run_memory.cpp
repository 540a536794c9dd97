// Memory and speed of one run over 24 camera-sized photos (4000x3000 JPEGs), the way the desktop
// program and tavrik-batch run it: the whole pass through RunOperation. Reports the time of the
// run, the peak resident memory during it and the resident memory left once it has ended.
//
//   build/bench/bench_run_memory --benchmark_counters_tabular=true

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "Operations.h"
#include "engine/OperationTable.h"
#include "engine/Queue.h"
#include "imaging/Codecs.h"
#include "imaging/Image.h"

namespace {

namespace fs = std::filesystem;

constexpr int kPhotos = 24;
constexpr int kWidth = 4000;
constexpr int kHeight = 3000;

// A /proc/self/status field in megabytes ("VmRSS", "VmHWM").
double StatusMegabytes(const std::string& field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(field + ":", 0) == 0) return std::stod(line.substr(field.size() + 1)) / 1024;
    }
    return 0;
}

// Page faults of the process so far: fresh memory costs one each page.
double MinorFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_minflt);
}

// Starts a new peak: VmHWM is set back to the current resident size.
void ResetPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

// One photo with smooth shading and some texture, so the JPEG is of a realistic size.
std::string PhotoBytes() {
    tavrik::Image image(kWidth, kHeight, tavrik::PixelKind::Rgb8);
    for (int y = 0; y < kHeight; ++y) {
        uint8_t* row = image.Row(y);
        for (int x = 0; x < kWidth; ++x) {
            const unsigned texture = (x * 7919u + y * 104729u) >> 5 & 31u;
            row[3 * x] = static_cast<uint8_t>(x * 255 / kWidth);
            row[3 * x + 1] = static_cast<uint8_t>((y * 255 / kHeight + texture) & 255);
            row[3 * x + 2] = static_cast<uint8_t>((x + y) / 28 + texture);
        }
    }
    return tavrik::EncodeImage(image, tavrik::ImageFormat::Jpg);
}

void RunOverPhotos(benchmark::State& state, const char* command, const std::string& lines) {
    tavrik::bench::Scratch scratch;
    const std::string photo = PhotoBytes();
    std::vector<std::string> paths;
    for (int i = 0; i < kPhotos; ++i) {
        paths.push_back(scratch.path + "/photo" + std::to_string(i) + ".jpg");
    }
    const tavrik::Operation& op = *tavrik::Operations().Find(command);
    const std::string block = tavrik::BuildBlock(op, lines);
    double peak = 0, after = 0, before = 0, faults = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (const std::string& path : paths) std::ofstream(path, std::ios::binary) << photo;
        tavrik::TQueue queue;
        for (const std::string& path : paths) queue.Add(path);
        before = StatusMegabytes("VmRSS");
        ResetPeak();
        const double faultsBefore = MinorFaults();
        state.ResumeTiming();
        tavrik::RunOperation(op, queue, block);
        state.PauseTiming();
        faults += MinorFaults() - faultsBefore;
        peak = StatusMegabytes("VmHWM");
        after = StatusMegabytes("VmRSS");
        state.ResumeTiming();
    }
    state.counters["rss_before_MB"] = before;
    state.counters["peak_MB"] = peak;
    state.counters["after_run_MB"] = after;
    state.counters["faults_per_run"] = faults / static_cast<double>(state.iterations());
}

void BM_InvertRun(benchmark::State& state) {
    RunOverPhotos(state, "invert", "");
}
void BM_ResizeRun(benchmark::State& state) {
    RunOverPhotos(state, "resize", "BOUNDING_RECT=1\r\nWIDTH=760\r\nHEIGHT=420\r\nFILTER=5\r\n");
}

}  // namespace

BENCHMARK(BM_InvertRun)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(BM_ResizeRun)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
