#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tavrik {

// One row of a side-by-side view of a unified diff: the line before on the left, the line
// after on the right.
struct DiffRow {
    enum class Kind {
        Same,     // a context line, on both sides
        Changed,  // a removed line beside the line added in its place
        Removed,  // a removed line, nothing on the right
        Added,    // an added line, nothing on the left
        Gap,      // unchanged lines left out between two hunks (or before the first)
    };
    Kind kind = Kind::Same;
    int leftNumber = 0;  // 1-based line numbers; 0 where the side has no line
    int rightNumber = 0;
    std::string left;
    std::string right;
};

// The rows of a unified diff as UnifiedDiff writes it ("--- "/"+++ " headers, "@@" hunks):
// in each hunk the removed lines stand beside the added lines that follow them, row by row.
// Empty when `diff` is not a unified diff.
std::vector<DiffRow> DiffRowsOf(std::string_view diff);

}  // namespace tavrik
