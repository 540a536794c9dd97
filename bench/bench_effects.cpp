// Speed of the image editor's effects on a 12-megapixel photo (4000 x 3000, RGB), in memory.
// Each benchmark names the ImageMagick command it is compared with; the comparison runs that
// command on the same picture held in ImageMagick's memory-mapped cache format, for example
//   convert photo.mpc -brightness-contrast 10x20 null:
// so neither side pays for decoding a file. Times are wall-clock (the effects use every core,
// as ImageMagick's OpenMP does); the CPU column counts all threads of the process.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>

#include "BenchPhoto.h"
#include "imaging/Selection.h"
#include "imaging/effects/BrightnessContrast.h"
#include "imaging/effects/ColourAdjust.h"
#include "imaging/effects/Distortions.h"
#include "imaging/effects/Equalization.h"
#include "imaging/effects/FrequencyFilter.h"
#include "imaging/effects/Morphology.h"
#include "imaging/effects/Preview.h"
#include "imaging/effects/RotateAnyAngle.h"
#include "imaging/effects/UserFilter.h"

using namespace tavrik;

namespace {

const Image& Photo() {
    static const Image photo = MakePhoto(4000, 3000);
    return photo;
}

// The one-megapixel copy the effects dialog previews on while a slider moves.
const Image& PreviewPhoto() {
    static const Image preview = PreviewCopy(Photo(), 1200, 900);
    return preview;
}

// Runs one effect per iteration on the photo (argument 0) or on its preview copy (1).
template <typename Effect>
void Run(benchmark::State& state, Effect effect) {
    const Image& photo = state.range(0) ? PreviewPhoto() : Photo();
    for (auto _ : state) {
        Image result = effect(photo);
        benchmark::DoNotOptimize(result.Data());
    }
    state.SetItemsProcessed(state.iterations() * photo.Width() * photo.Height());
}

UserFilterSettings Preset(int index) {
    return UserFilterPresets()[index].settings;
}

// convert photo.mpc -brightness-contrast 10x20 null:
void BM_Contrast(benchmark::State& s) {
    Run(s, [](const Image& i) { return AdjustContrast(i, {10, 20}); });
}
// convert photo.mpc -modulate 110,120,130 null:   (ImageMagick 6 modulates in HSL)
void BM_Hsl(benchmark::State& s) {
    Run(s, [](const Image& i) { return AdjustHsl(i, {54, 20, 10}); });
}
void BM_Hsv(benchmark::State& s) {
    Run(s, [](const Image& i) { return AdjustHsv(i, {54, 20, 10}); });
}
// convert photo.mpc -evaluate add 10% null:
void BM_Rgb(benchmark::State& s) {
    Run(s, [](const Image& i) { return AdjustRgb(i, {25, 25, 25}); });
}
// convert photo.mpc -equalize null:
void BM_Equalize(benchmark::State& s) {
    Run(s, [](const Image& i) { return Equalize(i, {100, true}); });
}
// convert photo.mpc -fft -ift null:   (ImageMagick's FFTW delegate, no filtering between)
void BM_FrequencyFilter(benchmark::State& s) {
    Run(s, [](const Image& i) {
        return ApplyFrequencyFilter(i, {FrequencyRegionMode::Keep, 0.3, 0.3, 0.7, 0.7});
    });
}
void BM_PowerSpectrum(benchmark::State& s) {
    Run(s, [](const Image& i) { return FftPowerSpectrum(i); });
}
// convert photo.mpc -convolve 0,-1,0,-1,5,-1,0,-1,0 null:
void BM_UserFilterSharpen3x3(benchmark::State& s) {
    Run(s, [](const Image& i) { return ApplyUserFilter(i, Preset(1)); });
}
// convert photo.mpc -convolve "49 ones" null:
void BM_UserFilterBox7x7(benchmark::State& s) {
    UserFilterSettings box;
    for (auto& row : box.kernel) row.fill(1);
    box.divisor = 49;
    Run(s, [&](const Image& i) { return ApplyUserFilter(i, box); });
}
// convert photo.mpc -shade 135x45 null:
void BM_BumpMap(benchmark::State& s) {
    Run(s, [](const Image& i) { return ApplyBumpMap(i, {135, 45, 50}); });
}
// convert photo.mpc -implode -0.5 null:   (a lens over the whole picture)
void BM_Lens(benchmark::State& s) {
    Run(s, [](const Image& i) { return ApplyLens(i, {0.5, 0.5, 0.5, 50}); });
}
// convert photo.mpc -wave 10x60 null:
void BM_Wave(benchmark::State& s) {
    Run(s, [](const Image& i) { return ApplyWave(i, {10, 60, 0, true}); });
}
// convert photo.mpc -morphology Erode Square:1 null:   (Square:2 for 5x5)
void BM_Erode3(benchmark::State& s) {
    Run(s, [](const Image& i) { return MorphFilter(i, {MorphOperation::Erode, 3}); });
}
void BM_Erode5(benchmark::State& s) {
    Run(s, [](const Image& i) { return MorphFilter(i, {MorphOperation::Erode, 5}); });
}
// convert photo.mpc -morphology Open Square:1 null:
void BM_Open(benchmark::State& s) {
    Run(s, [](const Image& i) { return MorphFilter(i, {MorphOperation::Open, 3}); });
}
// convert photo.mpc -statistic Median 3x3 null:
void BM_Median3(benchmark::State& s) {
    Run(s, [](const Image& i) { return MorphFilter(i, {MorphOperation::Median, 3}); });
}
// convert photo.mpc -statistic Median 5x5 null:
void BM_Median5(benchmark::State& s) {
    Run(s, [](const Image& i) { return MorphFilter(i, {MorphOperation::Median, 5}); });
}
// convert photo.mpc -background white -rotate 30 null:
void BM_Rotate30(benchmark::State& s) {
    Run(s, [](const Image& i) {
        RotateSettings settings;
        settings.angle = 30;
        return RotateAnyAngle(i, settings);
    });
}
// An effect limited to a selection of half the picture (a magic-wand or rectangle mask).
void BM_ContrastInSelection(benchmark::State& s) {
    SelectionMask mask(Photo().Width(), Photo().Height());
    mask.SelectRectangle({0, 0, Photo().Width() / 2, Photo().Height()});
    Run(s, [&](const Image& i) { return AdjustContrast(i, {10, 20}, &mask); });
}
// Making the reduced copy the effects dialog previews on (about one megapixel).
void BM_PreviewCopy(benchmark::State& s) {
    Run(s, [](const Image& i) { return PreviewCopy(i, 1200, 900); });
}

}  // namespace

