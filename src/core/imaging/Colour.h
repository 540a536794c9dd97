#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace tavrik {

// A colour as the dialogs and parameter blocks carry it: 0x00BBGGRR for a plain colour, or a
// system colour (high byte 0xFF, low byte the system colour index), clNone or clDefault.
using TColor = int32_t;

inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clNone = 0x1FFFFFFF;
inline constexpr TColor clDefault = 0x20000000;

// One named colour of the colour text.
struct ColourName {
    const char* name;  // "clWhite"
    TColor value;
};

// Every colour name, plain colours first, then the system colours, clNone and clDefault.
std::span<const ColourName> ColourNames();

// The colour text of a colour: its name where it has one ("clWhite"), otherwise "$" and eight
// upper-case hexadecimal digits ("$00336699": 00, blue, green, red).
std::string ColorToString(TColor colour);

// The colour of a colour text: a name (letter case ignored), "$" and hexadecimal digits, or a
// decimal number. Throws TavrikError "'%s' is not a valid integer value" for anything else.
TColor StringToColor(std::string_view text);

// The colour as 0xRRGGBB for drawing; system colours give the classic desktop scheme's values,
// clNone and clDefault their low 24 bits.
uint32_t ColorToRgb(TColor colour);

// The colour of red, green and blue samples.
constexpr TColor RgbToColor(uint8_t red, uint8_t green, uint8_t blue) {
    return static_cast<TColor>(red | (green << 8) | (blue << 16));
}

}  // namespace tavrik
