#pragma once

#include "imaging/Image.h"
#include "imaging/Selection.h"

namespace tavrik {

// What the "FFT" page does with the frequencies inside its region.
enum class FrequencyRegionMode {
    Keep,    // keep only the frequencies inside the region (low-pass when it surrounds the centre)
    Remove,  // remove the frequencies inside the region (high-pass around the centre, or a
             // notch that takes out a regular pattern)
};

// Settings of the "FFT" page. The region is a rectangle on the power spectrum image, in
// shares of its width and height (0..1); the zero frequency sits at its centre (0.5, 0.5).
// Each frequency goes with its mirror image through the centre, so the result stays real.
struct FftSettings {
    FrequencyRegionMode mode = FrequencyRegionMode::Remove;
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;

    static FftSettings Identity() { return {}; }
    bool IsIdentity() const;
};

// The power spectrum of the image's brightness as a grey picture of the same size: the
// logarithm of each frequency's magnitude, scaled so the strongest is white, with the zero
// frequency in the middle. What the page shows and the region is drawn on.
Image FftPowerSpectrum(const Image& source);

// Each colour channel transformed to frequencies (FFTW), the region kept or removed, and
// transformed back, rounded and clamped. Alpha kept; only selected pixels change when there
// is a selection.
Image ApplyFrequencyFilter(const Image& source, const FftSettings& settings,
                           const SelectionMask* selection = nullptr);

}  // namespace tavrik
