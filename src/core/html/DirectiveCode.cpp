#include "html/DirectiveCode.h"

#include <array>
#include <optional>
#include <vector>

#include "base/Errors.h"
#include "engine/ParamBlock.h"
#include "html/DirParser.h"
#include "html/StringRoutines.h"

namespace tavrik {

namespace {

constexpr std::string_view kStartPrefix = "<!-- JS-TAVRIK-DIRECTIVE-START: ";
constexpr std::string_view kEndPrefix = "<!-- JS-TAVRIK-DIRECTIVE-END: ";

constexpr std::array<DirectivePosition, 8> kPositions = {{
    {"tb", "Top of Body", "<body>", true, false},
    {"bb", "Bottom of Body", "</body>", false, false},
    {"th", "Top of head", "<head>", true, false},
    {"bh", "Bottom of head", "</head>", false, false},
    {"tp", "Top of page", "", true, false},
    {"bp", "Bottom of page", "", false, false},
    {"tr", "Top of custom region", "", true, true},
    {"br", "Bottom of custom region", "", false, true},
}};

std::string TrimRightBlanks(std::string text) {
    std::size_t end = text.size();
    while (end > 0 && static_cast<unsigned char>(text[end - 1]) <= 32) --end;
    text.resize(end);
    return text;
}

// Where the first tag named "body" (any attributes) ends; npos when the page has none. "<body"
// must be followed by the end of the name so that a "<bodyx>" tag is not taken for it.
std::size_t AfterBodyTag(std::string_view text) {
    std::size_t at = 0;
    while ((at = FindTextNoCase(text, "<body", at)) != std::string::npos) {
        const std::size_t next = at + 5;
        if (next < text.size()) {
            const char c = text[next];
            if (c == '>' || c == '/' || static_cast<unsigned char>(c) <= 32) {
                const std::size_t gt = FindCloseBracket(text, next);
                return gt == std::string::npos ? gt : gt + 1;
            }
        }
        at = next;
    }
    return std::string::npos;
}

// Where a block with no lower-priority neighbour goes: just inside the anchor. npos when the
// page lacks the anchor.
std::size_t AnchorInsertPos(std::string_view text, const DirectivePosition& position,
                            std::string_view region) {
    const std::string regionMarker =
        position.region ? RegionMarker(!position.top, region) : std::string();
    const std::string_view anchor =
        position.region ? std::string_view(regionMarker) : position.anchor;
    if (position.top) {
        if (position.code == "tb") return AfterBodyTag(text);
        if (anchor.empty()) return 0;
        const std::size_t at = FindTextNoCase(text, anchor);
        return at == std::string::npos ? at : at + anchor.size();
    }
    if (anchor.empty()) return text.size();
    return FindTextNoCase(text, anchor);
}

// A marker of the chosen position (and region) found in the page.
struct FoundMarker {
    std::size_t at;
    std::size_t length;
    bool isEnd;
    int priority;
};

// Where a block goes beside its neighbour, the block of priority `q` at the same position:
// below its end marker for top positions, above its start marker for bottom positions. Of
// several blocks with that priority the one farthest from the anchor is taken, so the order by
// priority holds. npos when no complete block of that priority exists.
std::size_t NeighbourInsertPos(const std::vector<FoundMarker>& markers, int q, bool top) {
    std::optional<std::size_t> chosen;
    for (std::size_t i = 0; i < markers.size(); ++i) {
        if (markers[i].isEnd || markers[i].priority != q) continue;
        for (std::size_t j = i + 1; j < markers.size(); ++j) {
            if (!markers[j].isEnd || markers[j].priority != q) continue;
            if (!top) return markers[i].at;
            chosen = markers[j].at + markers[j].length;
            break;
        }
    }
    return chosen.value_or(std::string::npos);
}

// The marker prefix of a key: the key must be followed by the space that ends its field, so
// "nav" does not find the blocks of "navbar".
std::string KeyedPrefix(std::string_view prefix, std::string_view key) {
    std::string s(prefix);
    s += key;
    s += ' ';
    return s;
}

}  // namespace

std::span<const DirectivePosition> DirectivePositions() {
    return kPositions;
}

const DirectivePosition* FindDirectivePosition(std::string_view code) {
    for (const auto& p : kPositions) {
        if (EqualsNoCase(p.code, code)) return &p;
    }
    return nullptr;
}

std::string DirectiveMarker(bool end, std::string_view key, std::string_view region,
                            std::string_view priority, std::string_view positionCode) {
    std::string s(end ? kEndPrefix : kStartPrefix);
    s += key;
    s += ' ';
    const DirectivePosition* position = FindDirectivePosition(positionCode);
    if (position && position->region) {
        s += region;
        s += ' ';
    }
    s += priority;
    s += ' ';
    s += positionCode;
    s += " -->";
    return s;
}

std::string RegionMarker(bool end, std::string_view region) {
    std::string s(end ? "<!-- JS-TAVRIK-REGION-END:" : "<!-- JS-TAVRIK-REGION-START:");
    s += region;
    s += " -->";
    return s;
}

std::string AddDirectiveCallback(const std::string& text, const std::string& block) {
    const std::string code = TrimRightBlanks(UnpackLines(ParamValue(block, DirectiveKeys::kCode)));
    const std::string positionText = ParamValue(block, DirectiveKeys::kPosition);
    const DirectivePosition* position = FindDirectivePosition(positionText);
    if (!position) {
        Fail("'%s' is not a directive position (tb, bb, th, bh, tp, bp, tr or br)", {positionText});
    }
    const std::string_view P = position->code;
    const std::string key = ParamValue(block, DirectiveKeys::kKey);
    const std::string region =
        position->region ? ParamValue(block, DirectiveKeys::kRegion) : std::string();
    const std::string priorityText = ParamValue(block, DirectiveKeys::kPriority);
    const int p = DirectiveInteger(priorityText);

    std::string directive = DirectiveMarker(false, key, region, priorityText, P);
    directive += code;
    directive += DirectiveMarker(true, key, region, priorityText, P);

    // The markers already at this position (in this region): the largest priority below the new
    // one names the neighbour the new block goes next to.
    std::vector<FoundMarker> markers;
    std::optional<int> q;
    TDirParser parser;
    parser.SetText(text);
    for (std::size_t at; (at = parser.Next()) != std::string::npos;) {
        const TDir& d = parser.Dir();
        if (d.PositionCode != P) continue;
        if (position->region && !EqualsNoCase(d.Region, region)) continue;
        markers.push_back(FoundMarker{at, parser.MarkerLength(), d.IsEnd, d.Priority});
        if (d.Priority < p && (!q || d.Priority > *q)) q = d.Priority;
    }

    std::size_t insertAt = std::string::npos;
    if (q) insertAt = NeighbourInsertPos(markers, *q, position->top);
    // No lower-priority block (or only a damaged one without its pair): next to the anchor.
    if (insertAt == std::string::npos) insertAt = AnchorInsertPos(text, *position, region);
    if (insertAt == std::string::npos) return text;

    std::string out;
    out.reserve(text.size() + directive.size());
    out.append(text, 0, insertAt);
    out += directive;
    out.append(text, insertAt, std::string::npos);
    return out;
}

std::string RemoveDirectiveCallback(const std::string& text, const std::string& block) {
    const std::string key = ParamValue(block, DirectiveKeys::kKey);
    const std::size_t a = FindTextNoCase(text, KeyedPrefix(kStartPrefix, key));
    if (a == std::string::npos) return text;
    const std::size_t b = FindTextNoCase(text, KeyedPrefix(kEndPrefix, key), a);
    if (b == std::string::npos) return text;
    const std::size_t close = FindText(text, "-->", b);
    if (close == std::string::npos) return text;
    std::string out = text;
    out.erase(a, close + 3 - a);
    return out;
}

std::string ReplaceDirectiveCallback(const std::string& text, const std::string& block) {
    const std::string code = TrimRightBlanks(UnpackLines(ParamValue(block, DirectiveKeys::kCode)));
    const std::string key = ParamValue(block, DirectiveKeys::kKey);
    const std::size_t a = FindTextNoCase(text, KeyedPrefix(kStartPrefix, key));
    if (a == std::string::npos) return text;
    const std::size_t startClose = FindText(text, "-->", a);
    if (startClose == std::string::npos) return text;
    const std::size_t codeStart = startClose + 3;
    const std::size_t b = FindTextNoCase(text, KeyedPrefix(kEndPrefix, key), codeStart);
    if (b == std::string::npos) return text;
    std::string out;
    out.reserve(text.size() + code.size());
    out.append(text, 0, codeStart);
    out += code;
    out.append(text, b, std::string::npos);
    return out;
}

}  // namespace tavrik
