// The line-end work the text pass does on every page before and after its operation: the scan
// for NUL bytes and CR LF lines, the conversion of LF (or mixed) pages to CR LF lines, and the
// check of the operation's result. Pages of 35 KB with lines of 20 to 200 bytes, as on a site.
#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "base/TextLines.h"

namespace tavrik {
namespace {

// A page of about `bytes` bytes whose lines end with `lineEnd`.
std::string MakePage(std::size_t bytes, const char* lineEnd) {
    std::mt19937 rng(11);
    const char* words[] = {"<p>",     "river",  "harbor", "<a href=\"x.html\">",
                           "bridge",  "</a>",   "the",    "north",
                           "evening", "<b>",    "</b>",   "quay",
                           "of",      "market", "station"};
    std::string page;
    while (page.size() < bytes) {
        const int wordsInLine = 3 + static_cast<int>(rng() % 25);
        for (int i = 0; i < wordsInLine; ++i) {
            page += words[rng() % std::size(words)];
            page += ' ';
        }
        page += lineEnd;
    }
    return page;
}

const std::string& LfPage() {
    static const std::string page = MakePage(35'000, "\n");
    return page;
}

const std::string& CrLfPage() {
    static const std::string page = MakePage(35'000, "\r\n");
    return page;
}

template <typename Work>
void OverPage(benchmark::State& state, const std::string& page, Work work) {
    for (auto _ : state) benchmark::DoNotOptimize(work(page));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * page.size()));
}

void BM_ScanTextFormCrLf(benchmark::State& state) {
    OverPage(state, CrLfPage(), [](const std::string& p) { return ScanTextForm(p).crLfLines; });
}
void BM_ScanTextFormLf(benchmark::State& state) {
    OverPage(state, LfPage(), [](const std::string& p) { return ScanTextForm(p).crLfLines; });
}
void BM_IsCrLfLines(benchmark::State& state) {
    OverPage(state, CrLfPage(), [](const std::string& p) { return IsCrLfLines(p); });
}
void BM_ConvertLfToCrLf(benchmark::State& state) {
    OverPage(state, LfPage(), [](const std::string& p) { return ConvertToCrLfLines(p).size(); });
}

BENCHMARK(BM_ScanTextFormCrLf);
BENCHMARK(BM_ScanTextFormLf);
BENCHMARK(BM_IsCrLfLines);
BENCHMARK(BM_ConvertLfToCrLf);

}  // namespace
}  // namespace tavrik
