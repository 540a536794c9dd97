/*
 * Converts a CIE L*a*b* colour to clamped sRGB. L* gives Y directly, and a* and b* shift the f
 * value for X and Z. The D65 white scales X and Z, a matrix gives linear RGB, and the sRGB curve
 * encodes it.
 */
#include "imaging/LabColour.h"

#include <algorithm>
#include <cmath>

namespace tavrik {

namespace {

constexpr double kEpsilon = 216.0 / 24389.0;
constexpr double kKappa = 24389.0 / 27.0;
// D65 white.
constexpr double kWhiteX = 0.95047, kWhiteZ = 1.08883;

// Inverse of the CIE f curve: the cube above epsilon, the linear segment below. Both halves give
// 216/24389 at t = 6/29, so the curve has no jump.
double InverseF(double t) {
    const double cube = t * t * t;
    return cube > kEpsilon ? cube : (116 * t - 16) / kKappa;
}

double Encoded(double linear) {
    const double v =
        linear <= 0.0031308 ? 12.92 * linear : 1.055 * std::pow(linear, 1 / 2.4) - 0.055;
    return std::clamp(v, 0.0, 1.0);
}

}  // namespace

void LabToRgb(double l, double a, double b, double rgb[3]) {
    const double fy = (l + 16) / 116;
    const double x = kWhiteX * InverseF(fy + a / 500);
    const double y = l > kKappa * kEpsilon ? fy * fy * fy : l / kKappa;
    const double z = kWhiteZ * InverseF(fy - b / 200);
    rgb[0] = Encoded(3.2404542 * x - 1.5371385 * y - 0.4985314 * z);
    rgb[1] = Encoded(-0.9692660 * x + 1.8760108 * y + 0.0415560 * z);
    rgb[2] = Encoded(0.0556434 * x - 0.2040259 * y + 1.0572252 * z);
}

}  // namespace tavrik
