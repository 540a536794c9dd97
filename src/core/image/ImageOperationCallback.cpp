/*
 * Reads an image operation block into a request (convert, soft shadow, clip, or one of six
 * transforms) and either applies it at once or stages it. When staged, the new bytes are computed
 * ahead and a FileCommit closure writes them later. A conversion picks its output path from the
 * format code, refuses clashes through ConversionOutputs and existing files, then writes. When the
 * output replaces the source, it syncs the folder, lets the undo snapshot keep the source, and
 * deletes it. One ConversionOutputs is shared across the files of a run, so each conversion's
 * refusals depend on what the earlier ones recorded.
 */
#include "image/ImageOperationCallback.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>

#include "base/Errors.h"
#include "base/NumberText.h"
#include "engine/ParamBlock.h"
#include "image/ImageClip.h"
#include "image/ResizeImage.h"
#include "image/SoftShadow.h"
#include "imaging/Codecs.h"
#include "imaging/Colour.h"
#include "imaging/Transforms.h"
#include "platform/SafeFile.h"
#include "platform/SafeFileWriter.h"

namespace tavrik {

// Refuses an output already recorded for a different source. It also refuses an output that names
// another queued file, unless that name was itself written as an earlier output. A source
// converted to its own name passes both checks.
void ConversionOutputs::Check(const std::string& output, const std::string& source) const {
    auto it = outputs_.find(output);
    if (it != outputs_.end() && it->second != source) {
        Fail("%s and %s would both be converted to %s; %s was left as it is.",
             {it->second, source, output, source});
    }
    if (output != source && queued_.count(output) != 0 && outputs_.count(output) == 0) {
        Fail("%s would be converted over %s, which is queued too; %s was left as it is.",
             {source, output, source});
    }
}

// Only A-Z in the code is lowered. Example: "/a/b/photo.JPG" with code "PNG" gives
// "/a/b/photo.png", or "out/photo.png" as a copy into "out". ".profile" becomes ".profile.png".
std::string ConvertedPath(const std::string& path, const std::string& code, bool copy,
                          const std::string& targetDir) {
    std::string ext = "." + code;
    for (char& c : ext) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    const size_t slash = path.rfind('/');
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    std::string name = path.substr(nameStart);
    const size_t dot = name.rfind('.');
    // A leading dot marks a hidden file on this platform, not an extension.
    if (dot != std::string::npos && dot > 0) name.erase(dot);
    name += ext;
    if (!copy) return path.substr(0, nameStart) + name;
    std::string folder = targetDir;
    // An empty folder becomes "/".
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder + name;
}

// Each key is a function-local static, built once on first use and returned by reference.
const OperationKey& SmoothingKey() {
    static const OperationKey key =
        IntegerKey(ImageKeys::kSmoothing, "0", "JPG: smoothing factor 0 (none) to 100", 0, 100);
    return key;
}

const OperationKey& QualityKey() {
    static const OperationKey key = IntegerKey(ImageKeys::kQuality, "100", "JPG: quality 1 to 100", 1, 100);
    return key;
}

const OperationKey& XOffsetKey() {
    static const OperationKey key =
        IntegerKey(ImageKeys::kXOffset, "3", "horizontal shadow offset in pixels", -10000, 10000);
    return key;
}

const OperationKey& YOffsetKey() {
    static const OperationKey key =
        IntegerKey(ImageKeys::kYOffset, "3", "vertical shadow offset in pixels", -10000, 10000);
    return key;
}

namespace {

uint32_t ToRgb(TColor colour) {
    return ColorToRgb(colour);
}

ConvertRequest ReadConvertRequest(const std::string& block) {
    ConvertRequest r;
    const std::string code = ParamValue(block, ImageKeys::kFormat);
    r.format = FindFormat(FormatFromCode(code));
    if (!r.format) Fail("'%s' is not an image format code (JPG, GIF, PNG, BMP, ...).", {code});
    r.copy = ParamValue(block, ImageKeys::kTargetType) == "COPY";
    r.targetDir = ParamValue(block, ImageKeys::kTargetDir);
    if (r.copy && r.targetDir.empty()) {
        Fail("No folder is given for the converted copies (TARGET_DIR); nothing was converted.");
    }
    SaveParams& s = r.save;
    s.format = r.format->id;
    // A key left out keeps the writer's own default; a key given must be a number.
    auto integer = [&](const char* key) -> std::optional<int> {
        const std::string v = ParamValue(block, key);
        if (v.empty()) return std::nullopt;
        return ParseInteger(v);
    };
    switch (r.format->id) {
        case ImageFormat::Jpg: {
            s.progressive = ParamFlag(block, ImageKeys::kProgressive);
            if (integer(ImageKeys::kSmoothing)) s.smoothing = ReadIntegerKey(block, SmoothingKey());
            if (integer(ImageKeys::kQuality)) s.quality = ReadIntegerKey(block, QualityKey());
            break;
        }
        case ImageFormat::Gif:
            s.transparent = ParamFlag(block, ImageKeys::kTransparent);
            // The transparent colour is read only when the TRANSPARENT flag is set.
            if (*s.transparent) {
                s.transparentColor = ToRgb(StringToColor(ParamValue(block, ImageKeys::kTransparentColor)));
            }
            s.interlaced = ParamFlag(block, ImageKeys::kInterlaced);
            break;
        case ImageFormat::Png: {
            s.interlaced = ParamFlag(block, ImageKeys::kInterlaced);
            if (auto v = integer(ImageKeys::kFilter)) {
                // Other values leave the writer's row filter as it is.
                if (*v >= 0 && *v <= 2) s.pngFilter = static_cast<PngFilter>(*v);
            }
            if (auto v = integer(ImageKeys::kCompression)) {
                if (*v < 0 || *v > 9)
                    Fail("COMPRESSION must lie between 0 and 9, not %d.", {std::to_string(*v)});
                s.deflateLevel = *v;
            }
            break;
        }
        case ImageFormat::Tga:
            // TGA uses RLE only for COMPRESSION exactly "1".
            s.rle = ParamValue(block, ImageKeys::kCompression) == "1";
            break;
        case ImageFormat::Pcx:
            // PCX uses RLE when COMPRESSION is "0" or absent; any other value turns it off.
            s.rle =
                ParamValue(block, ImageKeys::kCompression) == "0" || ParamValue(block, ImageKeys::kCompression).empty();
            break;
        case ImageFormat::Jp2: {
            const std::string rate = ParamValue(block, ImageKeys::kCompression);
            if (!rate.empty()) {
                const double v = ParseDecimal(rate);
                // Written as a negation so that a rate that is not a number is refused too.
                if (!(v > 0.0 && v <= 1.0)) {
                    Fail("The JPEG 2000 compression rate must lie above 0 and at most 1, not %s.",
                         {rate});
                }
                s.rate = v;
            }
            if (auto v = integer(ImageKeys::kScalableBy)) {
                // Other values leave the progression unset.
                if (*v == 0 || *v == 1) s.progression = *v;
            }
            break;
        }
        default:
            break;
    }
    return r;
}

// The file a conversion writes, encoded.
std::string ConvertedBytes(const std::string& path, const std::string& out,
                           const ConvertRequest& r) {
    const Image image = LoadImage(path);
    // A copy may hold the first picture only; a replacement would lose the others.
    if (!r.copy) RequireSinglePicture(image, path);
    return EncodeImageFile(image, out, r.save);
}

// What follows the writing of a conversion's output; returns the queue entry's new path.
std::string FinishConversion(const std::string& path, const std::string& out,
                             const ConvertRequest& r, ConversionOutputs* outputs) {
    // Recorded first, so later Check and ConversionTarget calls see copies as well as
    // replacements.
    if (outputs) outputs->Record(out, path);
    // A copy leaves the source in place, so the queue entry keeps its path.
    if (r.copy) return path;
    // The converted file takes the source's place. Names that differ only in letter case are
    // two files here, so any other name than the source's own means the source goes.
    if (out == path) return out;
    // The source goes once its replacement is on disk (the content was synced when staged),
    // so that a crash never leaves neither.
    if (!SyncFolder(FolderOf(out))) {
        Fail("%s was converted to %s, but it could not be written to disk: %s; %s was kept.",
             {path, out, std::strerror(errno), path});
    }
    // The undo snapshot keeps the source (a link to its inode) before it goes.
    struct stat source;
    if (::lstat(path.c_str(), &source) == 0 && S_ISREG(source.st_mode)) {
        const std::string refused = AskBeforeDeleting(path, source);
        if (!refused.empty()) {
            Fail("%s was converted to %s, but the undo snapshot cannot keep it (%s); %s was kept.",
                 {path, out, refused, path});
        }
    }
    if (std::remove(path.c_str()) != 0) {
        Fail("%s was converted to %s, but could not be deleted: %s.",
             {path, out, std::strerror(errno)});
    }
    return out;
}

// Whether the conversion's output replaces a source that is then deleted.
bool DeletesSource(const std::string& path, const std::string& out, const ConvertRequest& r) {
    return !r.copy && out != path;
}

// Order: make the copy folder, run the name refusals, write the output, then finish (record, and
// for a replacement delete the source).
std::string Convert(const std::string& path, const ConvertRequest& r, ConversionOutputs* outputs) {
    if (r.copy) RequireCopyFolder(r.targetDir, true);
    const std::string out = ConversionTarget(path, r, outputs);
    StagedContent(out, ConvertedBytes(path, out, r), DeletesSource(path, out, r)).Commit();
    return FinishConversion(path, out, r, outputs);
}

// A conversion staged ahead: its output name's refusals depend on the files converted before
// it, so they are made in its turn, before anything else, as Convert makes them first.
FileCommit StageConversion(const std::string& path, const ConvertRequest& r,
                           ConversionOutputs* outputs) {
    // The bytes are encoded now, possibly on a worker. Any failure is captured rather than thrown,
    // so that the closure can make the name refusals in this file's turn before reporting it.
    const std::string out = ConvertedPath(path, r.format->code, r.copy, r.targetDir);
    std::shared_ptr<StagedContent> staged;
    std::exception_ptr failure;
    try {
        // Staged on a worker: the folder is made before the copy is staged in it.
        if (r.copy) RequireCopyFolder(r.targetDir, true);
        staged = std::make_shared<StagedContent>(out, ConvertedBytes(path, out, r),
                                                 DeletesSource(path, out, r));
    } catch (...) {
        failure = std::current_exception();
    }
    // The staged content is held by shared_ptr, so copies of the closure share one staged file.
    return [path, out, r, outputs, staged, failure] {
        // Its result is not needed; it runs for its refusals, which take precedence over a staging
        // failure.
        ConversionTarget(path, r, outputs);
        if (failure) std::rethrow_exception(failure);
        staged->Commit();
        return FinishConversion(path, out, r, outputs);
    };
}

// A file rewritten in its own place, staged ahead.
FileCommit StageInPlace(const std::string& path, const std::string& bytes) {
    auto staged = std::make_shared<StagedContent>(path, bytes);
    return [path, staged] {
        staged->Commit();
        return path;
    };
}

// Names must match exactly; nullopt means the operation is not a transform.
std::optional<Transform> TransformOf(const std::string& operation) {
    if (operation == "FLIP_VERTICAL") return Transform::FlipVertical;
    if (operation == "FLIP_HORIZONTAL") return Transform::FlipHorizontal;
    if (operation == "ROTATE90CW") return Transform::Rotate90Cw;
    if (operation == "ROTATE90CCW") return Transform::Rotate90Ccw;
    if (operation == "ROTATE180") return Transform::Rotate180;
    if (operation == "INVERT") return Transform::Invert;
    return std::nullopt;
}

std::string ShadowedBytes(const std::string& path, const ShadowRequest& r) {
    Image image = LoadImage(path);
    SoftShadowOnImage(image, r.background, r.radius, r.xOffset, r.yOffset);
    return WrittenBackBytes(image, path);
}

std::string ClippedBytes(const std::string& path, const ClipRequest& r) {
    Image image = LoadImage(path);
    // Called only for its check, so a bad count fails with the file's path before anything is
    // clipped.
    ClippedFileSize(path, {image.Width(), image.Height()}, r);
    ClipImage(image, r.edge, r.pixels);
    return WrittenBackBytes(image, path);
}

// The new content of a file the request rewrites in place.
std::string RewrittenBytes(const std::string& path, const ImageRequest& r) {
    switch (r.kind) {
        case ImageRequest::Kind::Transform:
            return TransformedImageBytes(path, r.transform);
        case ImageRequest::Kind::Shadow:
            return ShadowedBytes(path, r.shadow);
        case ImageRequest::Kind::Clip:
            return ClippedBytes(path, r.clip);
        case ImageRequest::Kind::Convert:
            break;
    }
    // Conversions reach this Fail because they write a new file rather than rewriting their own.
    Fail("'%s' is not an image operation that rewrites its file.", {path});
}

}  // namespace

// Refuses to write over a file that already exists unless this run wrote it. lstat is used, so a
// symbolic link at the output name counts as existing even when it dangles.
std::string ConversionTarget(const std::string& path, const ConvertRequest& r,
                             const ConversionOutputs* outputs) {
    const std::string out = ConvertedPath(path, r.format->code, r.copy, r.targetDir);
    if (outputs) outputs->Check(out, path);
    struct stat existing;
    if (out != path && ::lstat(out.c_str(), &existing) == 0 && !(outputs && outputs->Wrote(out))) {
        Fail("%s would be converted over %s, which already exists; %s was left as it is.",
             {path, out, path});
    }
    return out;
}

// Example: "/x/y/z/" is missing and only "/x" exists. Trailing slashes are stripped, "/x/y" fails
// with ENOENT, and "/x" succeeds. "/x" must then be a folder the process may write into and
// search, before create_directories makes the rest.
void RequireCopyFolder(const std::string& folder, bool create) {
    auto refuse = [&](int error) {
        Fail("Cannot create the folder %s: %s.", {folder, std::strerror(error)});
    };
    struct stat st;
    if (::stat(folder.c_str(), &st) == 0) {
        if (!S_ISDIR(st.st_mode)) refuse(ENOTDIR);
        return;  // its rights are the copy's writer's to check
    }
    // The nearest folder that exists must take the new ones.
    std::string existing = folder;
    int error = errno;
    while (error == ENOENT) {
        while (existing.size() > 1 && existing.back() == '/') existing.pop_back();
        const size_t slash = existing.rfind('/');
        existing = slash == std::string::npos ? "." : slash == 0 ? "/" : existing.substr(0, slash);
        error = ::stat(existing.c_str(), &st) == 0 ? 0 : errno;
        // The walk stops at "." or "/", which have no parent to try.
        if (existing == "." || existing == "/") break;
    }
    if (error != 0) refuse(error);
    if (!S_ISDIR(st.st_mode)) refuse(ENOTDIR);
    // Write and search rights are both needed to add entries to the folder.
    if (::access(existing.c_str(), W_OK | X_OK) != 0) refuse(errno);
    if (!create) return;
    std::error_code made;
    std::filesystem::create_directories(folder, made);
    // Another worker may have made it meanwhile.
    if (made && !std::filesystem::is_directory(folder)) refuse(made.value());
}

// Rethrows ClipResultSize's error with the file's path in front.
PixelSize ClippedFileSize(const std::string& path, PixelSize size, const ClipRequest& r) {
    try {
        return ClipResultSize(size, r.edge, r.pixels);
    } catch (const TavrikError& e) {
        Fail("%s: %s", {path, e.what()});
    }
}

// Each branch reads only its own keys; an OPERATION that names none of them throws.
ImageRequest ReadImageRequest(const std::string& block) {
    ImageRequest r;
    const std::string operation = ParamValue(block, ImageKeys::kOperation);
    if (operation == "CONVERT") {
        r.kind = ImageRequest::Kind::Convert;
        r.convert = ReadConvertRequest(block);
    } else if (operation == "SOFT_SHADOW") {
        r.kind = ImageRequest::Kind::Shadow;
        r.shadow.background = StringToColor(ParamValue(block, ImageKeys::kColor));
        r.shadow.radius = ParseDecimal(ParamValue(block, ImageKeys::kRadius));
        r.shadow.yOffset = ReadIntegerKey(block, YOffsetKey());
        r.shadow.xOffset = ReadIntegerKey(block, XOffsetKey());
    } else if (operation == "IMAGE_CLIP") {
        r.kind = ImageRequest::Kind::Clip;
        r.clip.edge = ClipEdgeFromText(ParamValue(block, ImageKeys::kClipFrom));
        r.clip.pixels = ParseInteger(ParamValue(block, ImageKeys::kPixels));
    } else if (auto transform = TransformOf(operation)) {
        r.kind = ImageRequest::Kind::Transform;
        r.transform = *transform;
    } else {
        Fail("'%s' is not an image operation.", {operation});
    }
    return r;
}

std::string ApplyImageRequest(const std::string& path, const ImageRequest& r,
                              ConversionOutputs* outputs) {
    // A conversion may return a new path; every other request rewrites its file and keeps the
    // path.
    if (r.kind == ImageRequest::Kind::Convert) return Convert(path, r.convert, outputs);
    WriteFileSafely(path, RewrittenBytes(path, r));
    return path;
}

// In-place rewrites are computed now and throw now; a conversion defers its failures to the
// returned closure.
FileCommit StageImageRequest(const std::string& path, const ImageRequest& r,
                             ConversionOutputs* outputs) {
    if (r.kind == ImageRequest::Kind::Convert) return StageConversion(path, r.convert, outputs);
    return StageInPlace(path, RewrittenBytes(path, r));
}

FileCommit StageResize(const std::string& path, const ResizeRequest& request) {
    return StageInPlace(path, ResizedImageBytes(path, request));
}

// Parses the block only for its errors; no file is read or written.
void CheckImageOperationBlock(const std::string& block) {
    ReadImageRequest(block);
}

// The immediate path: parse the block and apply it to one file, returning that file's path
// afterwards.
std::string ImageOperationCallback(const std::string& path, const std::string& block,
                                   ConversionOutputs* outputs) {
    return ApplyImageRequest(path, ReadImageRequest(block), outputs);
}

}  // namespace tavrik
