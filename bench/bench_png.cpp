// Speed of the PNG codec alone, in memory: encoding a 12-MP photo as a JPEG-to-PNG conversion
// writes it (no row filter, level 6), encoding a 1600x1200 picture as it was written by another
// tool (adaptive row filters, level 9, which an invert keeps), and decoding both.
//
// Each runs inside a RunBuffers scope, as the file pass does, so large work buffers are reused
// from one picture to the next.
//
// The pictures are photo01.jpg and picture01.png of $TAVRIK_PNG_CORPUS when that folder is set
// (the comparison corpus's images folder); otherwise similar ones are made here.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <optional>
#include <string>

#include "BenchPhoto.h"
#include "base/RunBuffers.h"
#include "imaging/Codecs.h"
#include "platform/SafeFile.h"

using namespace tavrik;

namespace {

std::string CorpusFile(const char* name) {
    const char* folder = getenv("TAVRIK_PNG_CORPUS");
    return folder ? std::string(folder) + "/" + name : std::string();
}

// The 12-MP photo, decoded.
const Image& Photo() {
    static const Image photo = [] {
        const std::string path = CorpusFile("photo01.jpg");
        return path.empty() ? MakePhoto(4000, 3000) : LoadImage(path);
    }();
    return photo;
}

// The adaptive-filtered level-9 picture, as file bytes.
const std::string& PictureBytes() {
    static const std::string bytes = [] {
        const std::string path = CorpusFile("picture01.png");
        if (!path.empty()) return ReadFileBytes(path);
        SaveParams params;
        params.pngFilter = PngFilter::Adaptive;
        params.deflateLevel = 9;
        return EncodeImage(MakePhoto(1600, 1200), ImageFormat::Png, params);
    }();
    return bytes;
}

SaveParams PhotoSettings() {
    SaveParams params;
    params.pngFilter = PngFilter::None;
    params.deflateLevel = 6;
    return params;
}

void BM_EncodePngPhoto(benchmark::State& state) {
    const RunBuffers run;
    const Image& photo = Photo();
    size_t size = 0;
    for (auto _ : state) size = EncodeImage(photo, ImageFormat::Png, PhotoSettings()).size();
    state.counters["bytes"] = static_cast<double>(size);
}
BENCHMARK(BM_EncodePngPhoto)->Unit(benchmark::kMillisecond);

void BM_EncodePngAdaptive(benchmark::State& state) {
    const RunBuffers run;
    const Image picture = DecodeImage(PictureBytes(), "picture01.png");
    size_t size = 0;
    for (auto _ : state) size = EncodeImage(picture, ImageFormat::Png).size();
    state.counters["bytes"] = static_cast<double>(size);
}
BENCHMARK(BM_EncodePngAdaptive)->Unit(benchmark::kMillisecond);

// Also outside a run (argument 0), as a single picture is loaded for viewing.
void BM_DecodePngPicture(benchmark::State& state) {
    std::optional<RunBuffers> run;
    if (state.range(0)) run.emplace();
    const std::string& bytes = PictureBytes();
    for (auto _ : state) benchmark::DoNotOptimize(DecodeImage(bytes, "picture01.png"));
}
BENCHMARK(BM_DecodePngPicture)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_DecodePngPhoto(benchmark::State& state) {
    const RunBuffers run;
    static const std::string bytes = EncodeImage(Photo(), ImageFormat::Png, PhotoSettings());
    for (auto _ : state) benchmark::DoNotOptimize(DecodeImage(bytes, "photo.png"));
}
BENCHMARK(BM_DecodePngPhoto)->Unit(benchmark::kMillisecond);

}  // namespace
