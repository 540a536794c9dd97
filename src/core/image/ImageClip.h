#pragma once

#include <string_view>

#include "imaging/Image.h"
#include "imaging/Resample.h"

namespace tavrik {

// The edge a clip cuts from, in the order of the "Clip From:" list.
enum class ClipEdge { Top, Bottom, Left, Right };

// The edge of a CLIP_FROM value ("TOP", "BOTTOM", "LEFT", "RIGHT", exact); throws TavrikError
// for anything else.
ClipEdge ClipEdgeFromText(std::string_view text);

// The size a clip of `pixels` from the edge leaves of a picture of the given size. Throws
// TavrikError for a negative count or one larger than the clipped dimension.
PixelSize ClippedSize(PixelSize size, ClipEdge edge, int pixels);

// The size ClipImage leaves: ClippedSize, or the size as it was when the whole dimension is
// clipped. Throws as ClippedSize.
PixelSize ClipResultSize(PixelSize size, ClipEdge edge, int pixels);

// Cuts `pixels` rows or columns off the edge, keeping the rest where it was. Clipping the
// whole dimension leaves the image unchanged; a negative count or one beyond the dimension
// throws TavrikError and leaves the image unchanged.
void ClipImage(Image& image, ClipEdge edge, int pixels);

}  // namespace tavrik
