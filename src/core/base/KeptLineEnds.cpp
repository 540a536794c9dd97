/*
 * Puts the original line-end bytes back into a rewritten text: both texts are split into lines
 * with their ends, the original's most used end is the fallback, and lines are matched by index.
 */
#include "base/KeptLineEnds.h"

#include <vector>

namespace tavrik {

namespace {

struct Line {
    std::string_view text;
    std::string_view end;  // "\r\n", "\n", "\r" or empty (last line only)
};

std::vector<Line> SplitLines(std::string_view text) {
    std::vector<Line> lines;
    size_t start = 0;
    const size_t n = text.size();
    while (start < n) {
        size_t end = start;
        while (end < n && text[end] != '\r' && text[end] != '\n') ++end;
        size_t next = end;
        if (next < n)
            next += (text[next] == '\r' && next + 1 < n && text[next + 1] == '\n') ? 2 : 1;
        lines.push_back({text.substr(start, end - start), text.substr(end, next - end)});
        start = next;
    }
    return lines;
}

std::string_view DominantEnd(const std::vector<Line>& lines) {
    int crlf = 0, lf = 0, cr = 0;
    for (const Line& l : lines) {
        if (l.end == "\r\n")
            ++crlf;
        else if (l.end == "\n")
            ++lf;
        else if (l.end == "\r")
            ++cr;
    }
    // Ties: equal LF and CR LF counts give CR LF; no line ends at all gives CR LF.
    if (lf > crlf && lf >= cr) return "\n";
    if (cr > crlf && cr > lf) return "\r";
    return "\r\n";
}

}  // namespace

std::string WithKeptLineEnds(std::string_view original, std::string_view result) {
    const std::vector<Line> before = SplitLines(original);
    const std::vector<Line> after = SplitLines(result);
    const std::string_view dominant = DominantEnd(before);
    const bool lastOpen = !before.empty() && before.back().end.empty();
    std::string out;
    out.reserve(result.size());
    for (size_t i = 0; i < after.size(); ++i) {
        out.append(after[i].text);
        // The original lacked a final line end, so the result's last line gets none either,
        // whatever its text.
        if (i + 1 == after.size() && lastOpen) break;
        const bool same =
            i < before.size() && before[i].text == after[i].text && !before[i].end.empty();
        out.append(same ? before[i].end : dominant);
    }
    return out;
}

}  // namespace tavrik
