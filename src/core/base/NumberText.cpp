/*
 * Strict parsers for dialog text: each accepts only its whole input and otherwise calls Fail with
 * the original text.
 */
#include "base/NumberText.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>

#include "base/Errors.h"

namespace tavrik {

int ParseInteger(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    bool negative = false;
    // At most one sign, and it must come before "$": "$-1" fails.
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    bool hex = false;
    if (i < text.size() && text[i] == '$') {
        hex = true;
        ++i;
    }
    // Nothing left after spaces, sign or "$" fails: "", "-" and "$" are all rejected.
    bool ok = i < text.size();
    int64_t value = 0;
    for (; ok && i < text.size(); ++i) {
        const char c = text[i];
        int d = -1;
        if (c >= '0' && c <= '9') d = c - '0';
        if (hex && c >= 'a' && c <= 'f') d = c - 'a' + 10;
        if (hex && c >= 'A' && c <= 'F') d = c - 'A' + 10;
        if (d < 0) ok = false;
        value = value * (hex ? 16 : 10) + d;
        // Checked after every digit, so the int64 cannot overflow; 0x80000000 lets "-2147483648"
        // through, and the positive limit is checked below.
        if (value > (hex ? int64_t{0xFFFFFFFF} : int64_t{0x80000000})) ok = false;
    }
    if (ok && hex) {
        // Hexadecimal text may use all 32 bits.
        const uint32_t bits = static_cast<uint32_t>(value);
        // Negation is done on the 32 bits: "$FFFFFFFF" and "-$1" both give -1.
        return static_cast<int>(negative ? 0u - bits : bits);
    }
    if (ok && !negative && value > INT32_MAX) ok = false;
    if (!ok) Fail("'%s' is not a valid integer value", {text});
    return static_cast<int>(negative ? -value : value);
}

double ParseDecimal(std::string_view text) {
    std::string s(text);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    size_t start = s.find_first_not_of(' ');
    bool ok = start != std::string::npos;
    double value = 0;
    if (ok) {
        s.erase(0, start);
        for (char& c : s) {
            // Replaced in place, so "1,5" parses as 1.5, while "1,5,5" fails because from_chars
            // stops before the end.
            if (c == ',') c = '.';
            // Only plain decimal notation: no hexadecimal floats, infinities or NaN.
            const bool allowed =
                (c >= '0' && c <= '9') || c == '.' || c == '+' || c == '-' || c == 'e' || c == 'E';
            if (!allowed) ok = false;
        }
    }
    // from_chars takes no leading "+", so one is removed here; a second one makes the next test
    // fail ("++1").
    if (ok && s[0] == '+') s.erase(0, 1);
    if (ok && !s.empty() && s[0] != '+') {
        // from_chars ignores the process locale, which the desktop toolkit may have changed.
        auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
        // Out-of-range values report an error code; isfinite rejects any infinite result.
        ok = ec == std::errc() && end == s.data() + s.size() && std::isfinite(value);
    } else {
        ok = false;
    }
    if (!ok) Fail("'%s' is not a valid floating point value", {text});
    return value;
}

}  // namespace tavrik
