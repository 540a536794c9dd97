#pragma once

#include <string>
#include <string_view>

#include "base/ByteScan.h"

namespace tavrik {

// Calls `visit(line)` for each line of `text`; CR, LF and CR LF each end a line. A final line
// without an ending counts; an empty text has no lines. `visit` returns false to stop.
template <typename Visit>
void ForEachLine(std::string_view text, Visit&& visit) {
    size_t start = 0;
    const size_t n = text.size();
    while (start < n) {
        size_t end = FindLineBreak(text, start);
        if (!visit(text.substr(start, end - start))) return;
        if (end < n && text[end] == '\r' && end + 1 < n && text[end + 1] == '\n') ++end;
        start = end + 1;
    }
}

// The text as lines each followed by CR LF (the form every text-pass file is written in).
std::string ToCrLfLines(std::string_view text);

// True when the text is already in that form, so it can be written without a copy.
bool IsCrLfLines(std::string_view text);

// What one pass over a file's bytes tells the text pass.
struct TextForm {
    bool hasNul = false;     // not single-byte text (UTF-16, binary)
    bool crLfLines = false;  // already CR LF lines (meaningless with hasNul)
};
TextForm ScanTextForm(std::string_view text);

// ToCrLfLines for a text known not to be in that form already.
std::string ConvertToCrLfLines(std::string_view text);

}  // namespace tavrik
