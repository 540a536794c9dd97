#pragma once

#include "imaging/Image.h"
#include "imaging/Selection.h"

namespace tavrik {

// Settings of the "Lens" page: a round lens laid on the picture. Its place and size are
// shares of the picture, so a preview on a reduced copy shows the same lens.
struct LensSettings {
    double centreX = 0.5;  // 0..1 of the width
    double centreY = 0.5;  // 0..1 of the height
    double radius = 0.4;   // share of the shorter side, 0..1
    int strength = 50;     // -100..100: positive magnifies the middle, negative shrinks it; 0 none

    static LensSettings Identity() { return {0.5, 0.5, 0.4, 0}; }
    bool IsIdentity() const { return strength == 0 || radius <= 0; }
};

// Settings of the "Wave" page: columns shifted up and down along a sine wave.
struct WaveSettings {
    double amplitude = 10;   // pixels, 0..; 0 no change
    double wavelength = 60;  // pixels from crest to crest, 1..
    double phase = 0;        // degrees where the wave starts at the left edge
    bool reflective = true;  // beyond the top and bottom the picture is mirrored; else the
                             // edge row repeats

    static WaveSettings Identity() { return {0, 60, 0, true}; }
    bool IsIdentity() const { return amplitude == 0; }
    // The same wave for a copy scaled by `factor` (a preview), since its sizes are in pixels.
    WaveSettings Scaled(double factor) const;
};

// Settings of the "Bump map" page: the picture's brightness taken as a height map, lit from one
// side, so it looks embossed into its own surface.
struct BumpMapSettings {
    double azimuth = 135;   // degrees the light comes from, counter-clockwise from the right
    double elevation = 45;  // degrees of the light above the surface, 1..90
    int depth = 50;         // 0..100: how high the bumps stand; 0 flat (no change)

    static BumpMapSettings Identity() { return {135, 45, 0}; }
    bool IsIdentity() const { return depth <= 0; }
};

// The lens: inside its circle each pixel shows a point nearer to (strength > 0) or farther
// from (strength < 0) the centre, the shift fading to nothing at the rim; bilinear reading.
// Alpha moves with the colours; only selected pixels change when there is a selection.
Image ApplyLens(const Image& source, const LensSettings& settings,
                const SelectionMask* selection = nullptr);

// The wave: each column moved vertically by amplitude * sin(360 * x / wavelength + phase),
// read between rows with linear interpolation; the canvas keeps its size. Alpha moves with the
// colours; only selected pixels change when there is a selection.
Image ApplyWave(const Image& source, const WaveSettings& settings,
                const SelectionMask* selection = nullptr);

// The bump map: each pixel's colour times the light its slope catches, relative to a flat
// surface (flat areas keep their colour, slopes facing the light brighten, the others darken).
// Alpha kept; only selected pixels change when there is a selection.
Image ApplyBumpMap(const Image& source, const BumpMapSettings& settings,
                   const SelectionMask* selection = nullptr);

}  // namespace tavrik
