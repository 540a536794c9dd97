// Speed of the image editor page: opening a 12-megapixel JPEG (against the batch decode of the
// same file), one effect preview per page of the effects dialog (a reduced copy of about a
// megapixel), and the previews shown per second while a slider is dragged. Runs on the
// offscreen platform.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QThreadPool>
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>

#include "TestFiles.h"
#include "image/PreviewWorker.h"
#include "image/TFormImageEffects.h"
#include "image/TImageEditorPage.h"
#include "imaging/Codecs.h"

namespace {

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;

// Smooth shapes with fine grain over them, so the file is about as large as a camera's.
tavrik::Image PhotoLike() {
    tavrik::Image image(kWidth, kHeight, tavrik::PixelKind::Rgb8);
    uint32_t seed = 1;
    for (int y = 0; y < kHeight; ++y) {
        uint8_t* row = image.Row(y);
        for (int x = 0; x < kWidth; ++x) {
            seed = seed * 1103515245u + 12345u;
            const int grain = static_cast<int>((seed >> 16) & 31) - 16;
            row[x * 3] = static_cast<uint8_t>(std::clamp(x * 255 / kWidth + grain, 0, 255));
            row[x * 3 + 1] =
                static_cast<uint8_t>(std::clamp(((x ^ y) & 255) / 2 + 64 + grain, 0, 255));
            row[x * 3 + 2] = static_cast<uint8_t>(std::clamp(y * 255 / kHeight + grain, 0, 255));
        }
    }
    return image;
}

struct Photo {
    tavrik::test::TempDir dir;
    std::string path;
    tavrik::Image image;
};

Photo& TestPhoto() {
    static Photo photo;
    if (photo.path.empty()) {
        photo.image = PhotoLike();
        photo.path = photo.dir / "photo.jpg";
        tavrik::SaveImage(photo.image, photo.path);
    }
    return photo;
}

void BM_BatchDecode12MP(benchmark::State& state) {
    const std::string path = TestPhoto().path;
    for (auto _ : state) {
        tavrik::Image image = tavrik::LoadImage(path);
        benchmark::DoNotOptimize(image.Data());
    }
}
BENCHMARK(BM_BatchDecode12MP)->Unit(benchmark::kMillisecond)->MinTime(2);

// Read, decode, details, fit to the view and paint once: what selecting the file costs.
void BM_OpenInEditorPage12MP(benchmark::State& state) {
    const QString path = QString::fromStdString(TestPhoto().path);
    tavrik::TImageEditorPage page;
    page.resize(1000, 700);
    page.show();
    QCoreApplication::processEvents();
    for (auto _ : state) {
        page.OpenFile(path);
        page.repaint();
        state.PauseTiming();
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenInEditorPage12MP)->Unit(benchmark::kMillisecond)->MinTime(2);

// One result preview of each page (its default settings) from a 12-megapixel picture.
void BM_EffectPreview(benchmark::State& state) {
    const auto set = static_cast<tavrik::EffectPageSet>(state.range(0));
    const int pageIndex = static_cast<int>(state.range(1));
    const tavrik::SelectionMask none;
    tavrik::TFormImageEffects dialog(set, TestPhoto().image, none);
    dialog.LockPreview()->setChecked(false);
    QThreadPool::globalInstance()->waitForDone();
    dialog.Tabs()->setCurrentIndex(pageIndex);
    state.SetLabel(dialog.Tabs()->tabText(pageIndex).toStdString());
    for (auto _ : state) {
        QImage shown = dialog.ComputePreview();
        benchmark::DoNotOptimize(shown.constBits());
    }
    state.counters["previews_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_EffectPreview)
    ->ArgsProduct({{0}, {0}})
    ->ArgsProduct({{1}, {0, 1, 2, 3, 4, 5}})
    ->ArgsProduct({{2}, {0, 1, 2, 3, 4}})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.5)
    ->UseRealTime();

// A slider moved one step every 10 ms for two seconds with "Lock preview" pressed: how many
// result previews reach the screen per second, and how long the window's thread was busy.
void BM_SliderDragPreviews(benchmark::State& state) {
    const tavrik::SelectionMask none;
    tavrik::TFormImageEffects dialog(tavrik::EffectPageSet::BrightnessContrast, TestPhoto().image,
                                     none);
    dialog.show();
    QSlider* slider = dialog.Tabs()->currentWidget()->findChild<QSlider*>();
    int shown = 0;
    QObject::connect(dialog.Worker(), &tavrik::PreviewWorker::ready, [&shown] { ++shown; });
    double seconds = 0, longestStepMs = 0;
    for (auto _ : state) {
        shown = 0;
        QElapsedTimer clock;
        clock.start();
        int step = 0;
        while (clock.elapsed() < 2000) {
            QElapsedTimer busy;
            busy.start();
            slider->setValue(-100 + (step++ % 200));
            QCoreApplication::processEvents();
            longestStepMs = std::max(longestStepMs, busy.nsecsElapsed() / 1e6);
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            while (clock.elapsed() < step * 10) QCoreApplication::processEvents();
        }
        seconds = clock.elapsed() / 1000.0;
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
    }
    state.counters["previews_per_s"] = shown / seconds;
    state.counters["longest_ui_step_ms"] = longestStepMs;
}
BENCHMARK(BM_SliderDragPreviews)->Unit(benchmark::kMillisecond)->Iterations(1);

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
