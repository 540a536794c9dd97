// Speed of the image widgets on 12-megapixel photos: loading one into the image view against the
// batch decode of the same file, and the thumbnail view filling with 200 of them. Runs on the
// offscreen platform.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QStringList>
#include <QThreadPool>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "TestFiles.h"
#include "image/TImageView.h"
#include "image/TThumbnailView.h"
#include "imaging/Codecs.h"
#include "imaging/Thumbnail.h"

namespace {

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;
constexpr int kDistinctPhotos = 4;
constexpr int kQueuedPhotos = 200;

// Smooth shapes with fine grain over them, so the file is about as large as a camera's.
tavrik::Image PhotoLike(uint32_t seed) {
    tavrik::Image image(kWidth, kHeight, tavrik::PixelKind::Rgb8);
    for (int y = 0; y < kHeight; ++y) {
        uint8_t* row = image.Row(y);
        for (int x = 0; x < kWidth; ++x) {
            seed = seed * 1103515245u + 12345u;
            const int grain = static_cast<int>((seed >> 16) & 31) - 16;
            const int r = (x * 255 / kWidth) + grain;
            const int g = ((x ^ y) & 255) / 2 + 64 + grain;
            const int b = (y * 255 / kHeight) + grain;
            row[x * 3] = static_cast<uint8_t>(std::clamp(r, 0, 255));
            row[x * 3 + 1] = static_cast<uint8_t>(std::clamp(g, 0, 255));
            row[x * 3 + 2] = static_cast<uint8_t>(std::clamp(b, 0, 255));
        }
    }
    return image;
}

struct Photos {
    tavrik::test::TempDir dir;
    std::string first;
    QStringList queued;
    double meanBytes = 0;  // mean file size of the queued photos
};

// The photos to queue: the JPEGs of the folder TAVRIK_BENCH_PHOTOS names (the images folder of
// the benchmark corpus, photos from a camera) when set, else kDistinctPhotos made here.
std::vector<std::string> DistinctPhotos(const tavrik::test::TempDir& dir) {
    std::vector<std::string> found;
    if (const char* folder = std::getenv("TAVRIK_BENCH_PHOTOS"); folder && *folder) {
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            if (entry.is_regular_file() && entry.path().extension() == ".jpg") {
                found.push_back(entry.path().string());
            }
        }
        std::sort(found.begin(), found.end());
        if (found.empty()) std::fprintf(stderr, "TAVRIK_BENCH_PHOTOS: no .jpg in %s\n", folder);
    }
    if (!found.empty()) return found;
    for (int i = 0; i < kDistinctPhotos; ++i) {
        found.push_back(dir / ("photo" + std::to_string(i) + ".jpg"));
        tavrik::SaveImage(PhotoLike(static_cast<uint32_t>(i + 1)), found.back());
    }
    return found;
}

// kQueuedPhotos links to the distinct photos in turn, each queued under a name of its own.
Photos& TestPhotos() {
    static Photos photos;
    if (photos.queued.isEmpty()) {
        const std::vector<std::string> distinct = DistinctPhotos(photos.dir);
        photos.first = distinct.front();
        std::uintmax_t bytes = 0;
        for (int i = 0; i < kQueuedPhotos; ++i) {
            const std::string& photo = distinct[i % distinct.size()];
            const std::string link = photos.dir / ("queued" + std::to_string(i) + ".jpg");
            std::filesystem::create_symlink(photo, link);
            bytes += std::filesystem::file_size(photo);
            photos.queued.append(QString::fromStdString(link));
        }
        photos.meanBytes = static_cast<double>(bytes) / kQueuedPhotos;
    }
    return photos;
}

void BM_BatchDecode12MP(benchmark::State& state) {
    const std::string path = TestPhotos().first;
    for (auto _ : state) {
        tavrik::Image image = tavrik::LoadImage(path);
        benchmark::DoNotOptimize(image.Data());
    }
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(path));
}
BENCHMARK(BM_BatchDecode12MP)->Unit(benchmark::kMillisecond)->MinTime(3);

// Decode, convert for painting, fit to the view and paint it once.
void BM_LoadIntoView12MP(benchmark::State& state) {
    const std::string path = TestPhotos().first;
    tavrik::TImageView view;
    view.resize(1000, 700);
    view.show();
    QCoreApplication::processEvents();
    for (auto _ : state) {
        view.SetImage(tavrik::LoadImage(path));
        view.viewport()->repaint();
        // The reduced copies for sharper painting are made on a worker after the first paint:
        // let them finish outside the timing so the next load does not share the core with them.
        state.PauseTiming();
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LoadIntoView12MP)->Unit(benchmark::kMillisecond)->MinTime(3);

// One thumbnail on one thread: the work each worker does per queued photo.
void BM_ThumbnailDecode12MP(benchmark::State& state) {
    const std::string path = TestPhotos().first;
    for (auto _ : state) {
        tavrik::Image thumb = tavrik::LoadThumbnail(path, 100, 100);
        benchmark::DoNotOptimize(thumb.Data());
    }
}
BENCHMARK(BM_ThumbnailDecode12MP)->Unit(benchmark::kMillisecond)->MinTime(2);

// From handing the list over until the last thumbnail is shown. "set_files_ms" is how long the
// user interface was busy with the hand-over itself: the dialog is usable after that.
void BM_Thumbnails200(benchmark::State& state) {
    const QStringList paths = TestPhotos().queued;
    tavrik::TThumbnailView view;
    view.resize(800, 600);
    view.show();
    QCoreApplication::processEvents();
    double setFilesMs = 0;
    for (auto _ : state) {
        QEventLoop loop;
        auto connection = QObject::connect(&view, &tavrik::TThumbnailView::AllReady, &loop,
                                           &QEventLoop::quit, Qt::QueuedConnection);
        QElapsedTimer handOver;
        handOver.start();
        view.SetFiles(paths);
        setFilesMs = static_cast<double>(handOver.nsecsElapsed()) / 1e6;
        loop.exec();  // sleeps between results, as the dialog would
        view.viewport()->repaint();
        QObject::disconnect(connection);
        state.PauseTiming();
        view.Clear();
        state.ResumeTiming();
    }
    state.counters["set_files_ms"] = setFilesMs;
    state.counters["photos"] = kQueuedPhotos;
    state.counters["mean_bytes"] = TestPhotos().meanBytes;
}
BENCHMARK(BM_Thumbnails200)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->MeasureProcessCPUTime();  // CPU: the workers and the user interface together

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
