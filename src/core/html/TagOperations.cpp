#include "html/TagOperations.h"

#include <cstring>
#include <string_view>

#include "engine/ParamBlock.h"
#include "html/StringRoutines.h"

namespace tavrik {

namespace {

// True when `text` holds `pattern` (upper case) at `pos`, comparing through the upper-case table.
inline bool At(std::string_view text, std::size_t pos, std::string_view pattern) {
    return MatchesAtNoCase(text, pos, pattern);
}

// True when `text` holds `pattern` at `pos` byte for byte.
inline bool AtExact(std::string_view text, std::size_t pos, std::string_view pattern) {
    return text.size() - pos >= pattern.size() &&
           std::memcmp(text.data() + pos, pattern.data(), pattern.size()) == 0;
}

// Position of the next "<" at or after `pos`, or text.size().
inline std::size_t NextOpen(std::string_view text, std::size_t pos) {
    if (pos >= text.size()) return text.size();
    const void* hit = std::memchr(text.data() + pos, '<', text.size() - pos);
    return hit == nullptr ? text.size()
                          : static_cast<std::size_t>(static_cast<const char*>(hit) - text.data());
}

// The event attributes removed by Remove Events, each with its "=" and opening double quote.
constexpr std::string_view kEventPatterns[] = {
    "ONABORT=\"",   "ONBLUR=\"",      "ONCHANGE=\"",    "ONCLICK=\"",    "ONDRAGDROP=\"",
    "ONERROR=\"",   "ONFOCUS=\"",     "ONKEYDOWN=\"",   "ONKEYPRESS=\"", "ONKEYUP=\"",
    "ONLOAD=\"",    "ONMOUSEDOWN=\"", "ONMOUSEMOVE=\"", "ONMOUSEOUT=\"", "ONMOUSEOVER=\"",
    "ONMOUSEUP=\"", "ONMOVE=\"",      "ONRESET=\"",     "ONRESIZE=\"",   "ONSELECT=\"",
    "ONSUBMIT=\"",  "ONUNLOAD=\"",
};

}  // namespace

std::string RemoveTagCallback(const std::string& text, const std::string& block) {
    if (text.empty()) return {};
    const std::string tag = ParamValue(block, RemoveTagKeys::kTag);
    // The plain opening and closing forms go first, each in its own pass, so a form that only
    // appears once another was removed is caught as well.
    const std::string step1 = ReplaceAllText(text, "<" + tag + ">", "", false);
    const std::string step2 = ReplaceAllText(step1, "</" + tag + ">", "", false);

    // Then every opening tag that carries attributes: "<" name and a space, up to its ">".
    const std::string withSpace = "<" + tag + " ";
    const std::string_view src = step2;
    TextSearcher openings(src, withSpace, false);
    std::string out;
    out.reserve(src.size());
    std::size_t pos = 0;
    while (pos < src.size()) {
        const std::size_t lt = openings.Find(pos);
        if (lt == std::string::npos) break;
        out.append(src.data() + pos, lt - pos);
        const std::size_t gt = src.find('>', lt + withSpace.size());
        pos = gt == std::string_view::npos ? src.size() : gt + 1;
    }
    if (pos < src.size()) out.append(src.data() + pos, src.size() - pos);
    return out;
}

std::string StripAllTagsCallback(const std::string& text, const std::string& /*block*/) {
    const std::string_view src = text;
    std::string out;
    out.reserve(src.size());
    bool inTag = false;
    bool inComment = false;
    for (std::size_t i = 0; i < src.size(); ++i) {
        if (!inTag && !inComment) {
            // Outside tags and comments only a "<" matters: copy the run before it at once.
            const std::size_t lt = NextOpen(src, i);
            out.append(src.data() + i, lt - i);
            if (lt >= src.size()) break;
            i = lt;
        }
        const char d = src[i];
        if (d == '<') {
            if (AtExact(src, i, "<!--")) {
                inComment = true;
                if (!inTag) out += d;
            } else {
                inTag = true;
            }
        } else if (d == '>' && (inTag || inComment)) {
            inTag = false;
            if (inComment) out += d;
            inComment = false;
        } else if (!inTag) {
            out += d;
        }
    }
    return out;
}

std::string TagCaseCallback(const std::string& text, const std::string& block) {
    const bool upper = ParamValue(block, TagCaseKeys::kCase) == "UPPER";
    const auto& table = upper ? kUpperTable : kLowerTable;
    std::string out = text;
    const std::string_view src = text;
    const std::size_t n = src.size();
    bool inTag = false, inComment = false, inValue = false, inQuote = false;
    std::size_t i = 0;
    while (i < n) {
        if (!inTag && !inComment) {
            // With every flag clear only a "<" can change anything: jump to it.
            i = NextOpen(src, i);
            if (i >= n) break;
        }
        const char c = src[i];
        if (c == '<') {
            if (AtExact(src, i, "<!--")) {
                inComment = true;
            } else {
                inTag = true;
            }
        }
        if (c == '=' && inTag && !inValue) inValue = true;
        if (c == '"' && inTag && inValue) {
            if (inQuote) {
                inQuote = false;
                inValue = false;
            } else {
                inQuote = true;
            }
        }
        if (c == '-' && !inValue && AtExact(src, i, "-->")) inComment = false;
        if (c == '>' && !inValue && !inComment) inTag = false;
        if (c == ' ' && inTag && !inComment && inValue && !inQuote) inValue = false;
        if (c == '>' && inTag && !inComment && inValue && !inQuote) {
            inValue = false;
            inTag = false;
        }
        if (inTag && !inComment && !inValue) {
            out[i] = static_cast<char>(table[static_cast<unsigned char>(c)]);
        }
        ++i;
    }
    return out;
}

std::string RemoveCommentsCallback(const std::string& text, const std::string& block) {
    const bool removeDirectives = ParamValue(block, RemoveCommentsKeys::kRemoveDirectives) == "1";
    const std::string_view src = text;
    const std::size_t n = src.size();
    std::string out;
    out.reserve(n);
    bool inComment = false, keepMarker = false, inScript = false;
    std::size_t pos = 0;
    while (pos < n) {
        const char c = src[pos];
        if (c != '<' && c != '-') {
            // Only "<" and "-" start anything this scan reacts to: copy or skip the whole run.
            std::size_t end = pos + 1;
            while (end < n && src[end] != '<' && src[end] != '-') ++end;
            if (!inComment) out.append(src.data() + pos, end - pos);
            pos = end;
            continue;
        }
        if (c == '<') {
            if (At(src, pos, "<SCRIPT")) inScript = true;
            if (At(src, pos, "</SCRIPT>")) inScript = false;
            if (AtExact(src, pos, "<!--")) {
                if (At(src, pos, "<!-- JS-TAVRIK-DIRECTIVE-")) {
                    if (removeDirectives) {
                        inComment = true;
                    } else {
                        inComment = false;
                        keepMarker = true;
                    }
                } else if (!inScript) {
                    inComment = true;
                }
            }
        } else if (AtExact(src, pos, "-->")) {
            inComment = false;
            if (keepMarker || inScript) out.append("-->");
            keepMarker = false;
            pos += 3;
            continue;
        }
        if (!inComment) out += c;
        ++pos;
    }
    return out;
}

std::string RemoveScriptsCallback(const std::string& text, const std::string& /*block*/) {
    const std::string_view src = text;
    const std::size_t n = src.size();
    // Scripts are few and far between: the searches jump from one to the next, and the text
    // between them is copied whole.
    TextSearcher openings(src, "<SCRIPT", false);
    TextSearcher closings(src, "/SCRIPT>", false);
    std::string out;
    std::size_t pos = 0;
    while (pos < n) {
        const std::size_t open = openings.Find(pos);
        if (open == std::string::npos) break;
        if (out.empty()) out.reserve(n);
        out.append(src.data() + pos, open - pos);
        const std::size_t close = closings.Find(open);
        if (close == std::string::npos) return out;  // an unclosed script runs to the end
        pos = close + 8;
        // The line break that ends the closing tag's line goes with the block, and nothing else.
        if (pos < n && src[pos] == '\r') {
            ++pos;
            if (pos < n && src[pos] == '\n') ++pos;
        } else if (pos < n && src[pos] == '\n') {
            ++pos;
        }
    }
    if (pos < n) out.append(src.data() + pos, n - pos);
    return out;
}

std::string RemoveEventsCallback(const std::string& text, const std::string& /*block*/) {
    const std::string_view src = text;
    const std::size_t n = src.size();
    std::string out;
    out.reserve(n);
    std::size_t pos = 0;
    std::size_t copied = 0;  // start of the run not yet copied
    while (pos + 1 < n) {
        const char c = src[pos];
        if ((c != 'o' && c != 'O') || (src[pos + 1] != 'n' && src[pos + 1] != 'N')) {
            ++pos;
            continue;
        }
        std::size_t matched = 0;
        for (std::string_view pattern : kEventPatterns) {
            if (At(src, pos, pattern)) {
                matched = pattern.size();
                break;
            }
        }
        if (matched == 0) {
            ++pos;
            continue;
        }
        out.append(src.data() + copied, pos - copied);
        const std::size_t quote = src.find('"', pos + matched);
        pos = quote == std::string_view::npos ? n : quote + 1;
        copied = pos;
    }
    if (copied < n) out.append(src.data() + copied, n - copied);
    return out;
}

}  // namespace tavrik
