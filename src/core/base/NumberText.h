#pragma once

#include <string_view>

namespace tavrik {

// A whole number as the dialogs' edits give it: leading spaces, an optional sign, decimal
// digits or "$" and hexadecimal digits, within 32 bits. Throws TavrikError
// "'%s' is not a valid integer value" for anything else (an empty text included).
int ParseInteger(std::string_view text);

// A decimal number: surrounding spaces, an optional sign, digits with "." or "," as decimal
// separator, an optional exponent. Throws TavrikError "'%s' is not a valid floating point
// value" for anything else, infinities and NaN included.
double ParseDecimal(std::string_view text);

}  // namespace tavrik
