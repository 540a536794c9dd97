#include "html/ConversionOperations.h"

#include <charconv>
#include <utility>
#include <vector>

#include "base/Errors.h"
#include "base/NumberText.h"
#include "engine/ParamBlock.h"
#include "html/HtmlParser.h"
#include "html/ReferencePaths.h"
#include "html/StringRoutines.h"
#include "html/TagOperations.h"
#include "imaging/ImageHeader.h"
#include "platform/SafeFile.h"
#include "shell/Settings.h"

namespace tavrik {

namespace {

// The entity list as (entity, symbol) pairs in file order. A line is split at its first "=", so
// a symbol may itself be "="; lines without "=" carry no pair and are passed over.
std::vector<std::pair<std::string, std::string>> EntityPairs() {
    std::vector<std::string> lines;
    LoadListFile("CHARS", lines);
    std::vector<std::pair<std::string, std::string>> pairs;
    for (const auto& line : lines) {
        const std::size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        pairs.emplace_back(line.substr(0, eq), line.substr(eq + 1));
    }
    return pairs;
}

// Replaces, in one left-to-right pass, each occurrence of a pair's `from` text by its `to` text.
// At each position the first pair (in list order) that matches byte for byte wins; when none
// does, the first that matches through the upper-case table. Replaced text is never looked at
// again, so "&amp;lt;" decodes to "&lt;" and an inserted "<p>" is never escaped, whatever the
// order of the list.
std::string ReplacePairs(std::string_view text,
                         const std::vector<std::pair<std::string, std::string>>& pairs) {
    bool starts[256] = {};
    for (const auto& [from, to] : pairs) {
        if (from.empty()) continue;
        starts[static_cast<unsigned char>(UpperChar(from[0]))] = true;
        starts[static_cast<unsigned char>(LowerChar(from[0]))] = true;
        starts[static_cast<unsigned char>(from[0])] = true;
    }
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    std::size_t copied = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        if (!starts[static_cast<unsigned char>(text[pos])]) {
            ++pos;
            continue;
        }
        const std::pair<std::string, std::string>* hit = nullptr;
        for (const auto& pair : pairs) {
            if (!pair.first.empty() && text.compare(pos, pair.first.size(), pair.first) == 0) {
                hit = &pair;
                break;
            }
        }
        if (hit == nullptr) {
            for (const auto& pair : pairs) {
                if (!pair.first.empty() && MatchesAtNoCase(text, pos, pair.first)) {
                    hit = &pair;
                    break;
                }
            }
        }
        if (hit == nullptr) {
            ++pos;
            continue;
        }
        out.append(text.data() + copied, pos - copied);
        out += hit->second;
        pos += hit->first.size();
        copied = pos;
    }
    out.append(text.data() + copied, text.size() - copied);
    return out;
}

// A value enclosed in single quotes without its quotes; any other value as it is.
std::string WithoutSingleQuotes(std::string value) {
    if (value.size() >= 2 && value.front() == '\'' && value.back() == '\'') {
        return value.substr(1, value.size() - 2);
    }
    return value;
}

}  // namespace

int IntegerParam(const std::string& block, const std::string& key) {
    return ParseInteger(ParamValue(block, key));
}

std::string AsciiToHtmlCallback(const std::string& text, const std::string& /*block*/) {
    // Line breaks and symbols are replaced in the same pass, so the "<p>" put in for a line
    // break is never escaped by an entry for "<" and no entity is escaped twice.
    std::vector<std::pair<std::string, std::string>> pairs{{"\r\n", "<p>"}};
    for (auto& [entity, symbol] : EntityPairs()) pairs.emplace_back(symbol, entity);
    return ReplacePairs(text, pairs);
}

