// Dry runs of image operations over 12 photos of 2000 x 1500 against the real runs they
// describe: the dry run decodes every picture (a JPEG at its smallest scale) to fail where the
// run fails, but encodes and writes nothing.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "BenchPhoto.h"
#include "BenchSupport.h"
#include "Operations.h"
#include "engine/OperationTable.h"
#include "engine/Queue.h"
#include "imaging/Codecs.h"
#include "platform/CommittedWrites.h"
#include "platform/SafeFile.h"

using namespace tavrik;

namespace {

constexpr int kPhotos = 12;

void ImageRun(benchmark::State& state, const char* command, const char* lines,
              const char* extension, bool dryRun) {
    bench::Scratch dir;
    const std::string photo = EncodeImage(MakePhoto(2000, 1500), FormatFromExtension(extension));
    TQueue queue;
    for (int i = 0; i < kPhotos; ++i) {
        queue.Add(dir.path + "/photo" + std::to_string(i) + extension);
    }
    const Operation& op = *Operations().Find(command);
    const std::string block = PreparedBlock(op, BuildBlock(op, lines));
    RunOptions options;
    options.dryRun = dryRun;
    queue.SetRunOptions(options);
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < kPhotos; ++i) WriteFileSafely(queue[i], photo);  // fresh every time
        SyncCommittedWrites();
        state.ResumeTiming();
        RunPreparedOperation(op, queue, block);
        SyncCommittedWrites();  // as tavrik-batch ends a run
    }
    state.SetItemsProcessed(state.iterations() * kPhotos);
}

constexpr const char* kResize = "BOUNDING_RECT=1\r\nWIDTH=760\r\nHEIGHT=420\r\nFILTER=5\r\n";

void BM_ResizeJpegRun(benchmark::State& state) {
    ImageRun(state, "resize", kResize, ".jpg", false);
}
void BM_ResizeJpegDryRun(benchmark::State& state) {
    ImageRun(state, "resize", kResize, ".jpg", true);
}
void BM_RotatePngRun(benchmark::State& state) {
    ImageRun(state, "rotate-90-cw", "", ".png", false);
}
void BM_RotatePngDryRun(benchmark::State& state) {
    ImageRun(state, "rotate-90-cw", "", ".png", true);
}
BENCHMARK(BM_ResizeJpegRun)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_ResizeJpegDryRun)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_RotatePngRun)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_RotatePngDryRun)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

}  // namespace
