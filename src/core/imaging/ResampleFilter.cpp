/*
 * Defines the kernels as functions of distance in source pixels, and the fixed table that pairs
 * each ResampleFilterId with its method, kernel, support and widening flag. Each kernel takes the
 * absolute value first, so it is symmetric, and returns 0 from its support on, matching its row's
 * support. The table is a function-local static, so the span and row pointers handed out stay
 * valid for the whole run.
 */
#include "imaging/ResampleFilter.h"

#include <array>
#include <cmath>
#include <numbers>

namespace tavrik {

double TriangleKernel(double x) {
    x = std::fabs(x);
    return x < 1.0 ? 1.0 - x : 0.0;
}

// Smoothstep falloff 2|x|^3 - 3|x|^2 + 1: 1 at 0 and 0 at 1, with zero slope at both ends.
double HermiteKernel(double x) {
    x = std::fabs(x);
    return x < 1.0 ? (2.0 * x - 3.0) * x * x + 1.0 : 0.0;
}

// Quadratic B-spline; the pieces meet at 0.5, where 0.75 - 0.25 and 0.5 * 1 * 1 both give 0.5.
double BellKernel(double x) {
    x = std::fabs(x);
    if (x < 0.5) return 0.75 - x * x;
    if (x < 1.5) {
        const double t = x - 1.5;
        return 0.5 * t * t;
    }
    return 0.0;
}

// Cubic B-spline; at 1 the inner piece gives 0.5 - 1 + 2/3 = 1/6, as does t^3/6 with t = 1, so the
// pieces join.
double BSplineKernel(double x) {
    x = std::fabs(x);
    if (x < 1.0) return (0.5 * x - 1.0) * x * x + 2.0 / 3.0;
    if (x < 2.0) {
        const double t = 2.0 - x;
        return t * t * t / 6.0;
    }
    return 0.0;
}

namespace {

// Normalised sinc; the 0 case returns the limit 1 instead of dividing 0 by 0.
double Sinc(double x) {
    if (x == 0.0) return 1.0;
    const double px = std::numbers::pi * x;
    return std::sin(px) / px;
}

// The Mitchell-Netravali family of cubics with parameters b and c.
double Cubic(double x, double b, double c) {
    x = std::fabs(x);
    if (x < 1.0) {
        return ((12.0 - 9.0 * b - 6.0 * c) * x * x * x + (-18.0 + 12.0 * b + 6.0 * c) * x * x +
                (6.0 - 2.0 * b)) /
               6.0;
    }
    if (x < 2.0) {
        return ((-b - 6.0 * c) * x * x * x + (6.0 * b + 30.0 * c) * x * x +
                (-12.0 * b - 48.0 * c) * x + (8.0 * b + 24.0 * c)) /
               6.0;
    }
    return 0.0;
}

}  // namespace

double Lanczos3Kernel(double x) {
    x = std::fabs(x);
    return x < 3.0 ? Sinc(x) * Sinc(x / 3.0) : 0.0;
}

// At 0 the cubic gives (6 - 2b)/6, about 0.89 for b = 1/3, so unlike Catmull-Rom this kernel does
// not pass through the samples.
double MitchellKernel(double x) {
    return Cubic(x, 1.0 / 3.0, 1.0 / 3.0);
}

// Keys' cubic convolution with a = -0.5: interpolates (passes through the samples).
double CatmullRomKernel(double x) {
    return Cubic(x, 0.0, 0.5);
}

std::span<const ResampleFilterInfo> ResampleFilters() {
    using Id = ResampleFilterId;
    using M = ResampleMethod;
    // Rows follow the enum order so a row's index equals its id; Linear and Bilinear share the
    // triangle kernel and differ only in widening.
    static constexpr std::array<ResampleFilterInfo, 12> kFilters = {{
        {Id::None, "None", M::Stretch, nullptr, 0.5, false},
        {Id::Triangle, "Triangle", M::Convolution, TriangleKernel, 1.0, true},
        {Id::Hermite, "Hermite", M::Convolution, HermiteKernel, 1.0, true},
        {Id::Bell, "Bell", M::Convolution, BellKernel, 1.5, true},
        {Id::BSpline, "B-Spline", M::Convolution, BSplineKernel, 2.0, true},
        {Id::Lanczos3, "Lanczos 3", M::Convolution, Lanczos3Kernel, 3.0, true},
        {Id::Mitchell, "Mitchell", M::Convolution, MitchellKernel, 2.0, true},
        {Id::Nearest, "Nearest", M::Nearest, nullptr, 0.5, false},
        // Linear interpolation between the two nearest samples in each direction, also when
        // shrinking (what the name promises: fast, and aliasing on strong reductions).
        {Id::Linear, "Linear", M::Convolution, TriangleKernel, 1.0, false},
        {Id::FastLinear, "Fast Linear", M::FastLinear, nullptr, 1.0, false},
        // Bilinear and bicubic widen their kernels when shrinking, so reductions stay smooth.
        {Id::Bilinear, "Bilinear", M::Convolution, TriangleKernel, 1.0, true},
        {Id::Bicubic, "Bicubic", M::Convolution, CatmullRomKernel, 2.0, true},
    }};
    return kFilters;
}

const ResampleFilterInfo* FindResampleFilter(int position) {
    auto filters = ResampleFilters();
    if (position < 0 || position >= static_cast<int>(filters.size())) return nullptr;
    return &filters[position];
}

}  // namespace tavrik
