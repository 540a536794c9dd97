#pragma once

#include <cstdint>

#include "imaging/Image.h"

namespace tavrik {

// Settings of the "Rotate" page.
struct RotateSettings {
    double angle = 0;                // degrees, counter-clockwise; any value (taken modulo 360)
    uint32_t background = 0xFFFFFF;  // 0xRRGGBB of the corners the turned picture leaves bare
    bool growCanvas = true;  // the canvas grows to hold the whole picture, or keeps its size
                             // and the corners are clipped
    bool transparentBackground = false;  // bare corners transparent (always so when the image
                                         // has alpha)

    static RotateSettings Identity() { return {}; }
    bool IsIdentity() const;
};

// The image turned about its centre by any angle, antialiased (bilinear, and the outline
// blended with the background). Quarter turns are exact pixel moves. The file parameters are
// kept. A selection does not apply: the whole picture turns. Throws TavrikError when the grown
// canvas would pass the image size limits.
Image RotateAnyAngle(const Image& source, const RotateSettings& settings);

}  // namespace tavrik
