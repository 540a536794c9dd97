#pragma once

#include <string>
#include <string_view>

namespace tavrik {

// A unified diff ("--- path", "+++ path", hunks with three lines of context) from `before` to
// `after`, lines compared without their line ends and printed with LF. Empty when no line's
// text differs.
std::string UnifiedDiff(const std::string& path, std::string_view before, std::string_view after);

}  // namespace tavrik
