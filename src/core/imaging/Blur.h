#pragma once

#include <cstdint>

namespace tavrik {

// How far a blur of the radius reaches: pixels farther than this from a source pixel get
// nothing from it.
int BlurReach(double radius);

// Gaussian blur of one plane of 8-bit samples (width x height, no padding) in place. The
// radius is the reach of the kernel (three standard deviations); below 0.5 nothing changes.
// Samples beyond the edges count as 0, so a shape near the edge fades out rather than smear.
void GaussianBlurPlane(uint8_t* plane, int width, int height, double radius);

}  // namespace tavrik
