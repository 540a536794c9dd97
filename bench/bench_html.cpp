// Speed of the html operations on generated pages like those of a real site: 10-60 KB of
// markup with comments, scripts, event attributes, images and mixed-case tags.
#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "html/ConditionalReplace.h"
#include "html/ConversionOperations.h"
#include "html/HtmlParser.h"
#include "html/StringRoutines.h"
#include "html/TagOperations.h"

namespace tavrik {
namespace {

// One page of roughly `bytes` bytes; the same seed always gives the same page.
std::string MakePage(std::size_t bytes, unsigned seed = 7) {
    // The generator is seeded from `seed` and the `text` lambda draws from it too, so every word
    // choice depends on the seed and on the order of calls, and the same seed always gives the
    // same page.
    std::mt19937 rng(seed);
    const char* words[] = {"lorem",      "ipsum", "dolor", "sit", "amet",    "consectetur",
                           "adipiscing", "elit",  "sed",   "do",  "eiusmod", "tempor"};
    // Returns `n` words, each followed by a space, picked by `rng() % 12`; the 12 must match the
    // number of entries in `words`.
    auto text = [&](int n) {
        std::string s;
        for (int i = 0; i < n; ++i) {
            s += words[rng() % 12];
            s += ' ';
        }
        return s;
    };
    // The head holds mixed-case tags, a script whose body is wrapped in comment markers and a `1 >
    // 0` inside it, and a body tag with an event attribute, so each operation meets these cases on
    // every page.
    std::string page =
        "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">\r\n<HTML>\r\n<Head>\r\n"
        "<title>Page</title>\r\n<meta name=\"keywords\" content=\"a, b\">\r\n"
        "<script language=\"JavaScript\">\r\n<!--\r\nfunction init() { return 1 > 0; }\r\n//-->\r\n"
        "</script>\r\n</HEAD>\r\n<BODY bgcolor=\"#FFFFFF\" onLoad=\"init()\">\r\n";
    int n = 0;
    // Appends the eight fragments in turn until the page reaches `bytes`, so the page can
    // overshoot by one fragment plus the closing tags. `n` is incremented before the fragment is
    // built: the first comment fragment is built when `n++` yields 1, leaving `n` at 2, so it
    // reads "section 2".
    while (page.size() < bytes) {
        switch (n++ % 8) {
            case 0:
                page += "<P class=\"body\">" + text(12) + "<B>" + text(3) + "</B></P>\r\n";
                break;
            case 1:
                page += "<!-- section " + std::to_string(n) + " -->\r\n";
                break;
            case 2:
                page += "<a href=\"page" + std::to_string(n) +
                        ".htm\" onMouseOver=\"hi(this)\" onmouseout=\"lo(this)\">" + text(2) +
                        "</a>\r\n";
                break;
            case 3:
                page +=
                    "<IMG SRC=\"images/pic" + std::to_string(n) + ".gif\" ALT=\"\" border=0>\r\n";
                break;
            case 4:
                page += "<table width=\"100%\"><tr><td valign=top>" + text(6) + "</td><TD>" +
                        text(4) + "</TD></tr></table>\r\n";
                break;
            case 5:
                page += "<script type=\"text/javascript\">var x = " + std::to_string(n) +
                        "; if (x < 3) { x++; }</script>\r\n";
                break;
            case 6:
                page += "<font face=\"Arial\" size=2>" + text(8) + "</font><br>\r\n";
                break;
            default:
                // A tag split over a line break, with runs of spaces between attributes, to
                // exercise tag parsing across whitespace.
                page += "<div\r\n  id=\"d" + std::to_string(n) + "\"   style=\"margin:0\">" +
                        text(10) + "</div>\r\n";
                break;
        }
    }
    page += "</BODY>\r\n</HTML>\r\n";
    return page;
}

using Callback = std::string (*)(const std::string&, const std::string&);

// A corpus of pages between 10 and 60 KB, about 1 MB in all.
const std::vector<std::string>& Corpus() {
    // Built once on the first call and shared by every corpus benchmark, so generation is not
    // timed except in the first iteration that reaches it.
    static const std::vector<std::string> corpus = [] {
        std::vector<std::string> pages;
        std::size_t total = 0;
        // The size is 10,000 + (i * 7919) % 50,000 bytes: i = 0 gives 10,000, i = 1 gives 17,919
        // and i = 2 gives 25,838. Each page gets seed i, so no two are alike, and pages are added
        // until the total reaches 1 MiB.
        for (unsigned i = 0; total < (1u << 20); ++i) {
            pages.push_back(MakePage(10'000 + (i * 7919) % 50'000, i));
            total += pages.back().size();
        }
        return pages;
    }();
    return corpus;
}

// Each iteration runs the callback over the whole corpus, so `bytes` counts every page once per
// iteration and the reported throughput is per byte of input.
void RunOverCorpus(benchmark::State& state, Callback callback, const std::string& block) {
    std::size_t bytes = 0;
    for (auto _ : state) {
        for (const auto& page : Corpus()) {
            std::string out = callback(page, block);
            benchmark::DoNotOptimize(out.data());
            bytes += page.size();
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
}

void BM_RemoveTag(benchmark::State& s) {
    // Blocks are parameter lines of the form NAME=value ended by CRLF; some callbacks here get an
    // empty block.
    RunOverCorpus(s, RemoveTagCallback, "TAG=font\r\n");
}
void BM_RemoveScripts(benchmark::State& s) {
    RunOverCorpus(s, RemoveScriptsCallback, "");
}
void BM_TagCaseUpper(benchmark::State& s) {
    RunOverCorpus(s, TagCaseCallback, "CASE=UPPER\r\n");
}
void BM_TagCaseLower(benchmark::State& s) {
    RunOverCorpus(s, TagCaseCallback, "CASE=LOWER\r\n");
}
void BM_StripAllTags(benchmark::State& s) {
    RunOverCorpus(s, StripAllTagsCallback, "");
}
void BM_RemoveComments(benchmark::State& s) {
    RunOverCorpus(s, RemoveCommentsCallback, "REMOVEDIRECTIVES=0\r\n");
}
void BM_RemoveEvents(benchmark::State& s) {
    RunOverCorpus(s, RemoveEventsCallback, "");
}
void BM_DecreaseLevel(benchmark::State& s) {
    RunOverCorpus(s, DecreaseLevelCallback, "LEVELS=1\r\n");
}
void BM_ConditionalReplace(benchmark::State& s) {
    RunOverCorpus(s, ConditionalReplaceCallback,
                  "TAG=img\r\nATTRIBUTE=alt\r\nCONDVAL=\r\nACTIONVAL=picture\r\nRELATION=0\r\n"
                  "ACTION=0\r\n");
}

// A scanner walk that rewrites one attribute of every tag; the argument is the page size.
// Doubling the size should at most double the time.
void BM_ScannerChangeEveryTag(benchmark::State& state) {
    // The page is made once, outside the timed loop, while a fresh parser is built and filled in
    // every iteration.
    const std::string page = MakePage(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        THtmlParser parser;
        parser.SetText(page);
        while (parser.NextTag()) parser.CurrentTag()->Params.SetValue("data-x", "\"1\"");
        std::string out = parser.TakeText();
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * page.size()));
}

// Case-insensitive replacement over the corpus.
void BM_ReplaceAllTextNoCase(benchmark::State& state) {
    std::size_t bytes = 0;
    for (auto _ : state) {
        for (const auto& page : Corpus()) {
            // The pages hold both `<td` and `<TD`, so the search must match both spellings.
            std::string out = ReplaceAllText(page, "<td", "<TH", false);
            benchmark::DoNotOptimize(out.data());
            bytes += page.size();
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
}

// A text full of one letter's small form, searched for a pattern that starts with it and never
// matches: the search must stay linear in the text size.
void BM_FindTextNoCaseOneCase(benchmark::State& state) {
    // Every position matches the pattern's first letter and then fails on "b", which is the worst
    // case for a search that restarts after each partial match.
    const std::string text(static_cast<std::size_t>(state.range(0)), 'a');
    for (auto _ : state) benchmark::DoNotOptimize(FindTextNoCase(text, "ab"));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

BENCHMARK(BM_RemoveTag);
BENCHMARK(BM_RemoveScripts);
BENCHMARK(BM_TagCaseUpper);
BENCHMARK(BM_TagCaseLower);
BENCHMARK(BM_StripAllTags);
BENCHMARK(BM_RemoveComments);
BENCHMARK(BM_RemoveEvents);
BENCHMARK(BM_DecreaseLevel);
BENCHMARK(BM_ConditionalReplace);
BENCHMARK(BM_ReplaceAllTextNoCase);
// The argument doubles between the two rows, so a linear search shows equal time per byte.
BENCHMARK(BM_FindTextNoCaseOneCase)->Arg(100'000)->Arg(200'000);
// The sizes span from about one page to two megabytes, so any growth faster than linear shows as
// falling throughput in the larger rows.
BENCHMARK(BM_ScannerChangeEveryTag)->Arg(30'000)->Arg(60'000)->Arg(1'000'000)->Arg(2'000'000);

}  // namespace
}  // namespace tavrik
