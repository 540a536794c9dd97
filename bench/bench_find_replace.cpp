// Find & Replace over generated web pages: the callback alone, one page per iteration; and the
// same over one page of 1 to 64 MB in every mode, whose time must grow in step with the size.
#include <benchmark/benchmark.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "engine/ParamBlock.h"
#include "html/FindReplace.h"

namespace {

// A page of about `size` bytes of ordinary markup with "harbor" about 100 times, in its
// several spellings.
std::string MakePage(std::size_t size, unsigned seed) {
    std::mt19937 random(seed);
    const char* words[] = {"the",    "boats", "quay",    "evening", "light", "water",
                           "market", "fish",  "walk",    "along",   "old",   "town",
                           "bridge", "view",  "morning", "ferry",   "sail",  "north"};
    const char* harbors[] = {"harbor", "Harbor", "HARBOR", "harbors"};
    const std::size_t wordsPerHarbor = size / 100 / 11;
    std::string page =
        "<!DOCTYPE html>\r\n<html lang=\"en\">\r\n<head>\r\n<meta charset=\"utf-8\">\r\n"
        "<title>Town guide</title>\r\n<link rel=\"stylesheet\" href=\"style.css\">\r\n"
        "</head>\r\n<body class=\"guide\">\r\n<div id=\"content\">\r\n";
    std::size_t sinceHarbor = 0;
    while (page.size() < size) {
        page += "<p class=\"text\">";
        for (int w = 0; w < 12; ++w) {
            if (++sinceHarbor >= wordsPerHarbor) {
                page += harbors[random() % 4];
                sinceHarbor = 0;
            } else {
                page += words[random() % std::size(words)];
            }
            page += ' ';
        }
        page += "<a href=\"page" + std::to_string(random() % 100) + ".html\">more</a></p>\r\n";
        if (random() % 8 == 0)
            page += "<img src=\"pic.jpg\" width=\"120\" height=\"80\" alt=\"\">\r\n";
    }
    page += "</div>\r\n</body>\r\n</html>\r\n";
    return page;
}

std::vector<std::string> Pages() {
    std::vector<std::string> pages;
    for (std::size_t kb = 10; kb <= 60; kb += 10) pages.push_back(MakePage(kb * 1024, kb));
    return pages;
}

void Run(benchmark::State& state, const std::string& block) {
    const std::vector<std::string> pages = Pages();
    std::size_t bytes = 0;
    std::size_t i = 0;
    for (auto _ : state) {
        const std::string& page = pages[i++ % pages.size()];
        std::string out = tavrik::FindReplaceCallback(page, block);
        benchmark::DoNotOptimize(out.data());
        bytes += page.size();
    }
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
    // How many times the word stands in an average page, whatever its letter case.
    std::size_t words = 0;
    for (const std::string& page : pages) {
        std::string lower = page;
        for (char& c : lower) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
        for (std::size_t at = lower.find("harbor"); at != std::string::npos;
             at = lower.find("harbor", at + 1)) {
            ++words;
        }
    }
    state.counters["harbors_per_page"] = static_cast<double>(words) / pages.size();
}

std::string Block(const char* modes, const char* find) {
    std::string block = modes;
    tavrik::AppendParam(block, "FIND", tavrik::PackLines(find));
    tavrik::AppendParam(block, "REPLACE", tavrik::PackLines("port"));
    return block;
}

void BM_PlainIgnoringCase(benchmark::State& state) {
    Run(state, Block("WILDCARDS=0\r\nCASESENSITIVE=0\r\nREGEX=0\r\n", "harbor"));
}
void BM_PlainCaseSensitive(benchmark::State& state) {
    Run(state, Block("WILDCARDS=0\r\nCASESENSITIVE=1\r\nREGEX=0\r\n", "harbor"));
}
void BM_Wildcards(benchmark::State& state) {
    Run(state, Block("WILDCARDS=1\r\nCASESENSITIVE=0\r\nREGEX=0\r\n", "h?rbor"));
}
void BM_WildcardsGreedyStar(benchmark::State& state) {
    Run(state, Block("WILDCARDS=1\r\nCASESENSITIVE=0\r\nREGEX=0\r\n", "<img*>"));
}
void BM_RegularExpression(benchmark::State& state) {
    Run(state, Block("WILDCARDS=0\r\nCASESENSITIVE=0\r\nREGEX=1\r\n", "(?i)harbor"));
}

// One large page of `megabytes` MB where the word to find stands only in lower case, about every
// 100 bytes: each match leaves the upper-case first letter unfound to the end of the text, the
// case that made case-insensitive search quadratic.
const std::string& LargePage(std::size_t megabytes) {
    static std::map<std::size_t, std::string> made;
    std::string& page = made[megabytes];
    if (!page.empty()) return page;
    page.reserve(megabytes << 20);
    const std::string line =
        "<p>the boats in the harbor at evening light</p>\r\n"
        "<p>market and fish along the old harbor</p>\r\n";
    while (page.size() < (megabytes << 20)) page += line;
    return page;
}

void RunLarge(benchmark::State& state, const std::string& block) {
    const std::string& page = LargePage(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        std::string out = tavrik::FindReplaceCallback(page, block);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * page.size()));
    state.SetComplexityN(static_cast<int64_t>(page.size()));
}

void BM_LargePlainIgnoringCase(benchmark::State& state) {
    RunLarge(state, Block("WILDCARDS=0\r\nCASESENSITIVE=0\r\nREGEX=0\r\n", "harbor"));
}
void BM_LargePlainCaseSensitive(benchmark::State& state) {
    RunLarge(state, Block("WILDCARDS=0\r\nCASESENSITIVE=1\r\nREGEX=0\r\n", "harbor"));
}
// Many partial matches: "harbor a" matches the text up to its last two letters everywhere.
void BM_LargePlainPartialMatches(benchmark::State& state) {
    RunLarge(state, Block("WILDCARDS=0\r\nCASESENSITIVE=0\r\nREGEX=0\r\n", "harbor aX"));
}
void BM_LargeWildcards(benchmark::State& state) {
    RunLarge(state, Block("WILDCARDS=1\r\nCASESENSITIVE=0\r\nREGEX=0\r\n", "h?rbor"));
}
void BM_LargeRegularExpression(benchmark::State& state) {
    RunLarge(state, Block("WILDCARDS=0\r\nCASESENSITIVE=0\r\nREGEX=1\r\n", "(?i)harbor"));
}

}  // namespace

// 1, 4, 16 and 64 MB; the time per byte stays the same in every mode. At 64 MB the output
// string is more than glibc keeps for reuse (32 MB), so every iteration also pays for 16,384
// fresh pages from the kernel, which on a shared virtual machine can cost more than the search:
// read the search's own cost from the rows up to 16 MB.
#define TAVRIK_LARGE(name) \
    BENCHMARK(name)->RangeMultiplier(4)->Range(1, 64)->Unit(benchmark::kMillisecond)->Complexity()
TAVRIK_LARGE(BM_LargePlainIgnoringCase);
TAVRIK_LARGE(BM_LargePlainCaseSensitive);
TAVRIK_LARGE(BM_LargePlainPartialMatches);
TAVRIK_LARGE(BM_LargeWildcards);
TAVRIK_LARGE(BM_LargeRegularExpression);

BENCHMARK(BM_PlainIgnoringCase);
BENCHMARK(BM_PlainCaseSensitive);
BENCHMARK(BM_Wildcards);
BENCHMARK(BM_WildcardsGreedyStar);
BENCHMARK(BM_RegularExpression);
