#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tavrik {

// The fields of one directive-code marker read back from a page (the key is not kept).
struct TDir {
    bool IsEnd = false;        // an end marker rather than a start marker
    std::string Region;        // the region field of a region-form marker; empty otherwise
    std::string PositionCode;  // "tb", "bb", "th", "bh", "tp", "bp", "tr" or "br" as written
    int Priority = 0;          // the priority field as a number
};

// Walks the directive-code markers of a page, start and end markers alike, in text order.
class TDirParser {
public:
    // Sets the page text and starts again from its beginning.
    void SetText(std::string text);
    // The page text being walked.
    const std::string& Text() const { return text_; }

    // 0-based position of the next marker with Dir() filled; npos when there is none (also on
    // every later call). Throws "'%s' is not a valid integer value" for a marker whose priority
    // field is not a number.
    std::size_t Next();

    // The marker found by the last successful Next().
    const TDir& Dir() const { return dir_; }
    // Length of that marker, from "<!--" through "-->".
    std::size_t MarkerLength() const { return markerLength_; }
    // Where the next search starts; npos once the markers are exhausted.
    std::size_t SearchPos() const { return searchPos_; }

private:
    std::string text_;
    std::size_t searchPos_ = 0;
    std::size_t markerLength_ = 0;
    TDir dir_;
};

// The priority number of a marker, read as every typed whole number is (ParseInteger); anything
// else throws TavrikError "'%s' is not a valid integer value".
int DirectiveInteger(std::string_view text);

}  // namespace tavrik
