#pragma once

#include <span>
#include <string>
#include <string_view>

namespace tavrik {

// One place where a directive block can go, in the order of the dialog's position list.
struct DirectivePosition {
    std::string_view code;     // written into the markers: "tb", "bb", ...
    std::string_view caption;  // the dialog's item: "Top of Body", ...
    std::string_view anchor;   // the tag the block goes next to; empty for page and region ends
    bool top;                  // blocks go below the anchor (else above it)
    bool region;               // the anchor is a region marker named by REGION
};

// The eight positions, in dialog order ("Top of Body" first).
std::span<const DirectivePosition> DirectivePositions();

// The position with that code (letter case ignored); nullptr when there is none.
const DirectivePosition* FindDirectivePosition(std::string_view code);

// The start or end marker of a block; the region field is written for region positions only.
std::string DirectiveMarker(bool end, std::string_view key, std::string_view region,
                            std::string_view priority, std::string_view positionCode);

// The user's region marker that a region block sits inside: start or end.
std::string RegionMarker(bool end, std::string_view region);

// Adds the CODE block under KEY at POSITION (and REGION) among the blocks already there, ordered
// by PRIORITY from the anchor outwards. A page without the anchor is left unchanged.
std::string AddDirectiveCallback(const std::string& text, const std::string& block);

// Removes the first block whose key is KEY, markers included; unchanged when there is none.
std::string RemoveDirectiveCallback(const std::string& text, const std::string& block);

// Replaces the code of the first block whose key is KEY by CODE, keeping both markers;
// unchanged when there is none.
std::string ReplaceDirectiveCallback(const std::string& text, const std::string& block);

// The key names of the the directive code operations block.
struct DirectiveKeys {
    static constexpr const char* kKey = "KEY";
    static constexpr const char* kPosition = "POSITION";
    static constexpr const char* kRegion = "REGION";
    static constexpr const char* kPriority = "PRIORITY";
    static constexpr const char* kCode = "CODE";
};

}  // namespace tavrik
