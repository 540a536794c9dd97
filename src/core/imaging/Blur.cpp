/*
 * Separable Gaussian blur. BlurReach turns a radius into a whole-pixel reach, and GaussianKernel
 * builds 2*reach+1 normalised weights with sigma a third of the radius. GaussianBlurPlane then
 * runs BlurLines across the rows and down the columns, in place.
 */
#include "imaging/Blur.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace tavrik {

int BlurReach(double radius) {
    if (!(radius >= 0.5)) return 0;  // also catches NaN
    // The reach rounds up: radius 1.2 gives 2, while 0.4 gives 0 and blurs nothing.
    return static_cast<int>(std::ceil(radius));
}

namespace {

std::vector<float> GaussianKernel(double radius, int reach) {
    const double sigma = radius / 3.0;
    std::vector<float> k(2 * reach + 1);
    double sum = 0;
    for (int i = -reach; i <= reach; ++i) {
        const double w = std::exp(-(i * i) / (2.0 * sigma * sigma));
        k[i + reach] = static_cast<float>(w);
        sum += w;
    }
    // Normalised to sum to 1, so a flat area away from the edges keeps its value.
    for (float& w : k) w = static_cast<float>(w / sum);
    return k;
}

// One direction: `count` lines of `length` samples, samples `step` apart, lines `next` apart.
void BlurLines(uint8_t* data, int count, int length, size_t step, size_t next,
               const std::vector<float>& kernel, int reach) {
    // The line buffer is padded with reach zeros on each side that are never written; this gives
    // the zero edges. Each line is copied out first, so in-place writes never feed later taps.
    std::vector<float> line(static_cast<size_t>(length) + 2 * reach, 0.0f);
    for (int l = 0; l < count; ++l) {
        uint8_t* p = data + l * next;
        for (int i = 0; i < length; ++i) line[i + reach] = p[i * step];
        for (int i = 0; i < length; ++i) {
            const float* src = &line[i];
            float acc = 0.0f;
            for (size_t k = 0; k < kernel.size(); ++k) acc += src[k] * kernel[k];
            // Adding 0.5 before truncating rounds to the nearest value.
            p[i * step] = static_cast<uint8_t>(std::clamp(acc + 0.5f, 0.0f, 255.0f));
        }
    }
}

}  // namespace

void GaussianBlurPlane(uint8_t* plane, int width, int height, double radius) {
    const int reach = BlurReach(radius);
    if (reach == 0 || width <= 0 || height <= 0) return;
    const std::vector<float> kernel = GaussianKernel(radius, reach);
    BlurLines(plane, height, width, 1, static_cast<size_t>(width), kernel, reach);
    BlurLines(plane, width, height, static_cast<size_t>(width), 1, kernel, reach);
}

}  // namespace tavrik
