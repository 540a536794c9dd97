#pragma once

#include <array>
#include <string>
#include <string_view>

namespace tavrik {

// The attributes the Body Tag dialog edits, in the order they are written into the tag.
enum class BodyField {
    Background,  // background image
    BgColor,
    Text,
    Link,
    VLink,
    ALink,
    Style,
    TopMargin,
    LeftMargin,
};

// Number of BodyField values.
inline constexpr int kBodyFieldCount = 9;

// The attribute name of a field as written into the tag ("bgcolor").
std::string_view BodyFieldAttribute(BodyField field);

// The values of the fields, indexed by BodyField.
using BodyTagFields = std::array<std::string, kBodyFieldCount>;

// "<body", then ` name="value"` for every non-empty field in field order, then ">". With
// `intelliReference` the background is written as "?", which each page's run replaces with
// its own reference to the image.
std::string BuildBodyTag(const BodyTagFields& fields, bool intelliReference);

// The fields read back from a typed tag text: every tag in it is scanned and each field takes
// the value of its attribute (names in any case, every double quote removed; empty when
// absent; the last tag counts). False, leaving `fields` alone, while the text holds no whole
// tag yet (as while the first one is being typed).
bool ReadBodyTag(std::string_view tagText, BodyTagFields& fields);

// A colour as "#RRGGBB" with upper-case hexadecimal digits.
std::string ColourToHtml(int red, int green, int blue);

}  // namespace tavrik
