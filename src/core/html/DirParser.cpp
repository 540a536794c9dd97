/*
 * Walks the directive markers of a page in text order. Each marker is found by its prefix,
 * ignoring case, and ends at the next "-->". Its space-separated fields are read into a TDir.
 * SetText resets all state; each Next() moves searchPos_ past the marker it returns, and once no
 * marker is left npos stays for every later call.
 */
#include "html/DirParser.h"

#include <array>
#include <limits>

#include "base/Errors.h"
#include "base/NumberText.h"
#include "html/StringRoutines.h"

namespace tavrik {

namespace {

constexpr std::string_view kMarkerPrefix = "<!-- JS-TAVRIK-DIRECTIVE-";

std::string_view TrimBlanks(std::string_view s) {
    while (!s.empty() && static_cast<unsigned char>(s.front()) <= 32) s.remove_prefix(1);
    while (!s.empty() && static_cast<unsigned char>(s.back()) <= 32) s.remove_suffix(1);
    return s;
}

}  // namespace

int DirectiveInteger(std::string_view text) { return ParseInteger(text); }

void TDirParser::SetText(std::string text) {
    text_ = std::move(text);
    searchPos_ = 0;
    markerLength_ = 0;
    dir_ = TDir{};
}

std::size_t TDirParser::Next() {
    // Once exhausted, the parser stays exhausted until SetText.
    if (searchPos_ == std::string::npos) return std::string::npos;
    const std::size_t at = FindTextNoCase(text_, kMarkerPrefix, searchPos_);
    const std::size_t close =
        at == std::string::npos ? at : FindText(text_, "-->", at + kMarkerPrefix.size());
    // A prefix with no closing "-->" also ends the walk.
    if (close == std::string::npos) {
        searchPos_ = std::string::npos;
        return std::string::npos;
    }
    const std::string_view marker(text_.data() + at, close + 3 - at);

    // The byte after the prefix is the "S" of "START:" or the "E" of "END:".
    TDir dir;
    dir.IsEnd = UpperChar(marker[kMarkerPrefix.size()]) != 'S';
    std::size_t spaces = 0;
    for (char c : marker) spaces += c == ' ';
    // The region form "START: key region prio pos -->" holds six spaces counting the one after
    // "<!--"; the plain form holds five.
    const bool regionForm = spaces == 6;

    // Fields lie between the spaces, counted from the "START:"/"END:" word up to the first ">":
    // 1 key, then priority and position, or region, priority and position.
    std::array<std::string_view, 5> fields{};
    std::size_t field = 0;
    std::size_t fieldStart = kMarkerPrefix.size();
    // The first '>' is at the latest the one of "-->", so the last field read is "--". The guard
    // below drops any sixth field.
    const std::size_t stop = marker.find('>', kMarkerPrefix.size());
    for (std::size_t i = kMarkerPrefix.size(); i <= stop; ++i) {
        if (i == stop || marker[i] == ' ') {
            if (field < fields.size()) fields[field] = marker.substr(fieldStart, i - fieldStart);
            ++field;
            fieldStart = i + 1;
        }
    }
    std::string_view priority;
    if (regionForm) {
        // In the region form fields 0 to 4 are "START:" or "END:", key, region, priority and
        // position; without a region, priority and position are fields 2 and 3.
        dir.Region = std::string(TrimBlanks(fields[2]));
        priority = TrimBlanks(fields[3]);
        dir.PositionCode = std::string(TrimBlanks(fields[4]));
    } else {
        priority = TrimBlanks(fields[2]);
        dir.PositionCode = std::string(TrimBlanks(fields[3]));
    }
    // A priority that is not a number throws here, before any state changes, so Dir() keeps the
    // previous marker.
    dir.Priority = DirectiveInteger(priority);

    dir_ = std::move(dir);
    markerLength_ = marker.size();
    // The next search starts right after this marker.
    searchPos_ = at + marker.size();
    return at;
}

}  // namespace tavrik