std::string HtmlToAsciiCallback(const std::string& text, const std::string& /*block*/) {
    std::string out = ReplaceAllText(text, "<hr>", std::string(35, '-'), false);
    out = ReplaceAllText(out, "<br>", "\r\n", false);
    out = StripAllTagsCallback(out, {});
    out = RemoveCommentsCallback(out, "REMOVEDIRECTIVES=1\r\n");
    return ReplacePairs(out, EntityPairs());
}

std::string DecreaseLevelCallback(const std::string& text, const std::string& block) {
    const int levels = IntegerParam(block, DecreaseLevelKeys::kLevels);
    // The dialog offers 0 to 100; a huge number would only build a giant prefix.
    if (levels > 100) {
        Fail("The number of levels must be at most 100, not %s", {std::to_string(levels)});
    }
    std::string prefix;
    for (int i = 0; i < levels; ++i) prefix += "../";

    THtmlParser parser;
    parser.SetText(text);
    while (parser.NextTag()) {
        TTag& tag = *parser.CurrentTag();
        for (std::size_t i = 0; i < tag.Params.Count(); ++i) {
            const std::string name = tag.Params.Names(i);
            const std::string upper = UpperCaseText(name);
            if (upper != "HREF" && upper != "SRC") continue;
            const std::string& entry = tag.Params.Strings(i);
            std::string value = TrimChar(std::string_view(entry).substr(name.size() + 1), '"');
            // A single-quoted reference loses its quotes too: putting the steps inside them
            // would break it.
            value = WithoutSingleQuotes(std::move(value));
            if (value.empty() || IsAbsoluteReference(value)) continue;
            // The entry at this index is rewritten, so a repeated attribute is changed once
            // each rather than the first one twice.
            tag.Params.SetStrings(i, name + "=\"" + prefix + value + "\"");
        }
    }
    return parser.TakeText();
}

std::string AddImageSizesCallback(const std::string& text, const std::string& block) {
    const bool wantWidth = ParamFlag(block, AddImageSizesKeys::kWidth);
    const bool wantHeight = ParamFlag(block, AddImageSizesKeys::kHeight);
    if (!wantWidth && !wantHeight) return text;
    const std::string page = ParamValue(block, "_FILENAME");

    THtmlParser parser;
    parser.SetText(text);
    while (parser.NextTag()) {
        TTag& tag = *parser.CurrentTag();
        if (tag.UpperName() != "IMG") continue;
        std::string reference = tag.GetParam("SRC");
        std::erase(reference, '"');
        reference = WithoutSingleQuotes(std::move(reference));
        if (reference.empty()) continue;
        // Looked up from the page's folder only; an absolute file path is taken as it is.
        std::string file = ResolveImagePath(page, reference);
        if (!RegularFileExists(file)) {
            if (reference.front() != '/' || !RegularFileExists(reference)) continue;
            file = reference;
        }
        const int width = wantWidth ? ReadImageWidth(file) : 0;
        const int height = wantHeight ? ReadImageHeight(file) : 0;
        // A file whose size cannot be read leaves its tag alone rather than collapsing the
        // image to zero pixels.
        if ((wantWidth && width <= 0) || (wantHeight && height <= 0)) continue;

        bool hasWidth = false, hasHeight = false;
        for (std::size_t i = 0; i < tag.Params.Count(); ++i) {
            const std::string upper = UpperCaseText(tag.Params.Names(i));
            hasWidth = hasWidth || upper == "WIDTH";
            hasHeight = hasHeight || upper == "HEIGHT";
        }
        if (wantWidth) {
            const std::string w = std::to_string(width);
            if (hasWidth) {
                tag.SetParam("WIDTH", w, true);
            } else {
                tag.Params.Add("width=\"" + w + "\"");
            }
        }
        if (wantHeight) {
            const std::string h = std::to_string(height);
            if (hasHeight) {
                tag.Params.SetValue("HEIGHT", "\"" + h + "\"");
            } else {
                tag.Params.Add("height=\"" + h + "\"");
            }
        }
    }
    return parser.TakeText();
}

}  // namespace tavrik
