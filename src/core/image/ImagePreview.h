#pragma once

#include <string>

#include "engine/Queue.h"
#include "image/ImageOperationCallback.h"
#include "image/ResizeImage.h"

namespace tavrik {

// Dry runs of the image operations. Each reads the file as the operation would (the whole
// picture is decoded, a JPEG at its smallest scale, so a file the run could not decode or would
// refuse fails here the same way), works out the size and format the run would write, checks
// that the output could be written, and writes nothing. The text is one line:
// "PATH: WxH FORMAT -> OUTPUT W'xH' FORMAT'".

// The preview of an OPERATION block's request (transforms, conversion, soft shadow, clip). A
// conversion records its output in `outputs` as the run would, so that two files of one dry
// run that would collide fail as they would in the run.
FilePreview PreviewImageRequest(const std::string& path, const ImageRequest& request,
                                ConversionOutputs* outputs = nullptr);

// The preview of a resize.
FilePreview PreviewResize(const std::string& path, const ResizeRequest& request);

// The size a resize gives the picture in `path`; throws what the resize of a copy of that
// picture in `writtenAs` would throw before writing (decoding errors name the copy).
PixelSize PreviewResizedSize(const std::string& path, const ResizeRequest& request,
                             const std::string& writtenAs);

// "PATH: WxH FORMAT -> OUTPUT W'xH' FORMAT'" with a line end.
std::string ImageChangeLine(const std::string& path, PixelSize size, ImageFormat format,
                            const std::string& output, PixelSize newSize, ImageFormat newFormat);

}  // namespace tavrik
