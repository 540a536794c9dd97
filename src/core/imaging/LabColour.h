#pragma once

namespace tavrik {

// CIE L*a*b* (L* 0..100, D65 reference white) to sRGB samples in 0..1, clamped: through XYZ
// and the sRGB primaries with the sRGB transfer curve, as other image readers convert it.
void LabToRgb(double l, double a, double b, double rgb[3]);

}  // namespace tavrik
