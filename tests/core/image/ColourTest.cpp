/*
 * Tests conversion between TColor values and text. ColorToString and StringToColor must round-trip
 * colour names and "$" plus eight hex digits, and StringToColor must also read other letter cases,
 * short hex and decimal. Text that is no colour is refused with a TavrikError. ColorToRgb and
 * RgbToColor are checked for the order of the colour bytes.
 */
#include "imaging/Colour.h"

#include <gtest/gtest.h>

#include "base/Errors.h"

namespace tavrik {
namespace {

TEST(ColourText, NamesAndHexadecimalTextGoBothWays) {
    struct Case {
        TColor colour;
        const char* text;
    };
    // Each pair must convert in both directions, so each value has exactly one text form.
    const Case cases[] = {
        {clWhite, "clWhite"},    {clBlack, "clBlack"},
        {0x0000FF, "clRed"},     {0xFF0000, "clBlue"},
        {0xF0CAA6, "clSkyBlue"}, {static_cast<TColor>(0xFF00000F), "clBtnFace"},
        {clNone, "clNone"},      {0x00336699, "$00336699"},  // blue 33, green 66, red 99
        {0x000001, "$00000001"}, {0x00ABCDEF, "$00ABCDEF"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ColorToString(c.colour), c.text);
        EXPECT_EQ(StringToColor(c.text), c.colour) << c.text;
    }
}

TEST(ColourText, EveryNamedColourReadsBackToItsName) {
    for (const auto& n : ColourNames()) EXPECT_EQ(ColorToString(StringToColor(n.name)), n.name);
}

TEST(ColourText, ReadsOtherSpellings) {
    struct Case {
        const char* text;
        TColor colour;
    };
    // Decimal text is read as a signed 32-bit value: 0xFF00000F is 2^32 − 16777201, so "-16777201"
    // gives the same bits as "$ff00000f".
    const Case cases[] = {
        {"CLWHITE", clWhite},
        {"clwhite", clWhite},
        {"$00ffffff", clWhite},
        {"$FFFFFF", clWhite},
        {"16777215", clWhite},
        {"0", clBlack},
        {"$ff00000f", static_cast<TColor>(0xFF00000F)},
        {"-16777201", static_cast<TColor>(0xFF00000F)},
    };
    for (const auto& c : cases) EXPECT_EQ(StringToColor(c.text), c.colour) << c.text;
}

TEST(ColourText, RefusesTextThatIsNoColour) {
    // Empty text, bare words, a lone "$", hex too wide, mixed digits, a "#" prefix and a decimal
    // beyond 32 bits all fail with the same message, which quotes the text.
    for (const char* text : {"", "white", "$", "$1FFFFFFFF", "12a", "#FFFFFF", "99999999999"}) {
        try {
            StringToColor(text);
            ADD_FAILURE() << text;
        } catch (const TavrikError& e) {
            EXPECT_EQ(std::string(e.what()),
                      std::string("'") + text + "' is not a valid integer value");
        }
    }
}

TEST(ColourText, ResolvesColoursToRgb) {
    // ColorToRgb puts red in the high byte: 0x00336699 holds red 0x99, so it becomes 0x996633.
    // RgbToColor takes red, green and blue and goes back.
    EXPECT_EQ(ColorToRgb(0x00336699), 0x996633u);
    EXPECT_EQ(ColorToRgb(clWhite), 0xFFFFFFu);
    EXPECT_EQ(ColorToRgb(StringToColor("clRed")), 0xFF0000u);
    EXPECT_EQ(ColorToRgb(StringToColor("clWindow")), 0xFFFFFFu);
    EXPECT_EQ(RgbToColor(0x99, 0x66, 0x33), 0x00336699);
}

}  // namespace
}  // namespace tavrik
