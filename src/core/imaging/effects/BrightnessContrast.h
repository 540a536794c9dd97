#pragma once

#include "imaging/Image.h"
#include "imaging/Selection.h"

namespace tavrik {

// Settings of the "Contrast" page.
struct ContrastSettings {
    int brightness = 0;  // -100..100: percent of the full range added to every sample
    int contrast = 0;    // -100..100: -100 flat grey, 0 unchanged, 100 a hard threshold at mid-grey

    static ContrastSettings Identity() { return {}; }
    bool IsIdentity() const { return brightness == 0 && contrast == 0; }
};

// Brightness and contrast: each colour sample v becomes (v - 127.5) * slope + 127.5 plus the
// brightness, slope = tan((contrast + 100) * pi / 400), so the mid-grey stays where it is as
// contrast changes. Alpha is kept. Only the selected pixels change when there is a selection.
Image AdjustContrast(const Image& source, const ContrastSettings& settings,
                     const SelectionMask* selection = nullptr);

}  // namespace tavrik
