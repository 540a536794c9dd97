#pragma once

#include <span>
#include <string_view>

namespace tavrik {

// The twelve resampling filters, by the position written to the FILTER key.
enum class ResampleFilterId {
    None = 0,
    Triangle = 1,
    Hermite = 2,
    Bell = 3,
    BSpline = 4,
    Lanczos3 = 5,
    Mitchell = 6,
    Nearest = 7,
    Linear = 8,
    FastLinear = 9,
    Bilinear = 10,
    Bicubic = 11,
};

// How a filter turns source pixels into one output pixel.
enum class ResampleMethod {
    Stretch,      // picks the source pixel under the output pixel's top-left corner
    Nearest,      // picks the source pixel nearest the output pixel's centre
    Convolution,  // weighs the source pixels with the kernel (separable, float weights)
    FastLinear,   // two-by-two linear interpolation with 8-bit fixed-point weights
};

// One row of the filter table.
struct ResampleFilterInfo {
    ResampleFilterId id;
    const char* name;  // the text of the dialogs' "Filter:" lists
    ResampleMethod method;
    double (*kernel)(double x);  // weight at distance x (in source pixels); null unless Convolution
    double support;              // the kernel is zero from this distance on
    bool widened;  // when shrinking, the kernel is stretched by the scale so it averages
                   // every source pixel instead of skipping some (interpolations are not)
};

// The twelve filters in list order (index == static_cast<int>(id)).
std::span<const ResampleFilterInfo> ResampleFilters();

// The row of a FILTER position; nullptr when the position is outside 0..11.
const ResampleFilterInfo* FindResampleFilter(int position);

// The standard kernels behind the table, exposed for tests and the editor's previews.
double TriangleKernel(double x);
double HermiteKernel(double x);
double BellKernel(double x);
double BSplineKernel(double x);
double Lanczos3Kernel(double x);
double MitchellKernel(double x);
double CatmullRomKernel(double x);

}  // namespace tavrik
