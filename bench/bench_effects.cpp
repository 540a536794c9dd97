// Speed of the image editor's effects on a 12-megapixel photo (4000 x 3000, RGB), in memory.
// Each benchmark names the ImageMagick command it is compared with; the comparison runs that
// command on the same picture held in ImageMagick's memory-mapped cache format, for example
//   convert photo.mpc -brightness-contrast 10x20 null:
// so neither side pays for decoding a file. Times are wall-clock (the effects use every core,
// as ImageMagick's OpenMP does); the CPU column counts all threads of the process.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>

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

// Smooth shapes with fine grain, like a photograph (the same picture bench_imaging uses).
Image MakePhoto(int width, int height) {
    Image image(width, height, PixelKind::Rgb8);
    uint32_t seed = 1;
    for (int y = 0; y < height; ++y) {
        uint8_t* row = image.Row(y);
        for (int x = 0; x < width; ++x) {
            seed = seed * 1664525u + 1013904223u;
            const int grain = static_cast<int>(seed >> 28) - 8;
            const double fx = x / static_cast<double>(width), fy = y / static_cast<double>(height);
            const int r = static_cast<int>(128 + 90 * std::sin(fx * 9 + fy * 3)) + grain;
            const int g = static_cast<int>(110 + 80 * std::cos(fy * 7 - fx * 2)) + grain;
            const int b = static_cast<int>(100 + 70 * std::sin((fx + fy) * 5)) + grain;
            row[x * 3] = static_cast<uint8_t>(std::clamp(r, 0, 255));
            row[x * 3 + 1] = static_cast<uint8_t>(std::clamp(g, 0, 255));
            row[x * 3 + 2] = static_cast<uint8_t>(std::clamp(b, 0, 255));
        }
    }
    return image;
}

const Image& Photo() {
    static const Image photo = MakePhoto(4000, 3000);
    return photo;
}

// Runs one effect on the photo per iteration.
template <typename Effect>
void Run(benchmark::State& state, Effect effect) {
    const Image& photo = Photo();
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
void BM_Erode(benchmark::State& s) {
    const int size = static_cast<int>(s.range(0));
    Run(s, [&](const Image& i) { return MorphFilter(i, {MorphOperation::Erode, size}); });
}
// convert photo.mpc -morphology Open Square:1 null:
void BM_Open(benchmark::State& s) {
    Run(s, [](const Image& i) { return MorphFilter(i, {MorphOperation::Open, 3}); });
}
// convert photo.mpc -statistic Median 3x3 null:
void BM_Median(benchmark::State& s) {
    const int size = static_cast<int>(s.range(0));
    Run(s, [&](const Image& i) { return MorphFilter(i, {MorphOperation::Median, size}); });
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
// The reduced copy the effects dialog previews work on (about one megapixel).
void BM_PreviewCopy(benchmark::State& s) {
    Run(s, [](const Image& i) { return PreviewCopy(i, 1200, 900); });
}
// A slider move in the dialog: one effect on the one-megapixel preview copy.
void BM_PreviewHsl(benchmark::State& s) {
    const Image preview = PreviewCopy(Photo(), 1200, 900);
    for (auto _ : s) {
        Image result = AdjustHsl(preview, {54, 20, 10});
        benchmark::DoNotOptimize(result.Data());
    }
}

}  // namespace

BENCHMARK(BM_Contrast)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
BENCHMARK(BM_Hsl)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
BENCHMARK(BM_Hsv)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
BENCHMARK(BM_Rgb)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
BENCHMARK(BM_Equalize)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
BENCHMARK(BM_FrequencyFilter)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();
BENCHMARK(BM_PowerSpectrum)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
BENCHMARK(BM_UserFilterSharpen3x3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();
BENCHMARK(BM_UserFilterBox7x7)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();
BENCHMARK(BM_BumpMap)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
BENCHMARK(BM_Lens)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
BENCHMARK(BM_Wave)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
BENCHMARK(BM_Erode)
    ->Arg(3)
    ->Arg(5)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();
BENCHMARK(BM_Open)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
BENCHMARK(BM_Median)
    ->Arg(3)
    ->Arg(5)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();
BENCHMARK(BM_Rotate30)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
BENCHMARK(BM_ContrastInSelection)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();
BENCHMARK(BM_PreviewCopy)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
BENCHMARK(BM_PreviewHsl)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
