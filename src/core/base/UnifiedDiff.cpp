#include "base/UnifiedDiff.h"

#include <algorithm>
#include <functional>
#include <string_view>
#include <vector>

#include "base/TextLines.h"

namespace tavrik {

namespace {

constexpr int kContext = 3;
// Past this many differences the shortest edit is not searched for: the differing range is
// shown as removed and added whole, which keeps time and memory bounded on a rewritten page.
constexpr int kMaxEditDistance = 1000;

enum class Edit : char { Same, Remove, Add };

std::vector<std::string_view> SplitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    lines.reserve(text.size() / 32 + 1);
    ForEachLine(text, [&](std::string_view line) {
        lines.push_back(line);
        return true;
    });
    return lines;
}

// Myers' shortest edit script between a[0..n) and b[0..m), or empty when it is longer than
// kMaxEditDistance.
std::vector<Edit> ShortestEdit(const std::string_view* a, int n, const std::string_view* b, int m) {
    const int max = std::min(n + m, kMaxEditDistance);
    std::vector<std::vector<int>> trace;
    std::vector<int> v(2 * max + 2, 0);
    const int offset = max + 1;
    int found = -1;
    for (int d = 0; d <= max && found < 0; ++d) {
        for (int k = -d; k <= d; k += 2) {
            int x = (k == -d || (k != d && v[offset + k - 1] < v[offset + k + 1]))
                        ? v[offset + k + 1]
                        : v[offset + k - 1] + 1;
            int y = x - k;
            while (x < n && y < m && a[x] == b[y]) ++x, ++y;
            v[offset + k] = x;
            if (x >= n && y >= m) {
                found = d;
                break;
            }
        }
        // Only diagonals -d..d were reached so far: that is all the walk back reads.
        trace.emplace_back(v.begin() + offset - d, v.begin() + offset + d + 1);
    }
    if (found < 0) return {};
    std::vector<Edit> edits;
    int x = n, y = m;
    for (int d = found; d > 0; --d) {
        const std::vector<int>& prev = trace[d - 1];  // diagonals -(d-1)..d-1
        const auto at = [&](int k) { return prev[k + d - 1]; };
        const int k = x - y;
        const bool down = k == -d || (k != d && at(k - 1) < at(k + 1));
        const int prevK = down ? k + 1 : k - 1;
        const int prevX = at(prevK);
        const int prevY = prevX - prevK;
        while (x > prevX && y > prevY) edits.push_back(Edit::Same), --x, --y;
        edits.push_back(down ? Edit::Add : Edit::Remove);
        x = prevX;
        y = prevY;
    }
    while (x > 0 && y > 0) edits.push_back(Edit::Same), --x, --y;
    std::reverse(edits.begin(), edits.end());
    return edits;
}

using Lines = std::vector<std::string_view>;

// Lines that occur once in a[a0..a1) and once in b[b0..b1), paired, keeping the longest run
// whose order agrees on both sides (patience sorting): the anchors a large diff splits at.
std::vector<std::pair<int, int>> UniqueAnchors(const Lines& a, int a0, int a1, const Lines& b,
                                               int b0, int b1) {
    // Every line of both ranges by its hash; equal lines end up side by side once sorted.
    struct Entry {
        size_t hash;
        int side;  // 0: a, 1: b
        int index;
    };
    std::vector<Entry> entries;
    entries.reserve(static_cast<size_t>(a1 - a0 + b1 - b0));
    const std::hash<std::string_view> hash;
    for (int i = a0; i < a1; ++i) entries.push_back({hash(a[i]), 0, i});
    for (int j = b0; j < b1; ++j) entries.push_back({hash(b[j]), 1, j});
    std::sort(entries.begin(), entries.end(), [](const Entry& x, const Entry& y) {
        return x.hash != y.hash   ? x.hash < y.hash
               : x.side != y.side ? x.side < y.side
                                  : x.index < y.index;
    });
    auto text = [&](const Entry& e) { return e.side == 0 ? a[e.index] : b[e.index]; };
    std::vector<std::pair<int, int>> pairs;
    for (size_t g = 0; g < entries.size();) {
        size_t end = g + 1;
        while (end < entries.size() && entries[end].hash == entries[g].hash) ++end;
        // Within one hash, each distinct line on its own (a collision is not a match).
        for (size_t first = g; first < end; ++first) {
            if (entries[first].side < 0) continue;
            const std::string_view line = text(entries[first]);
            int inA = 0, inB = 0, atA = -1, atB = -1;
            for (size_t e = first; e < end; ++e) {
                if (entries[e].side < 0 || text(entries[e]) != line) continue;
                (entries[e].side == 0 ? inA : inB) += 1;
                (entries[e].side == 0 ? atA : atB) = entries[e].index;
                if (e != first) entries[e].side = -1;  // counted
            }
            if (inA == 1 && inB == 1) pairs.emplace_back(atA, atB);
        }
        g = end;
    }
    std::sort(pairs.begin(), pairs.end());  // in order of a
    // Longest increasing run of b positions.
    std::vector<int> tops, back(pairs.size(), -1), topIndex;
    for (int p = 0; p < static_cast<int>(pairs.size()); ++p) {
        const int value = pairs[p].second;
        const auto pile = std::lower_bound(tops.begin(), tops.end(), value) - tops.begin();
        if (pile > 0) back[p] = topIndex[pile - 1];
        if (pile == static_cast<long>(tops.size())) {
            tops.push_back(value);
            topIndex.push_back(p);
        } else {
            tops[pile] = value;
            topIndex[pile] = p;
        }
    }
    std::vector<std::pair<int, int>> anchors;
    for (int p = topIndex.empty() ? -1 : topIndex.back(); p >= 0; p = back[p]) {
        anchors.push_back(pairs[p]);
    }
    std::reverse(anchors.begin(), anchors.end());
    return anchors;
}

// Ranges this small take the shortest edit directly.
constexpr int kSmallRange = 256;

void AppendEdits(const Lines& a, int a0, int a1, const Lines& b, int b0, int b1,
                 std::vector<Edit>& edits) {
    while (a0 < a1 && b0 < b1 && a[a0] == b[b0]) {
        edits.push_back(Edit::Same);
        ++a0, ++b0;
    }
    int tail = 0;
    while (a1 > a0 && b1 > b0 && a[a1 - 1] == b[b1 - 1]) --a1, --b1, ++tail;
    const int n = a1 - a0, m = b1 - b0;
    std::vector<Edit> middle;
    if (n > 0 && m > 0 && n + m <= kSmallRange) {
        middle = ShortestEdit(a.data() + a0, n, b.data() + b0, m);
    } else if (n > 0 && m > 0) {
        const auto anchors = UniqueAnchors(a, a0, a1, b, b0, b1);
        if (!anchors.empty()) {
            int i = a0, j = b0;
            for (const auto& [ai, bj] : anchors) {
                AppendEdits(a, i, ai, b, j, bj, edits);
                edits.push_back(Edit::Same);
                i = ai + 1;
                j = bj + 1;
            }
            AppendEdits(a, i, a1, b, j, b1, edits);
            edits.insert(edits.end(), tail, Edit::Same);
            return;
        }
        middle = ShortestEdit(a.data() + a0, n, b.data() + b0, m);
    }
    if (middle.empty()) {
        middle.assign(n, Edit::Remove);
        middle.insert(middle.end(), m, Edit::Add);
    }
    edits.insert(edits.end(), middle.begin(), middle.end());
    edits.insert(edits.end(), tail, Edit::Same);
}

// Every line's edit: the shortest edit for small changes, split at lines unique on both sides
// for large ones (which keeps a page with thousands of changed lines fast).
std::vector<Edit> EditScript(const Lines& a, const Lines& b) {
    std::vector<Edit> edits;
    edits.reserve(a.size() + b.size());
    AppendEdits(a, 0, static_cast<int>(a.size()), b, 0, static_cast<int>(b.size()), edits);
    return edits;
}

std::string Range(size_t start, size_t length) {
    // An empty range names the line before it, as diff does.
    std::string text = std::to_string(length == 0 ? start : start + 1);
    if (length != 1) {
        text += ',';
        text += std::to_string(length);
    }
    return text;
}

}  // namespace

