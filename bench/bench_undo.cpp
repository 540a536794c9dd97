// What an undo archive adds to a run, for each snapshot kind: the same operation over the same
// files with and without an archive (taken, then the state after the run recorded, as
// tavrik-batch --undo-archive does).
//   edit-id3-tags over 1,000 MP3-like files of 200-400 KB     (tail snapshot)
//   remove-tag b over 2,000 pages of 10-60 KB                 (linked snapshot)
//   lowercase-filenames over 2,000 files                     (names snapshot)
// The ratio of each pair is the cost of undo.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "Operations.h"
#include "engine/OperationTable.h"
#include "engine/Queue.h"
#include "undo/UndoArchive.h"

namespace tavrik {
namespace {

namespace fs = std::filesystem;

bench::Scratch& Folder() {
    static bench::Scratch scratch;
    return scratch;
}

void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A thousand MP3-like files of 200 to 400 KB: an MPEG frame header, then incompressible bytes;
// half with a tag already.
const std::vector<std::string>& Mp3Files() {
    static const std::vector<std::string> files = [] {
        std::mt19937_64 rng(42);
        std::vector<std::string> paths;
        fs::create_directories(Folder().path + "/mp3");
        std::string bytes;
        for (int i = 0; i < 1000; ++i) {
            const size_t size = 200 * 1024 + rng() % (200 * 1024);
            bytes.resize(size);
            for (size_t k = 0; k + 8 <= size; k += 8) {
                const uint64_t v = rng();
                std::memcpy(&bytes[k], &v, 8);
            }
            bytes.replace(0, 2, "\xff\xfb");
            if (i % 2 == 0) bytes.replace(size - 128, 3, "TAG");
            paths.push_back(Folder().path + "/mp3/song" + std::to_string(i) + ".mp3");
            WriteBytes(paths.back(), bytes);
        }
        return paths;
    }();
    return files;
}

// The archive of tavrik-batch --undo-archive.
class ArchiveTaker : public ISnapshotTaker {
public:
    explicit ArchiveTaker(std::string path) : path_(std::move(path)) {}
    void Snapshot(const std::string& description) override {
        TakeSnapshot(SnapshotRequest{description});
    }
    void TakeSnapshot(const SnapshotRequest& request) override {
        SnapshotRequest asked = request;
        if (wholeOnly_) asked.kind = SnapshotKind::Whole;
        SetReplaceHook(WriteSnapshotArchive(path_, files_, asked));
    }
    // Every snapshot a whole one, as before snapshots had kinds (for comparison).
    void SetWholeOnly(bool whole) { wholeOnly_ = whole; }
    void Renamed(const std::string& from, const std::string& to) override {
        AppendRenameRecord(path_, from, to);
    }
    void SetFiles(const std::vector<std::string>& files) { files_ = files; }
    const std::string& Path() const { return path_; }

private:
    std::string path_;
    std::vector<std::string> files_;
    bool wholeOnly_ = false;
};

// One run of `command` over `queue`, with an undo archive when `taker` is given.
void Run(const char* command, const std::string& lines, TQueue& queue, ArchiveTaker* taker) {
    const Operation& op = *Operations().Find(command);
    queue.SetSnapshotTaker(taker);
    if (taker) taker->SetFiles(queue.Files());
    RunOperation(op, queue, BuildBlock(op, lines));
    if (!taker) return;
    SetReplaceHook({});
    RecordAfterRunState(taker->Path(), queue.Files());
    // The links of the archive this one replaced are deleted in the background; that work is
    // part of the cost (a run without an archive frees the old content as it renames).
    WaitForDiscardedLinks();
}

// archive: 0 none, 1 the operation's own kind, 2 a whole copy of every file.
void BM_EditID3Tags_1000Mp3(benchmark::State& state) {
    const bool withArchive = state.range(0) != 0;
    TQueue queue;
    for (const auto& f : Mp3Files()) queue.Add(f);
    ArchiveTaker taker(Folder().path + "/id3.dat");
    taker.SetWholeOnly(state.range(0) == 2);
    int n = 0;
    for (auto _ : state) {
        Run("edit-id3-tags", "ARTIST_VALUE=Band " + std::to_string(++n) + "\r\n", queue,
            withArchive ? &taker : nullptr);
    }
    if (withArchive)
        state.counters["archive_bytes"] = static_cast<double>(fs::file_size(taker.Path()));
}
BENCHMARK(BM_EditID3Tags_1000Mp3)
    ->ArgName("archive")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(10);

// Two thousand pages of 10 to 60 KB with bold text in every paragraph, written afresh before
// every run (outside the timing, and synced: pages are on disk long before a run replaces
// them, and the old content an archive links to is then clean) so every run changes every page.
void WritePages(const std::vector<std::string>& paths) {
    std::mt19937 rng(7);
    std::string page;
    for (const std::string& path : paths) {
        const size_t size = 10 * 1024 + rng() % (50 * 1024);
        page = "<html><head><title>Page</title></head><body>\r\n";
        for (int n = 0; page.size() < size; ++n) {
            page += "<p>Paragraph " + std::to_string(n) +
                    " with <b>bold words</b> and plain words that go on for a while.</p>\r\n";
        }
        page += "</body></html>\r\n";
        WriteBytes(path, page);
    }
    ::sync();
}

void BM_RemoveTag_2000Pages(benchmark::State& state) {
    const bool withArchive = state.range(0) != 0;
    const std::string folder = Folder().path + "/pages" + std::to_string(state.range(0));
    fs::create_directories(folder);
    std::vector<std::string> paths;
    for (int i = 0; i < 2000; ++i) paths.push_back(folder + "/page" + std::to_string(i) + ".html");
    TQueue queue;
    for (const auto& p : paths) queue.Add(p);
    ArchiveTaker taker(folder + ".dat");
    taker.SetWholeOnly(state.range(0) == 2);
    for (auto _ : state) {
        state.PauseTiming();
        WritePages(paths);
        state.ResumeTiming();
        Run("remove-tag", "TAG=b\r\n", queue, withArchive ? &taker : nullptr);
    }
    RemoveUndoArchive(taker.Path());
}
BENCHMARK(BM_RemoveTag_2000Pages)
    ->ArgName("archive")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);

// Two thousand small files, renamed upper case and back in turn.
void BM_RenameCase_2000Files(benchmark::State& state) {
    const bool withArchive = state.range(0) != 0;
    const std::string folder = Folder().path + "/names" + std::to_string(state.range(0));
    fs::create_directories(folder);
    TQueue queue;
    for (int i = 0; i < 2000; ++i) {
        const std::string path = folder + "/file" + std::to_string(i) + ".txt";
        WriteBytes(path, "x");
        queue.Add(path);
    }
    ArchiveTaker taker(Folder().path + "/names" + std::to_string(state.range(0)) + ".dat");
    bool upper = true;
    for (auto _ : state) {
        Run(upper ? "uppercase-filenames" : "lowercase-filenames", "", queue,
            withArchive ? &taker : nullptr);
        upper = !upper;
    }
}
BENCHMARK(BM_RenameCase_2000Files)
    ->ArgName("archive")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(10);

}  // namespace
}  // namespace tavrik
