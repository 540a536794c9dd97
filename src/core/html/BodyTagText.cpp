/*
 * Converts between the BodyTagFields array and a "<body ...>" tag text, with BodyFieldAttribute
 * supplying each attribute name in BodyField order. ColourToHtml formats colour values for those
 * fields.
 */
#include "html/BodyTagText.h"

#include "html/HtmlParser.h"

namespace tavrik {

// The order of kNames must follow the BodyField values, because the enum value is the array index.
std::string_view BodyFieldAttribute(BodyField field) {
    static constexpr std::string_view kNames[kBodyFieldCount] = {
        "background", "bgcolor", "text",      "link",       "vlink",
        "alink",      "style",   "topmargin", "leftmargin",
    };
    return kNames[static_cast<int>(field)];
}

std::string BuildBodyTag(const BodyTagFields& fields, bool intelliReference) {
    std::string tag = "<body";
    for (int i = 0; i < kBodyFieldCount; ++i) {
        const auto field = static_cast<BodyField>(i);
        if (fields[i].empty()) continue;
        tag += ' ';
        tag += BodyFieldAttribute(field);
        tag += "=\"";
        // An empty background was skipped above, so "?" is written only for a set background.
        tag += (field == BodyField::Background && intelliReference) ? std::string("?") : fields[i];
        tag += '"';
    }
    tag += '>';
    return tag;
}

bool ReadBodyTag(std::string_view tagText, BodyTagFields& fields) {
    THtmlParser parser;
    parser.SetText(std::string(tagText));
    bool found = false;
    // Every tag found overwrites all fields, so the last tag wins and its missing attributes
    // become empty.
    while (parser.NextTag()) {
        found = true;
        const TTag* tag = parser.CurrentTag();
        for (int i = 0; i < kBodyFieldCount; ++i) {
            std::string value = tag->GetParam(BodyFieldAttribute(static_cast<BodyField>(i)));
            std::erase(value, '"');
            fields[i] = std::move(value);
        }
    }
    return found;
}

std::string ColourToHtml(int red, int green, int blue) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out = "#";
    for (int component : {red, green, blue}) {
        // Each component is masked to one byte: 300 becomes 44, written as "2C".
        component &= 0xFF;
        out += kHex[component >> 4];
        out += kHex[component & 0xF];
    }
    return out;
}

}  // namespace tavrik
