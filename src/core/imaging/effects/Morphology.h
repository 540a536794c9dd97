#pragma once

#include "imaging/Image.h"
#include "imaging/Selection.h"

namespace tavrik {

// The operations of the "Morph filters" page.
enum class MorphOperation {
    Erode,   // each sample the smallest in its window: dark areas grow
    Dilate,  // each sample the largest in its window: light areas grow
    Open,    // erode, then dilate: removes light specks smaller than the window
    Close,   // dilate, then erode: fills dark specks smaller than the window
    Median,  // each sample the median of its window: removes noise, keeps edges
};

// Largest window side the morph filters take.
inline constexpr int kMaxMorphWindow = 25;

// Settings of the "Morph filters" page.
struct MorphSettings {
    MorphOperation operation = MorphOperation::Erode;
    int windowSize = 3;  // side of the square window, odd, 1..kMaxMorphWindow; 1 no change

    static MorphSettings Identity() { return {MorphOperation::Erode, 1}; }
    bool IsIdentity() const { return windowSize <= 1; }
};

// The morphological filter over a square window centred on each pixel, each colour channel on
// its own; pixels beyond the edges repeat the edge. An even window size counts as the next odd
// one. Alpha kept; only selected pixels change when there is a selection.
Image MorphFilter(const Image& source, const MorphSettings& settings,
                  const SelectionMask* selection = nullptr);

}  // namespace tavrik
