/*
 * Turns a unified diff into side-by-side rows. LfLines splits the text, and DiffRowsOf checks the
 * two file headers and then reads one hunk after another. ParseHunkHeader gives each hunk's line
 * counts, and the body is consumed by counting those lines down, pairing each run of removed lines
 * with the added lines after it. A malformed header or body makes the whole result empty.
 */
#include "base/DiffRows.h"

#include <algorithm>
#include <cstdlib>

namespace tavrik {

namespace {

// Splits at LF; the text after the last LF, if any, is a line too.
std::vector<std::string_view> LfLines(std::string_view text) {
    std::vector<std::string_view> lines;
    size_t start = 0;
    // A trailing LF adds no empty last line, and an empty text gives no lines.
    while (start < text.size()) {
        const size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// "@@ -a[,b] +c[,d] @@": the first line and line count of each side; false when malformed.
bool ParseHunkHeader(std::string_view line, int& oldStart, int& oldCount, int& newStart,
                     int& newCount) {
    if (line.substr(0, 4) != "@@ -") return false;
    const std::string text(line.substr(4));
    const char* p = text.c_str();
    char* end = nullptr;
    auto number = [&](int& value) {
        value = static_cast<int>(std::strtol(p, &end, 10));
        // Rejects a missing number and a negative one.
        const bool ok = end != p && value >= 0;
        p = end;
        return ok;
    };
    auto range = [&](int& start, int& count) {
        if (!number(start)) return false;
        count = 1;
        if (*p == ',') {
            ++p;
            if (!number(count)) return false;
        }
        return true;
    };
    // "@@ -3,2 +3,4 @@" gives 3, 2, 3, 4; only the space after the new range is checked, not the
    // text that follows it.
    if (!range(oldStart, oldCount) || *p != ' ' || p[1] != '+') return false;
    p += 2;
    return range(newStart, newCount) && *p == ' ';
}

}  // namespace

std::vector<DiffRow> DiffRowsOf(std::string_view diff) {
    const std::vector<std::string_view> lines = LfLines(diff);
    if (lines.size() < 3 || lines[0].substr(0, 4) != "--- " || lines[1].substr(0, 4) != "+++ ") {
        return {};
    }
    std::vector<DiffRow> rows;
    int lastOld = 0;  // the last old line shown, to see what a gap leaves out
    size_t i = 2;
    while (i < lines.size()) {
        int oldStart = 0, oldCount = 0, newStart = 0, newCount = 0;
        if (!ParseHunkHeader(lines[i], oldStart, oldCount, newStart, newCount)) return {};
        ++i;
        // An empty range names the line before it.
        int oldLine = oldCount == 0 ? oldStart + 1 : oldStart;
        int newLine = newCount == 0 ? newStart + 1 : newStart;
        if (oldLine > lastOld + 1) rows.push_back({DiffRow::Kind::Gap, 0, 0, {}, {}});
        // The lines are counted, not recognised by their look: a page line may begin with
        // "@@" or "---" itself.
        std::vector<std::string_view> removed, added;
        auto flush = [&] {
            // Rows are paired by position: removed a and b with added c give Changed a/c, then
            // Removed b.
            const size_t pairs = std::max(removed.size(), added.size());
            for (size_t k = 0; k < pairs; ++k) {
                DiffRow row;
                if (k < removed.size()) {
                    row.leftNumber = oldLine++;
                    row.left = removed[k];
                }
                if (k < added.size()) {
                    row.rightNumber = newLine++;
                    row.right = added[k];
                }
                row.kind = k >= removed.size() ? DiffRow::Kind::Added
                           : k >= added.size() ? DiffRow::Kind::Removed
                                               : DiffRow::Kind::Changed;
                rows.push_back(std::move(row));
            }
            removed.clear();
            added.clear();
        };
        int oldLeft = oldCount, newLeft = newCount;
        // The loop stops when the counts run out, so the next line is read as a hunk header even
        // when it looks like a body line.
        while ((oldLeft > 0 || newLeft > 0) && i < lines.size()) {
            const std::string_view line = lines[i];
            // An empty line counts as a context line with empty text.
            const char mark = line.empty() ? ' ' : line[0];
            const std::string_view text = line.empty() ? line : line.substr(1);
            if (mark == '-' && oldLeft > 0) {
                // A removed line that follows added ones starts a new run, so the earlier pairs
                // are written first.
                if (!added.empty()) flush();
                removed.push_back(text);
                --oldLeft;
            } else if (mark == '+' && newLeft > 0) {
                added.push_back(text);
                --newLeft;
            } else if (mark == ' ' && oldLeft > 0 && newLeft > 0) {
                flush();
                rows.push_back({DiffRow::Kind::Same, oldLine++, newLine++, std::string(text),
                                std::string(text)});
                --oldLeft;
                --newLeft;
            } else {
                // A mark that does not fit the counts left, or any other first byte, makes the
                // diff malformed.
                return {};
            }
            ++i;
        }
        // The text ended before the hunk's counted lines were all read.
        if (oldLeft > 0 || newLeft > 0) return {};
        flush();
        lastOld = oldLine - 1;
    }
    return rows;
}

}  // namespace tavrik