std::string UnifiedDiff(const std::string& path, std::string_view before, std::string_view after) {
    const Lines a = SplitLines(before);
    const Lines b = SplitLines(after);
    const std::vector<Edit> edits = EditScript(a, b);
    std::string out;
    // Old and new line number at each edit.
    std::vector<std::pair<size_t, size_t>> at(edits.size() + 1);
    for (size_t i = 0; i < edits.size(); ++i) {
        at[i + 1] = at[i];
        if (edits[i] != Edit::Add) ++at[i + 1].first;
        if (edits[i] != Edit::Remove) ++at[i + 1].second;
    }
    size_t i = 0;
    while (i < edits.size()) {
        while (i < edits.size() && edits[i] == Edit::Same) ++i;
        if (i == edits.size()) break;
        // A hunk: from kContext lines before this change to kContext lines after the last
        // change that is no more than 2 * kContext unchanged lines from the one before it.
        const size_t start = i >= kContext ? i - kContext : 0;
        size_t end = i;
        while (true) {
            while (end < edits.size() && edits[end] != Edit::Same) ++end;
            size_t same = end;
            while (same < edits.size() && edits[same] == Edit::Same) ++same;
            if (same == edits.size() || same - end > 2 * kContext) {
                end = std::min(end + kContext, edits.size());
                break;
            }
            end = same;
        }
        if (out.empty()) out = "--- " + path + "\n+++ " + path + "\n";
        out += "@@ -" + Range(at[start].first, at[end].first - at[start].first) + " +" +
               Range(at[start].second, at[end].second - at[start].second) + " @@\n";
        for (size_t e = start; e < end; ++e) {
            if (edits[e] == Edit::Add) {
                out += '+';
                out += b[at[e].second];
            } else {
                out += edits[e] == Edit::Same ? ' ' : '-';
                out += a[at[e].first];
            }
            out += '\n';
        }
        i = end;
    }
    return out;
}

}  // namespace tavrik
