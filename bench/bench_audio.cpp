// Speed of the audio operations beside the command-line tools users would otherwise run:
//   edit-ogg-comments over 40 Ogg Vorbis files of 20-40 s      vs `vorbiscomment -w` per file
//   edit-id3-tags over 1,000 MP3-like files of 200-400 KB      vs one `id3v2 -1 -a` call
// plus what an undo snapshot of those files costs, and the peak memory of rewriting a 200 MB
// Ogg file (the rewrite streams, so it must not grow with the file).

#include <benchmark/benchmark.h>
#include <ogg/ogg.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "../tests/core/audio/OggFixtures.h"
#include "audio/ID3Operations.h"
#include "audio/OggComments.h"
#include "engine/Queue.h"
#include "undo/UndoArchive.h"

// Fixture options are written as designated initialisers naming only what a case changes.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace tavrik {
namespace {

namespace fs = std::filesystem;

// A scratch folder for the benchmark files, removed at exit.
const std::string& Scratch() {
    // Never destroyed, so the clean-up at exit can still read it.
    static const std::string* folder = [] {
        // mkdtemp replaces the trailing XXXXXX of the pattern in place, so the string holds the
        // created path afterwards; aborting here stops any benchmark from writing into a folder
        // that was never made.
        std::string pattern = (fs::temp_directory_path() / "tavrik-bench-audio-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        return new std::string(pattern);
    }();
    // The static flag registers the exit handler only once, on the first call, after the folder
    // string exists; the error_code overload keeps a failed removal at exit from throwing.
    static const bool cleanUp = [] {
        std::atexit([] {
            std::error_code ignored;
            fs::remove_all(*folder, ignored);
        });
        return true;
    }();
    (void)cleanUp;
    return *folder;
}

// The temporary stream creates or truncates the file and is flushed and closed at the end of the
// statement.
void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Wraps a path in single quotes for the shell, turning each embedded quote into '\'' so it closes,
// escapes and reopens the quoting: it's becomes 'it'\''s'.
std::string Quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// Forty Ogg Vorbis files of 20 to 40 seconds at about 128 kbit/s, like music (four encodings,
// each copied ten times).
const std::vector<std::string>& OggFiles() {
    // Built once, on the first call. File i gets encoding i % 4, so track0, track4 and so on hold
    // the same 20-second encoding.
    static const std::vector<std::string> files = [] {
        std::vector<std::string> encoded;
        for (double seconds : {20.0, 27.0, 33.0, 40.0}) {
            encoded.push_back(test::EncodeTone({.seconds = seconds,
                                                .quality = 0.4f,
                                                .noise = 0.05f,
                                                .comments = {"ARTIST=Someone", "TITLE=Tone"}}));
        }
        std::vector<std::string> paths;
        fs::create_directories(Scratch() + "/ogg");
        for (int i = 0; i < 40; ++i) {
            paths.push_back(Scratch() + "/ogg/track" + std::to_string(i) + ".ogg");
            WriteBytes(paths.back(), encoded[i % encoded.size()]);
        }
        return paths;
    }();
    return files;
}

// A thousand MP3-like files of 200 to 400 KB: incompressible bytes, half with a tag already.
const std::vector<std::string>& Mp3Files() {
    // The fixed seed gives the same sizes and bytes on every run. The buffer is reused across
    // files, and the fill stops once fewer than 8 bytes remain, so up to 7 bytes at the end keep
    // earlier contents.
    static const std::vector<std::string> files = [] {
        std::mt19937_64 rng(42);
        std::vector<std::string> paths;
        fs::create_directories(Scratch() + "/mp3");
        std::string bytes;
        for (int i = 0; i < 1000; ++i) {
            const size_t size = 200 * 1024 + rng() % (200 * 1024);
            bytes.resize(size);
            for (size_t k = 0; k + 8 <= size; k += 8) {
                const uint64_t v = rng();
                std::memcpy(&bytes[k], &v, 8);
            }
            // Even-numbered files get "TAG" at the start of their last 128 bytes, where an ID3v1
            // tag sits.
            if (i % 2 == 0) bytes.replace(size - 128, 3, "TAG");
            paths.push_back(Scratch() + "/mp3/song" + std::to_string(i) + ".mp3");
            WriteBytes(paths.back(), bytes);
        }
        return paths;
    }();
    return files;
}

// A parameter block of CR LF separated NAME=value lines. It is shared by the 40-file run and the
// 200 MB rewrite, so both measure the same edit.
std::string EditOggBlock() {
    return "_PROGRESS=Changing Ogg Vorbis comments...\r\nTITLE=1\r\nTITLE_VALUE=New title\r\n"
           "ARTIST=0\r\nALBUM=1\r\nALBUM_VALUE=Album\r\nTRACK=0\r\nDATE=1\r\nDATE_VALUE=2024\r\n"
           "GENRE=0\r\nCOMMENT=0\r\nCUSTOM_COUNT=1\r\nCUSTOM_NAME0=MOOD\r\n"
           "CUSTOM_VALUE0=calm\r\n";
}

void BM_EditOggComments_40Files(benchmark::State& state) {
    const auto& files = OggFiles();
    const std::string block = EditOggBlock();
    for (auto _ : state) {
        // Files are edited in place and never restored, so after the first iteration each file
        // already carries the new comments.
        for (const auto& f : files) EditOggCommentsCallback(f, block);
    }
    // kIsIterationInvariantRate multiplies the count by the iterations and divides by elapsed
    // time: 40 files in 0.5 s per iteration gives 80 files_per_s.
    state.counters["files_per_s"] = benchmark::Counter(
        static_cast<double>(files.size()), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_EditOggComments_40Files)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_VorbiscommentWrite_40Files(benchmark::State& state) {
    const auto& files = OggFiles();
    for (auto _ : state) {
        for (const auto& f : files) {
            const std::string command =
                "vorbiscomment -w -t 'TITLE=New title' -t ALBUM=Album "
                "-t DATE=2024 -t MOOD=calm " +
                Quote(f);
            // A nonzero status, including a missing tool, reports the benchmark as an error rather
            // than a time.
            if (std::system(command.c_str()) != 0) state.SkipWithError("vorbiscomment failed");
        }
    }
    state.counters["files_per_s"] = benchmark::Counter(
        static_cast<double>(files.size()), benchmark::Counter::kIsIterationInvariantRate);
}
// Only two iterations, because each file costs a shell and a tool process.
BENCHMARK(BM_VorbiscommentWrite_40Files)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(2);

void BM_EditID3Tags_1000Files(benchmark::State& state) {
    TQueue queue;
    for (const auto& f : Mp3Files()) queue.Add(f);
    const std::string block =
        "_PROGRESS=Changing ID3 tags...\r\n_DONE=Done changing ID3 tags.\r\nARTIST=1\r\n"
        "ARTIST_VALUE=The Band\r\nALBUM=0\r\nALBUM_VALUE=\r\nYEAR=1\r\nYEAR_VALUE=2024\r\n"
        "GENRE=1\r\nGENRE_VALUE=83\r\nCOMMENT=0\r\nCOMMENT_VALUE=\r\n";
    // Nothing is reset between iterations, so later passes retag files that already carry these
    // tags.
    for (auto _ : state) queue.FilePass(EditID3TagsCallback, block);
    state.counters["files_per_s"] =
        benchmark::Counter(1000.0, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_EditID3Tags_1000Files)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_Id3v2Tool_1000Files(benchmark::State& state) {
    // One command line lists all 1,000 quoted paths, so process start-up is paid once per
    // iteration; the tool's output is discarded.
    std::string command = "id3v2 -1 -a 'The Band' -y 2024 -g 83";
    for (const auto& f : Mp3Files()) command += " " + Quote(f);
    command += " > /dev/null";
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0) state.SkipWithError("id3v2 failed");
    }
    state.counters["files_per_s"] =
        benchmark::Counter(1000.0, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_Id3v2Tool_1000Files)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The input size is summed before timing. Each iteration overwrites the same archive, so
// archive_MB is the size of the last one, and the archive is removed afterwards.
void Snapshot(benchmark::State& state, const std::vector<std::string>& files) {
    const std::string archive = Scratch() + "/snapshot.dat";
    double input = 0;
    for (const auto& f : files) input += static_cast<double>(fs::file_size(f));
    for (auto _ : state) WriteWholeArchive(archive, files, kUndoCompressionLevel);
    state.counters["files_MB"] = input / 1e6;
    state.counters["archive_MB"] = static_cast<double>(fs::file_size(archive)) / 1e6;
    state.counters["MB_per_s"] =
        benchmark::Counter(input / 1e6, benchmark::Counter::kIsIterationInvariantRate);
    fs::remove(archive);
}

void BM_UndoSnapshot_40OggFiles(benchmark::State& state) {
    Snapshot(state, OggFiles());
}
BENCHMARK(BM_UndoSnapshot_40OggFiles)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_UndoSnapshot_1000Mp3Files(benchmark::State& state) {
    Snapshot(state, Mp3Files());
}
BENCHMARK(BM_UndoSnapshot_1000Mp3Files)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

// Writes an Ogg Vorbis file of about `bytes` bytes page by page: the headers of a real encoding
// followed by its audio pages over and over, renumbered and with rising granule positions.
void WriteLongOgg(const std::string& path, size_t bytes) {
    // The source is encoded once; its pages are then repeated rather than encoding 200 MB of
    // audio.
    const std::string source = test::EncodeTone({.seconds = 30, .quality = 0.3f});
    const auto pages = test::ListPages(source);
    std::ofstream out(path, std::ios::binary);
    size_t written = 0;
    long sequence = 0;
    int64_t granuleBase = 0;
    // Each page is copied and patched before writing: the flags byte at offset 5, the 8-byte
    // little-endian granule position at 6 and the 4-byte page sequence number at 18.
    auto put = [&](const test::PageInfo& p, bool eos) {
        std::string header = p.header;
        ogg_page page;
        // Clears the end-of-stream bit 0x04 and sets it again only when asked, so only the final
        // page is marked.
        header[5] = static_cast<char>((header[5] & ~0x04) | (eos ? 0x04 : 0));
        // A granule of -1 marks a page on which no packet ends and stays -1; any other value is
        // shifted by the offset of the current pass.
        const int64_t granule = p.granule < 0 ? -1 : p.granule + granuleBase;
        for (int i = 0; i < 8; ++i) header[6 + i] = static_cast<char>((granule >> (8 * i)) & 0xff);
        for (int i = 0; i < 4; ++i)
            header[18 + i] = static_cast<char>((sequence >> (8 * i)) & 0xff);
        ++sequence;
        std::string body = p.body;
        page.header = reinterpret_cast<unsigned char*>(header.data());
        page.header_len = static_cast<long>(header.size());
        page.body = reinterpret_cast<unsigned char*>(body.data());
        page.body_len = static_cast<long>(body.size());
        // Patching the header invalidates the page CRC, so libogg recomputes it over the edited
        // header and body before the page is written.
        ogg_page_checksum_set(&page);
        out.write(header.data(), static_cast<std::streamsize>(header.size()));
        out.write(body.data(), static_cast<std::streamsize>(body.size()));
        written += header.size() + body.size();
    };
    size_t firstAudio = 0;
    while (pages[firstAudio].granule == 0) put(pages[firstAudio++], false);
    size_t passBytes = 0;
    for (size_t i = firstAudio; i < pages.size(); ++i) {
        passBytes += pages[i].header.size() + pages[i].body.size();
    }
    // Ceiling division gives the whole passes needed to reach the target. With 4,000 header bytes,
    // a 200,000,000-byte target and 500,000 bytes per pass: (199,996,000 + 499,999) / 500,000 =
    // 400 passes.
    const size_t passes = (bytes - written + passBytes - 1) / passBytes;
    for (size_t pass = 0; pass < passes; ++pass) {
        for (size_t i = firstAudio; i < pages.size(); ++i) {
            // Only the last page of the last pass gets the end-of-stream flag.
            put(pages[i], pass + 1 == passes && i + 1 == pages.size());
        }
        // Adding the source's last granule keeps positions rising from one pass to the next
        // instead of restarting.
        granuleBase += pages.back().granule;
    }
    out.close();
}

// Peak resident memory since the last reset, in MB (VmHWM of /proc/self/status).
double PeakRssMB() {
    // VmHWM is given in kB, so dividing by 1024 gives MiB. stod skips the leading spaces after
    // "VmHWM:" and stops at the " kB" suffix.
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    }
    // ru_maxrss is the peak for the whole process, which the clear_refs reset does not touch, so
    // this fallback may report an earlier, larger peak.
    struct rusage usage;
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

double CurrentRssMB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        // Returns 0 when no VmRSS line is found.
        if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    }
    return 0;
}

void ResetPeakRss() {
    // On Linux, writing 5 to clear_refs resets the peak resident size to the current one, so the
    // next VmHWM reflects only what follows.
    std::ofstream("/proc/self/clear_refs") << "5";
}

void BM_Rewrite200MBOgg_PeakMemory(benchmark::State& state) {
    const std::string path = Scratch() + "/long.ogg";
    // The 200 MB file is generated outside the timed loop.
    WriteLongOgg(path, 200u * 1000 * 1000);
    const double fileMB = static_cast<double>(fs::file_size(path)) / 1e6;
    double growth = 0;
    double before = 0;
    for (auto _ : state) {
        // Read before the reset, so growth is the peak during the rewrite minus the resident size
        // it started from.
        before = CurrentRssMB();
        ResetPeakRss();
        EditOggCommentsCallback(path, EditOggBlock());
        growth = PeakRssMB() - before;
    }
    state.counters["file_MB"] = fileMB;
    state.counters["rss_before_MB"] = before;
    state.counters["peak_growth_MB"] = growth;
    state.counters["peak_MB"] = before + growth;
    // Removes the large file at once rather than leaving it to the exit clean-up.
    fs::remove(path);
}
// A single iteration, because one rewrite of 200 MB is enough to show its peak memory.
BENCHMARK(BM_Rewrite200MBOgg_PeakMemory)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

}  // namespace
}  // namespace tavrik
