// Speed of the file list on a folder of 20,000 files: listing it, and ticking every file with
// Check All in the main window; and ticking the 50,000 files under a folder tree from the folder
// tree's menu, up to the repainted list and counter. Runs on the offscreen platform.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <memory>

#include "FolderTree.h"
#include "TestFiles.h"
#include "platform/ProgramFolder.h"
#include "shell/FileListing.h"
#include "shell/TFormMain.h"
#include "shell/TMVCheckFileList.h"

namespace {

// Number of pages in the shared folder, also used as the item count reported by the list
// benchmarks.
constexpr int kFiles = 20000;

// The folder is filled on the first call only and kept until the program exits, so every benchmark
// reuses the same 20,000 pages, page0.htm up to page19999.htm.
tavrik::test::TempDir& Folder() {
    static tavrik::test::TempDir dir;
    static bool made = false;
    if (!made) {
        for (int i = 0; i < kFiles; ++i) {
            tavrik::test::WriteFile(dir / ("page" + std::to_string(i) + ".htm"), "<p>x</p>");
        }
        made = true;
    }
    return dir;
}

// Times the bare listing with the web masks, with no widget involved. DoNotOptimize keeps the
// result from being discarded.
void BM_ListFolder(benchmark::State& state) {
    const std::string folder = Folder().Path();
    for (auto _ : state) {
        auto entries = tavrik::ListFolder(folder, {"*.htm", "*.html"});
        benchmark::DoNotOptimize(entries.data());
    }
    // Reporting iterations times kFiles gives a per-file rate.
    state.SetItemsProcessed(state.iterations() * kFiles);
}
BENCHMARK(BM_ListFolder)->Unit(benchmark::kMillisecond);

void BM_FileListSetDirectory(benchmark::State& state) {
    const QString folder = QString::fromStdString(Folder().Path());
    tavrik::TMVCheckFileList list;
    list.resize(600, 400);
    // The view is shown, so the processEvents call inside the timed loop includes its layout and
    // painting.
    list.show();
    for (auto _ : state) {
        list.SetDirectory(folder);
        QCoreApplication::processEvents();  // the view lays out and paints its rows
    }
    state.SetItemsProcessed(state.iterations() * kFiles);
}
BENCHMARK(BM_FileListSetDirectory)->Unit(benchmark::kMillisecond);

void BM_MainWindowCheckAll(benchmark::State& state) {
    tavrik::test::TempDir home;
    // The settings and the program folder are pointed at temporary folders, and the single "All=*"
    // filter matches every name.
    tavrik::test::ScopedEnv config("XDG_CONFIG_HOME", home.Path());
    tavrik::test::TempDir program;
    tavrik::SetProgramFolder(program.Path());
    tavrik::test::WriteFile(program / "imagefilters.txt", "All=*\r\n");
    tavrik::TFormMain window;
    window.show();
    window.SelectFolder(QString::fromStdString(Folder().Path()));
    for (auto _ : state) {
        window.Ticking().CheckAll();
        QCoreApplication::processEvents();
        // Unticking is left out of the timing, so each iteration starts again with nothing ticked.
        state.PauseTiming();
        window.Ticking().UncheckEverywhere();
        state.ResumeTiming();
    }
    state.counters["ticked"] = kFiles;
}
BENCHMARK(BM_MainWindowCheckAll)->Unit(benchmark::kMillisecond);

// 50,000 pages in 500 folders, made once.
const tavrik::test::TempDir& LargeTree(int* files) {
    static tavrik::test::TempDir tree;
    static const int made = tavrik::bench::MakeFolderTree(tree.Path());
    *files = made;
    return tree;
}

void BM_MainWindowTickFolderTree(benchmark::State& state) {
    int files = 0;
    const tavrik::test::TempDir& tree = LargeTree(&files);
    tavrik::test::TempDir home;
    tavrik::test::ScopedEnv config("XDG_CONFIG_HOME", home.Path());
    tavrik::test::TempDir program;
    tavrik::SetProgramFolder(program.Path());
    tavrik::test::WriteFile(program / "imagefilters.txt", "Pages=*.htm,*.html\r\n");
    tavrik::TFormMain window;
    window.show();
    // The list shows one of the folders, so its ticks are repainted too.
    window.SelectFolder(QString::fromStdString(tree / "part0/chapter0"));
    const QString root = QString::fromStdString(tree.Path());
    for (auto _ : state) {
        // Only ticking the whole tree and the repaint that follows are timed. The untick
        // afterwards resets the state off the clock.
        window.Ticking().TickFolder(root, true);
        QCoreApplication::processEvents();
        state.PauseTiming();
        window.Ticking().TickFolder(root, false);
        state.ResumeTiming();
    }
    state.counters["files"] = files;
}
BENCHMARK(BM_MainWindowTickFolderTree)->Unit(benchmark::kMillisecond);

// The mirror of the benchmark above: ticking is paused and unticking is timed, together with the
// repaint.
void BM_MainWindowUntickFolderTree(benchmark::State& state) {
    int files = 0;
    const tavrik::test::TempDir& tree = LargeTree(&files);
    tavrik::test::TempDir home;
    tavrik::test::ScopedEnv config("XDG_CONFIG_HOME", home.Path());
    tavrik::test::TempDir program;
    tavrik::SetProgramFolder(program.Path());
    tavrik::test::WriteFile(program / "imagefilters.txt", "Pages=*.htm,*.html\r\n");
    tavrik::TFormMain window;
    window.show();
    window.SelectFolder(QString::fromStdString(tree / "part0/chapter0"));
    const QString root = QString::fromStdString(tree.Path());
    for (auto _ : state) {
        state.PauseTiming();
        window.Ticking().TickFolder(root, true);
        state.ResumeTiming();
        window.Ticking().TickFolder(root, false);
        QCoreApplication::processEvents();
    }
    state.counters["files"] = files;
}
BENCHMARK(BM_MainWindowUntickFolderTree)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // With no X11 or Wayland display, the offscreen platform is chosen. This must happen before
    // QApplication is constructed, because that is when the platform is selected.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    // QApplication has already removed the Qt options it recognizes from argc and argv, so the
    // benchmark library parses only what remains.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
