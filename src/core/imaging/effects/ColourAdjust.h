#pragma once

#include "imaging/Image.h"
#include "imaging/Selection.h"

namespace tavrik {

// Settings of the "HSV" page.
struct HsvSettings {
    int hue = 0;         // -180..180 degrees added to the hue
    int saturation = 0;  // -100..100: -100 grey, 100 fully saturated
    int value = 0;       // -100..100: -100 black, 100 each pixel as bright as its hue allows

    static HsvSettings Identity() { return {}; }
    bool IsIdentity() const { return hue % 360 == 0 && saturation == 0 && value == 0; }
};

// Settings of the "HSL" page.
struct HslSettings {
    int hue = 0;         // -180..180 degrees added to the hue
    int saturation = 0;  // -100..100: -100 grey, 100 fully saturated
    int lightness = 0;   // -100..100: -100 black, 100 white

    static HslSettings Identity() { return {}; }
    bool IsIdentity() const { return hue % 360 == 0 && saturation == 0 && lightness == 0; }
};

// Settings of the "RGB" page: amounts added to each colour channel.
struct RgbSettings {
    int red = 0;  // -255..255
    int green = 0;
    int blue = 0;

    static RgbSettings Identity() { return {}; }
    bool IsIdentity() const { return red == 0 && green == 0 && blue == 0; }
};

// Hue, saturation and value adjustment. A positive saturation or value amount moves that
// share of the way to its maximum, a negative one that share of the way to zero. Grey images
// stay grey (only the value changes them). Alpha kept; only selected pixels change when there
// is a selection.
Image AdjustHsv(const Image& source, const HsvSettings& settings,
                const SelectionMask* selection = nullptr);

// Hue, saturation and lightness adjustment, as AdjustHsv with lightness moving towards white
// (positive) or black (negative).
Image AdjustHsl(const Image& source, const HslSettings& settings,
                const SelectionMask* selection = nullptr);

// Adds the amounts to the red, green and blue samples. A grey image becomes a colour image
// when the three amounts differ.
Image AdjustRgb(const Image& source, const RgbSettings& settings,
                const SelectionMask* selection = nullptr);

}  // namespace tavrik
