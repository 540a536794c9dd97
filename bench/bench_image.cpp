// Speed of the image operations on camera-sized JPEGs: fitting a 4000x3000 photo into the
// slide show's 760x420 box, the way Resize and the web slide show do it, and the parts of it.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>
#include <system_error>
#include <vector>

#include "image/ResizeImage.h"
#include "image/SlideShow.h"
#include "imaging/Codecs.h"
#include "imaging/Resample.h"
#include "platform/ProgramFolder.h"

namespace {

// Bytes requested through operator new: current and peak, to see what a resize holds at once.
std::atomic<size_t> gCurrent{0}, gPeak{0};

}  // namespace

void* operator new(size_t size) {
    void* p = std::malloc(size + 16);
    if (!p) throw std::bad_alloc();
    *static_cast<size_t*>(p) = size;
    const size_t now = gCurrent += size;
    size_t peak = gPeak.load();
    while (now > peak && !gPeak.compare_exchange_weak(peak, now)) {
    }
    return static_cast<char*>(p) + 16;
}
void operator delete(void* p) noexcept {
    if (!p) return;
    char* base = static_cast<char*>(p) - 16;
    gCurrent -= *reinterpret_cast<size_t*>(base);
    std::free(base);
}
void operator delete(void* p, size_t) noexcept {
    operator delete(p);
}

namespace {

using namespace tavrik;

constexpr int kWidth = 4000, kHeight = 3000;

// A photo-like 4000x3000 picture: gradients, soft shapes and grain, saved as a quality 90 JPEG.
const std::string& PhotoJpeg() {
    static const std::string path = [] {
        const std::string p = std::filesystem::temp_directory_path() / "tavrik-bench-photo.jpg";
        Image image(kWidth, kHeight, PixelKind::Rgb8);
        uint32_t seed = 7;
        for (int y = 0; y < kHeight; ++y) {
            uint8_t* row = image.Row(y);
            for (int x = 0; x < kWidth; ++x) {
                const double u = double(x) / kWidth, v = double(y) / kHeight;
                seed = seed * 1664525u + 1013904223u;
                const int grain = int((seed >> 24) & 15) - 8;
                const double ring = 40 * std::sin(30 * std::hypot(u - 0.4, v - 0.5));
                row[3 * x] = uint8_t(std::clamp(50 + 150 * u + ring + grain, 0.0, 255.0));
                row[3 * x + 1] =
                    uint8_t(std::clamp(80 + 110 * v + 25 * std::sin(u * 40) + grain, 0.0, 255.0));
                row[3 * x + 2] =
                    uint8_t(std::clamp(170 - 120 * u * v - ring / 2 + grain, 0.0, 255.0));
            }
        }
        SaveParams params;
        params.quality = 90;
        SaveImage(image, p, params);
        // The photo is scratch: it goes when the benchmark program ends.
        std::atexit([] {
            std::filesystem::remove(std::filesystem::temp_directory_path() /
                                    "tavrik-bench-photo.jpg");
        });
        return p;
    }();
    return path;
}

std::string FitBlock(int filter) {
    return "WIDTH=760\r\nHEIGHT=420\r\nWIDTH_UNIT=0\r\nHEIGHT_UNIT=0\r\nBOUNDING_RECT=1\r\n"
           "USE_FILTER=1\r\nFILTER=" +
           std::to_string(filter) + "\r\n";
}

void CopyFile(const std::string& from, const std::string& to) {
    std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing);
}

// The whole Resize callback on one file: read the header, decode at a reduced DCT scale,
// filter, encode and write back safely. The file is restored between runs (not timed).
// peak_new_MB is the most memory held through operator new during one call (the codecs'
// own small malloc buffers aside), against the 36 MB of the fully decoded picture.
void BM_ResizeFileFitBox(benchmark::State& state) {
    const int filter = static_cast<int>(state.range(0));
    const std::string source = PhotoJpeg();
    const std::string work = source + ".work.jpg";
    const std::string block = FitBlock(filter);
    const double decoded = double(kWidth) * kHeight * 3;
    double peakNew = 0;
    for (auto _ : state) {
        state.PauseTiming();
        CopyFile(source, work);
        const size_t baseNew = gCurrent.load();
        gPeak = baseNew;
        state.ResumeTiming();
        ResizeImageCallback(work, block);
        state.PauseTiming();
        peakNew = std::max(peakNew, double(gPeak.load() - baseNew));
        state.ResumeTiming();
    }
    std::remove(work.c_str());
    state.counters["peak_new_MB"] = peakNew / 1e6;
    state.counters["decoded_MB"] = decoded / 1e6;
    state.counters["peak_vs_decoded"] = peakNew / decoded;
}
BENCHMARK(BM_ResizeFileFitBox)
    ->Arg(5)
    ->Arg(1)
    ->Arg(6)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The same fit without the reduced decoding: the full 4000x3000 decode, then the filter.
