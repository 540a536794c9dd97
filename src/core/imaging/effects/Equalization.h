#pragma once

#include "imaging/Image.h"
#include "imaging/Selection.h"

namespace tavrik {

// Settings of the "Equalization" page.
struct EqualizationSettings {
    int amount = 100;         // 0..100: share of the equalized result mixed in; 0 no change
    bool perChannel = false;  // each channel its own histogram (shifts colours) or one for all

    static EqualizationSettings Identity() { return {0, false}; }
    bool IsIdentity() const { return amount <= 0; }
};

// Histogram equalization: samples are spread so that their histogram is as flat as it can
// be. With one histogram for all channels, greys stay grey and hues change least. Counted
// over the selected pixels and applied to them when there is a selection. Alpha kept.
Image Equalize(const Image& source, const EqualizationSettings& settings,
               const SelectionMask* selection = nullptr);

}  // namespace tavrik
