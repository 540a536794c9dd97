/*
 * Converts the toolkit's colour values to and from text and to RGB. A plain TColor holds
 * 0x00BBGGRR; a system colour holds its index in the low byte with the high byte set to 0xFF. One
 * name table serves both directions, and values without a name are written and read as "$"
 * followed by hexadecimal. System colours resolve to RGB through a fixed classic desktop scheme.
 */
#include "imaging/Colour.h"

#include <array>
#include <cstdio>

#include "base/Errors.h"

namespace tavrik {

namespace {

// The 0xFF high byte is what ColorToRgb tests to tell a system index from a plain colour; for
// example, System(5) is 0xFF000005.
constexpr TColor System(int index) {
    return static_cast<TColor>(0xFF000000u | index);
}

// Both directions search this table front to back, so when two entries share a value,
// ColorToString returns the earlier name. Plain entries are 0x00BBGGRR, so clRed is 0x0000FF.
constexpr std::array<ColourName, 52> kNames = {{
    {"clBlack", 0x000000},
    {"clMaroon", 0x000080},
    {"clGreen", 0x008000},
    {"clOlive", 0x008080},
    {"clNavy", 0x800000},
    {"clPurple", 0x800080},
    {"clTeal", 0x808000},
    {"clGray", 0x808080},
    {"clSilver", 0xC0C0C0},
    {"clRed", 0x0000FF},
    {"clLime", 0x00FF00},
    {"clYellow", 0x00FFFF},
    {"clBlue", 0xFF0000},
    {"clFuchsia", 0xFF00FF},
    {"clAqua", 0xFFFF00},
    {"clWhite", 0xFFFFFF},
    {"clMoneyGreen", 0xC0DCC0},
    {"clSkyBlue", 0xF0CAA6},
    {"clCream", 0xF0FBFF},
    {"clMedGray", 0xA4A0A0},
    {"clScrollBar", System(0)},
    {"clBackground", System(1)},
    {"clActiveCaption", System(2)},
    {"clInactiveCaption", System(3)},
    {"clMenu", System(4)},
    {"clWindow", System(5)},
    {"clWindowFrame", System(6)},
    {"clMenuText", System(7)},
    {"clWindowText", System(8)},
    {"clCaptionText", System(9)},
    {"clActiveBorder", System(10)},
    {"clInactiveBorder", System(11)},
    {"clAppWorkSpace", System(12)},
    {"clHighlight", System(13)},
    {"clHighlightText", System(14)},
    {"clBtnFace", System(15)},
    {"clBtnShadow", System(16)},
    {"clGrayText", System(17)},
    {"clBtnText", System(18)},
    {"clInactiveCaptionText", System(19)},
    {"clBtnHighlight", System(20)},
    {"cl3DDkShadow", System(21)},
    {"cl3DLight", System(22)},
    {"clInfoText", System(23)},
    {"clInfoBk", System(24)},
    {"clHotLight", System(26)},
    {"clGradientActiveCaption", System(27)},
    {"clGradientInactiveCaption", System(28)},
    {"clMenuHighlight", System(29)},
    {"clMenuBar", System(30)},
    {"clNone", clNone},
    {"clDefault", clDefault},
}};

// The classic desktop scheme, 0xRRGGBB, by system colour index (0 to 30).
constexpr std::array<uint32_t, 31> kSystemRgb = {
    0xD4D0C8, 0x3A6EA5, 0x0A246A, 0x808080, 0xD4D0C8, 0xFFFFFF, 0x000000, 0x000000,
    0x000000, 0xFFFFFF, 0xD4D0C8, 0xD4D0C8, 0x808080, 0x0A246A, 0xFFFFFF, 0xD4D0C8,
    0x808080, 0x808080, 0x000000, 0xD4D0C8, 0xFFFFFF, 0x404040, 0xD4D0C8, 0x000000,
    0xFFFFE1, 0xB5B5B5, 0x000080, 0xA6CAF0, 0xC0C0C0, 0x316AC5, 0xD4D0C8,
};

// Folds only A to Z, so names compare without case and without any effect from the locale.
bool SameAscii(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A 32-bit integer in the toolkit's integer text: optional sign, then decimal digits or "$" (or
// "0x") and hexadecimal digits; hexadecimal may use all 32 bits (system colours are negative).
bool ParseColourNumber(std::string_view text, TColor& out) {
    size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    bool hex = false;
    if (i < text.size() && text[i] == '$') {
        hex = true;
        ++i;
    } else if (i + 1 < text.size() && text[i] == '0' &&
               (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        hex = true;
        i += 2;
    }
    // Text that is only a sign or a prefix, such as "-" or "$", is refused.
    if (i >= text.size()) return false;
    uint64_t value = 0;
    for (; i < text.size(); ++i) {
        int d = hex ? HexDigit(text[i]) : (text[i] >= '0' && text[i] <= '9' ? text[i] - '0' : -1);
        if (d < 0) return false;
        value = value * (hex ? 16 : 10) + d;
        // Checking after each digit stops long input before the 64-bit value can overflow. Decimal
        // may reach 0x80000000 so that "-2147483648" parses.
        if (value > (hex ? 0xFFFFFFFFull : 0x80000000ull)) return false;
    }
    // Refuses a positive decimal such as "2147483648", while "$80000000" is accepted because
    // hexadecimal may use all 32 bits.
    if (!hex && !negative && value > 0x7FFFFFFF) return false;
    uint32_t bits = static_cast<uint32_t>(value);
    // Two's-complement negation: "-1" gives 0xFFFFFFFF, and a negated hex value wraps the same
    // way.
    if (negative) bits = 0u - bits;
    out = static_cast<TColor>(bits);
    return true;
}

}  // namespace

std::span<const ColourName> ColourNames() {
    return kNames;
}

std::string ColorToString(TColor colour) {
    for (const auto& n : kNames) {
        if (n.value == colour) return n.name;
    }
    // An unnamed value prints as "$" and eight upper-case hex digits, e.g. 0x00123456 gives
    // "$00123456", which StringToColor reads back.
    char text[16];
    std::snprintf(text, sizeof text, "$%08X", static_cast<uint32_t>(colour));
    return text;
}

TColor StringToColor(std::string_view text) {
    // Names are tried before numbers and match in any case. Anything else must parse as a number,
    // or Fail throws.
    for (const auto& n : kNames) {
        if (SameAscii(text, n.name)) return n.value;
    }
    TColor value = 0;
    if (!ParseColourNumber(text, value)) Fail("'%s' is not a valid integer value", {text});
    return value;
}

uint32_t ColorToRgb(TColor colour) {
    const uint32_t bits = static_cast<uint32_t>(colour);
    if ((bits & 0xFF000000u) == 0xFF000000u) {
        // An index beyond the 31 entries of the scheme, e.g. 0xFF000040, gives black (0).
        const uint32_t index = bits & 0xFF;
        return index < kSystemRgb.size() ? kSystemRgb[index] : 0;
    }
    // 0x00BBGGRR to 0xRRGGBB.
    return ((bits & 0xFF) << 16) | (bits & 0xFF00) | ((bits >> 16) & 0xFF);
}

}  // namespace tavrik
