#pragma once

#include <string>
#include <string_view>

namespace tavrik {

// The rewritten page `result` with the line ends of `original` instead of CR LF: a line that
// is still where it was, with the same text, keeps its own line end; any other line takes the
// line end used most in the original (CR LF when it had none). A last line that had no line end
// still has none.
std::string WithKeptLineEnds(std::string_view original, std::string_view result);

}  // namespace tavrik
