#include "base/UnifiedDiff.h"

#include <algorithm>
#include <vector>

#include "base/TextLines.h"

namespace tavrik {

namespace {

constexpr int kContext = 3;
// Past this many differences the shortest edit is not searched for: the differing middle is
// shown as removed and added whole, which keeps time and memory bounded on a rewritten page.
constexpr int kMaxEditDistance = 1000;

enum class Edit : char { Same, Remove, Add };

std::vector<std::string_view> Lines(std::string_view text) {
    std::vector<std::string_view> lines;
    ForEachLine(text, [&](std::string_view line) {
        lines.push_back(line);
        return true;
    });
    return lines;
}

// Myers' shortest edit script between a[0..n) and b[0..m), or empty when it is longer than
// kMaxEditDistance.
std::vector<Edit> ShortestEdit(const std::string_view* a, int n, const std::string_view* b,
                               int m) {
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

// Every line's edit, common head and tail first so the search only sees the changed middle.
std::vector<Edit> EditScript(const std::vector<std::string_view>& a,
                             const std::vector<std::string_view>& b) {
    size_t head = 0;
    while (head < a.size() && head < b.size() && a[head] == b[head]) ++head;
    size_t tail = 0;
    while (tail < a.size() - head && tail < b.size() - head &&
           a[a.size() - 1 - tail] == b[b.size() - 1 - tail]) {
        ++tail;
    }
    const int n = static_cast<int>(a.size() - head - tail);
    const int m = static_cast<int>(b.size() - head - tail);
    std::vector<Edit> edits(head, Edit::Same);
    std::vector<Edit> middle = ShortestEdit(a.data() + head, n, b.data() + head, m);
    if (middle.empty()) {
        middle.assign(n, Edit::Remove);
        middle.insert(middle.end(), m, Edit::Add);
    }
    edits.insert(edits.end(), middle.begin(), middle.end());
    edits.insert(edits.end(), tail, Edit::Same);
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
    const std::vector<std::string_view> a = Lines(before);
    const std::vector<std::string_view> b = Lines(after);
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
