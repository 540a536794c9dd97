#pragma once

#include <optional>
#include <string_view>

#include "imaging/Image.h"

namespace tavrik {

// A baseline JPEG at one eighth of its size each way (rounded up, as a 1/8 DCT-scaled decode
// gives it), made from the DC term of every block alone: the other 63 terms are only skipped, so
// a photo's thumbnail costs little more than a pass over its compressed bytes. Colour comes from
// the chroma blocks' DC terms too, which is more than a thumbnail shows.
//
// Empty for anything this does not handle: progressive, lossless or arithmetic coding, 12-bit
// samples, other than one or three components, RGB-coded three components, components in
// separate scans, and every sign of damage (a stream that ends early, a missing restart marker,
// a code no table holds). The caller then decodes the file with the full decoder, which gives
// the usual result or message; this never throws for bad input.
std::optional<Image> DecodeJpegEighth(std::string_view bytes);

}  // namespace tavrik
