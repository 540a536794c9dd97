/*
 * Parses a signed decimal int by hand: leading spaces, one optional sign, then only digits. Every
 * other form, including trailing spaces, a bare sign or empty text, ends in Fail.
 */
#include "audio/IntegerValue.h"

#include <climits>

#include "engine/Errors.h"

namespace tavrik {

int IntegerValue(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    if (i == text.size()) Fail("'%s' is not a valid integer value", {text});
    long long value = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') Fail("'%s' is not a valid integer value", {text});
        value = value * 10 + (c - '0');
        // Capping the running value at INT_MAX + 1 lets "-2147483648" parse while keeping long
        // inputs from overflowing. "2147483648" gets past this cap and is then refused by the
        // range check after the sign is applied.
        if (value > static_cast<long long>(INT_MAX) + 1) {
            Fail("'%s' is not a valid integer value", {text});
        }
    }
    if (negative) value = -value;
    if (value > INT_MAX || value < INT_MIN) Fail("'%s' is not a valid integer value", {text});
    return static_cast<int>(value);
}

}  // namespace tavrik