void BM_FullDecodeThenFilter(benchmark::State& state) {
    const std::string source = PhotoJpeg();
    for (auto _ : state) {
        Image image = LoadImage(source);
        Resample(image, 560, 420, ResampleFilterId::Lanczos3);
        benchmark::DoNotOptimize(image.Data());
    }
}
BENCHMARK(BM_FullDecodeThenFilter)->Unit(benchmark::kMillisecond)->UseRealTime();

// Only the reduced decode (at least 1120x840, twice the target).
void BM_ReducedDecode(benchmark::State& state) {
    const std::string source = PhotoJpeg();
    LoadOptions options;
    options.minWidth = 1120;
    options.minHeight = 840;
    for (auto _ : state) {
        Image image = LoadImage(source, options);
        benchmark::DoNotOptimize(image.Data());
    }
}
BENCHMARK(BM_ReducedDecode)->Unit(benchmark::kMillisecond)->UseRealTime();

// Only the filter: a 2000x1500 picture to 560x420, per filter.
void BM_ResampleOnly(benchmark::State& state) {
    static const Image source = LoadImage(PhotoJpeg(), LoadOptions{1120, 840, false});
    const auto filter = static_cast<ResampleFilterId>(state.range(0));
    for (auto _ : state) {
        Image out = Resampled(source, 560, 420, filter);
        benchmark::DoNotOptimize(out.Data());
    }
    state.SetLabel(FindResampleFilter(int(filter))->name);
}
BENCHMARK(BM_ResampleOnly)->DenseRange(0, 11)->Unit(benchmark::kMillisecond)->UseRealTime();

// Enlarging: 640x480 to 1600x1200, Lanczos 3 and Bicubic.
void BM_Enlarge(benchmark::State& state) {
    static const Image source = Resampled(LoadImage(PhotoJpeg(), LoadOptions{640, 480, false}), 640,
                                          480, ResampleFilterId::Triangle);
    const auto filter = static_cast<ResampleFilterId>(state.range(0));
    for (auto _ : state) {
        Image out = Resampled(source, 1600, 1200, filter);
        benchmark::DoNotOptimize(out.Data());
    }
    state.SetLabel(FindResampleFilter(int(filter))->name);
}
BENCHMARK(BM_Enlarge)->Arg(5)->Arg(11)->Unit(benchmark::kMillisecond)->UseRealTime();

// The photos of the slide show below: the first four photo*.jpg of $TAVRIK_PHOTO_CORPUS when
// that folder holds some (camera photos), else four copies of the generated photo in `folder`.
std::vector<std::string> ShowPhotos(const std::string& folder) {
    std::vector<std::string> photos;
    if (const char* corpus = std::getenv("TAVRIK_PHOTO_CORPUS")) {
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(corpus, ec)) {
            const std::string name = entry.path().filename().string();
            if (name.rfind("photo", 0) == 0 && entry.path().extension() == ".jpg") {
                photos.push_back(entry.path().string());
            }
        }
        std::sort(photos.begin(), photos.end());
        if (photos.size() > 4) photos.resize(4);
    }
    if (!photos.empty()) return photos;
    for (int i = 0; i < 4; ++i) {
        photos.push_back(folder + "/photo" + std::to_string(i) + ".jpg");
        CopyFile(PhotoJpeg(), photos.back());
    }
    return photos;
}

// A web slide show with an index of four photos (4000x3000 unless a corpus gives others): per
// photo a thumbnail fitted into 100x100, a copy fitted into 760x420 and a page, worked out by
// 1 or 2 workers (the argument) and put in place in order.
void BM_WebsiteSlideShow(benchmark::State& state) {
    const std::string root = std::filesystem::temp_directory_path() / "tavrik-bench-show";
    std::filesystem::create_directories(root + "/pics");
    std::filesystem::create_directories(root + "/program/navpics");
    for (const char* nav : {"index", "first", "previous", "next", "last"}) {
        CopyFile(PhotoJpeg(), root + "/program/navpics/" + nav + ".png");
    }
    const std::vector<std::string> pictures = ShowPhotos(root + "/pics");
    const std::string program = ProgramFolder();
    SetProgramFolder(root + "/program");
    const std::string block = "KIND=WEBSITE\r\nTITLE=Bench\r\nTARGET_DIR=" + root +
                              "/show\r\nCREATE_INDEX=1\r\nFILTER=1\r\n";
    RunOptions options;
    options.jobs = static_cast<int>(state.range(0));
    for (auto _ : state) GenerateSlideShow(block, pictures, nullptr, options);
    SetProgramFolder(program);
    std::filesystem::remove_all(root);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(pictures.size()));
    const bool generated = pictures[0].rfind(root, 0) == 0;
    state.SetLabel(generated ? "generated photos" : "corpus photos");
}
BENCHMARK(BM_WebsiteSlideShow)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