// Each effect on the photo and on the preview copy; wall-clock milliseconds, CPU of every thread.
void Timing(benchmark::internal::Benchmark* b) {
    b->ArgName("preview")->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
}
void Sizes(benchmark::internal::Benchmark* b) {
    Timing(b->Arg(0)->Arg(1));
}

BENCHMARK(BM_Contrast)->Apply(Sizes);
BENCHMARK(BM_Hsl)->Apply(Sizes);
BENCHMARK(BM_Hsv)->Apply(Sizes);
BENCHMARK(BM_Rgb)->Apply(Sizes);
BENCHMARK(BM_Equalize)->Apply(Sizes);
BENCHMARK(BM_FrequencyFilter)->Apply(Sizes);
BENCHMARK(BM_PowerSpectrum)->Apply(Sizes);
BENCHMARK(BM_UserFilterSharpen3x3)->Apply(Sizes);
BENCHMARK(BM_UserFilterBox7x7)->Apply(Sizes);
BENCHMARK(BM_BumpMap)->Apply(Sizes);
BENCHMARK(BM_Lens)->Apply(Sizes);
BENCHMARK(BM_Wave)->Apply(Sizes);
BENCHMARK(BM_Erode3)->Apply(Sizes);
BENCHMARK(BM_Erode5)->Apply(Sizes);
BENCHMARK(BM_Open)->Apply(Sizes);
BENCHMARK(BM_Median3)->Apply(Sizes);
BENCHMARK(BM_Median5)->Apply(Sizes);
BENCHMARK(BM_Rotate30)->Apply(Sizes);
BENCHMARK(BM_ContrastInSelection)->Arg(0)->Apply(Timing);
BENCHMARK(BM_PreviewCopy)->Arg(0)->Apply(Timing);
