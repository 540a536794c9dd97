#include "image/ImagePreview.h"

#include <filesystem>

#include "image/ImageClip.h"
#include "image/SoftShadow.h"
#include "imaging/Codecs.h"
#include "imaging/ImageHeader.h"
#include "platform/SafeFile.h"
#include "platform/WriteCheck.h"

namespace tavrik {

namespace {

// A picture as a dry run reads it: decoded (a JPEG at its smallest scale, which still reads
// all of its data) and its full size.
struct InspectedImage {
    Image image;
    PixelSize size;
};

// `name` is the file the errors of decoding name: the one the run decodes.
InspectedImage Inspect(const std::string& path, const std::string& name) {
    LoadOptions options;
    const bool jpeg = SniffImageFormat(path) == ImageFormat::Jpg;
    if (jpeg) {
        options.minWidth = 1;
        options.minHeight = 1;
        options.keepMarkers = false;
    }
    InspectedImage inspected{DecodeImage(ReadFileBytes(path), name, options), {}};
    inspected.size = {inspected.image.Width(), inspected.image.Height()};
    if (jpeg) {
        const ImageSize header = ReadImageSize(path);
        if (header.width > 0 && header.height > 0) inspected.size = {header.width, header.height};
    }
    return inspected;
}

std::string SizeText(PixelSize size) {
    return std::to_string(size.width) + "x" + std::to_string(size.height);
}

std::string FormatCode(ImageFormat format) {
    const FormatInfo* info = FindFormat(format);
    return info ? info->code : "?";
}

// A picture rewritten in its own file at a new size: the checks of WriteImageBack.
FilePreview RewrittenInPlace(const std::string& path, const InspectedImage& inspected,
                             PixelSize newSize) {
    RequireSinglePicture(inspected.image, path);
    CheckWritable(path);
    const ImageFormat loaded = inspected.image.Params().format;
    FilePreview preview;
    preview.text = ImageChangeLine(path, inspected.size, loaded, path, newSize,
                                   WrittenBackFormat(path, loaded));
    return preview;
}

PixelSize ResizedSize(const InspectedImage& inspected, const ResizeRequest& request) {
    const PixelSize target = ResizeTargetSize(inspected.size, request);
    CheckResampleSize(target.width, target.height);
    return target;
}

PixelSize TransformedSize(PixelSize size, Transform transform) {
    const bool turned = transform == Transform::Rotate90Cw || transform == Transform::Rotate90Ccw;
    return turned ? PixelSize{size.height, size.width} : size;
}

FilePreview PreviewConversion(const std::string& path, const ConvertRequest& r,
                              ConversionOutputs* outputs) {
    // A missing folder for the copies is made by the run: only whether it can be is checked.
    if (r.copy) RequireCopyFolder(r.targetDir, false);
    const std::string out = ConversionTarget(path, r, outputs);
    const InspectedImage inspected = Inspect(path, path);
    // A copy may hold the first picture only; a replacement would lose the others.
    if (!r.copy) RequireSinglePicture(inspected.image, path);
    // The source's folder takes the replacement, so it may also lose the source.
    if (!r.copy || std::filesystem::is_directory(r.targetDir)) CheckWritable(out);
    if (outputs) outputs->Record(out, path);
    FilePreview preview;
    preview.text = ImageChangeLine(path, inspected.size, inspected.image.Params().format, out,
                                   inspected.size, r.format->id);
    if (!r.copy) preview.newPath = out;
    // Said, as a new user does not expect it: the converted file takes the source's place.
    if (!r.copy && out != path)
        preview.text.insert(preview.text.size() - 1, " (the source is removed)");
    return preview;
}

}  // namespace

std::string ImageChangeLine(const std::string& path, PixelSize size, ImageFormat format,
                            const std::string& output, PixelSize newSize, ImageFormat newFormat) {
    return path + ": " + SizeText(size) + " " + FormatCode(format) + " -> " + output + " " +
           SizeText(newSize) + " " + FormatCode(newFormat) + "\n";
}

FilePreview PreviewImageRequest(const std::string& path, const ImageRequest& r,
                                ConversionOutputs* outputs) {
    if (r.kind == ImageRequest::Kind::Convert) return PreviewConversion(path, r.convert, outputs);
    const InspectedImage inspected = Inspect(path, path);
    PixelSize newSize = inspected.size;
    switch (r.kind) {
        case ImageRequest::Kind::Transform:
            newSize = TransformedSize(inspected.size, r.transform);
            break;
        case ImageRequest::Kind::Shadow:
            newSize = SoftShadowSize(inspected.size, inspected.image.IsBilevel(), r.shadow.radius,
                                     r.shadow.xOffset, r.shadow.yOffset);
            break;
        case ImageRequest::Kind::Clip:
            newSize = ClippedFileSize(path, inspected.size, r.clip);
            break;
        case ImageRequest::Kind::Convert:
            break;
    }
    return RewrittenInPlace(path, inspected, newSize);
}

FilePreview PreviewResize(const std::string& path, const ResizeRequest& request) {
    const InspectedImage inspected = Inspect(path, path);
    return RewrittenInPlace(path, inspected, ResizedSize(inspected, request));
}

PixelSize PreviewResizedSize(const std::string& path, const ResizeRequest& request,
                             const std::string& writtenAs) {
    const InspectedImage inspected = Inspect(path, writtenAs);
    const PixelSize size = ResizedSize(inspected, request);
    RequireSinglePicture(inspected.image, writtenAs);
    return size;
}

}  // namespace tavrik
