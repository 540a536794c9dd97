#pragma once

#include <QImage>

#include "imaging/Image.h"

namespace tavrik {

// The picture as a QImage for painting, made in one pass over the rows: opaque colour becomes
// RGB888 and opaque grey Grayscale8 (row copies), a picture with alpha becomes premultiplied
// ARGB32. An empty picture gives a null QImage.
QImage ToQImage(const Image& image);
// The same, taking over the pixel memory of an opaque picture instead of copying it (the QImage
// frees it); a picture with alpha is converted as above. `image` is left empty.
QImage ToQImage(Image&& image);

}  // namespace tavrik
