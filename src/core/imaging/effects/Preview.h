#pragma once

#include "imaging/Image.h"

namespace tavrik {

// A copy of the image reduced to fit within maxWidth x maxHeight, proportions kept (each side
// at least one pixel), averaged so fine detail does not alias; the image itself when it fits
// already. Effect previews run on it, so a slider can be dragged on a large picture. The
// scale used is PreviewScale's; pixel-sized settings (a wave's amplitude) scale with it.
Image PreviewCopy(const Image& source, int maxWidth, int maxHeight);

// The factor (0..1] by which PreviewCopy reduces an image of this size.
double PreviewScale(int width, int height, int maxWidth, int maxHeight);

}  // namespace tavrik
