#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/OperationKey.h"
#include "engine/Queue.h"
#include "image/ImageClip.h"
#include "imaging/Codecs.h"
#include "imaging/Colour.h"
#include "imaging/Transforms.h"

namespace tavrik {

// The output names one conversion run has written so far, so that two queued files that map
// to the same name (a.bmp and a.gif to PNG) cannot overwrite each other's result, and the
// files of the run, so that no conversion overwrites another queued file (a.bmp to PNG while
// a.png waits in the queue).
class ConversionOutputs {
public:
    // Forgets every name: called when a run starts, with the files it will convert.
    void Begin(const std::vector<std::string>& queued) {
        outputs_.clear();
        queued_ = std::set<std::string>(queued.begin(), queued.end());
    }
    void Clear() { Begin({}); }
    // Throws TavrikError naming both sources when `output` was already written from another
    // source in this run, or is another file of the run.
    void Check(const std::string& output, const std::string& source) const;
    // Records that `output` was written from `source`.
    void Record(const std::string& output, const std::string& source) { outputs_[output] = source; }
    bool Wrote(const std::string& output) const { return outputs_.count(output) != 0; }

private:
    std::map<std::string, std::string> outputs_;
    std::set<std::string> queued_;
};

// The path a conversion to the format code writes for `path`: with `copy`, into `targetDir`
// (a "/" is added unless it ends in one) under the file's name, else beside the file; the
// extension (from the name's last "." on, a leading dot of a hidden file's name excepted)
// becomes "." + the code in lower case, or is appended to a name without one.
std::string ConvertedPath(const std::string& path, const std::string& code, bool copy,
                          const std::string& targetDir);

// The JPEG writer's keys of a conversion and the shadow's offsets, with their ranges.
const OperationKey& SmoothingKey();
const OperationKey& QualityKey();
const OperationKey& XOffsetKey();
const OperationKey& YOffsetKey();

// The writer settings of a CONVERT block.
struct ConvertRequest {
    const FormatInfo* format = nullptr;
    bool copy = false;
    std::string targetDir;
    SaveParams save;
};

struct ShadowRequest {
    TColor background = clWhite;
    double radius = 3;
    int xOffset = 3;
    int yOffset = 3;
};

struct ClipRequest {
    ClipEdge edge = ClipEdge::Top;
    int pixels = 0;
};

// An image operation's block read once per run: what is done to every file.
struct ImageRequest {
    enum class Kind { Transform, Convert, Shadow, Clip } kind = Kind::Transform;
    Transform transform = Transform::Invert;
    ConvertRequest convert;
    ShadowRequest shadow;
    ClipRequest clip;
};

// Reads the block's OPERATION and every value it needs; throws TavrikError for the first bad
// one, before any file is touched.
ImageRequest ReadImageRequest(const std::string& block);

// Applies the request to the image file: the work of ImageOperationCallback once the block is
// read. Returns the path the queue entry holds afterwards.
std::string ApplyImageRequest(const std::string& path, const ImageRequest& request,
                              ConversionOutputs* outputs = nullptr);

// The same in two steps, for a pass that stages files side by side: the new content is worked
// out and staged beside its file (safe on any thread; `outputs` is not touched), and the step
// returned puts it in place in the file's turn: a conversion's output name is checked against
// `outputs` first, then recorded and the source deleted.
FileCommit StageImageRequest(const std::string& path, const ImageRequest& request,
                             ConversionOutputs* outputs = nullptr);
// Resize in two steps likewise (see ResizeImageFile).
FileCommit StageResize(const std::string& path, const struct ResizeRequest& request);

// The path a conversion of `path` writes, after the refusals that come before the file is
// read: a name another file of the run takes (`outputs`, when given), an existing file.
std::string ConversionTarget(const std::string& path, const ConvertRequest& request,
                             const ConversionOutputs* outputs);

// Makes the folder of a conversion's copies, with its parents, when it is missing (`create`),
// or only checks that it can be made; throws "Cannot create the folder ..." when it cannot.
void RequireCopyFolder(const std::string& folder, bool create);

// The size a clip leaves of the picture in `path` (see ClipResultSize); the error of a clip that
// cannot be done names the file.
PixelSize ClippedFileSize(const std::string& path, PixelSize size, const ClipRequest& request);

// Reads every value of the block that the operation needs, as the callback does before it
// touches a file; throws TavrikError for the first bad one (the same for every file of a run).
void CheckImageOperationBlock(const std::string& block);

// File-pass callback of the image operations: applies the block's OPERATION (CONVERT,
// FLIP_VERTICAL, FLIP_HORIZONTAL, ROTATE90CW, ROTATE90CCW, ROTATE180, INVERT, SOFT_SHADOW,
// IMAGE_CLIP) to the image file and returns the path the queue entry holds afterwards (the
// converted file when a conversion replaces the source). Every number in the block is read
// before the file is touched; a file that cannot be decoded is left untouched and the error
// names it. `outputs`, when given, guards a conversion run against name collisions.
std::string ImageOperationCallback(const std::string& path, const std::string& block,
                                   ConversionOutputs* outputs = nullptr);

// The key names of the image operations' blocks (conversion, soft shadow, clip).
struct ImageKeys {
    static constexpr const char* kOperation = "OPERATION";
    static constexpr const char* kFormat = "FORMAT";
    static constexpr const char* kTargetType = "TARGET_TYPE";
    static constexpr const char* kTargetDir = "TARGET_DIR";
    static constexpr const char* kProgressive = "PROGRESSIVE";
    static constexpr const char* kSmoothing = "SMOOTHING";
    static constexpr const char* kQuality = "QUALITY";
    static constexpr const char* kTransparent = "TRANSPARENT";
    static constexpr const char* kTransparentColor = "TRANSPARENT_COLOR";
    static constexpr const char* kInterlaced = "INTERLACED";
    static constexpr const char* kFilter = "FILTER";
    static constexpr const char* kCompression = "COMPRESSION";
    static constexpr const char* kScalableBy = "SCALABLE_BY";
    static constexpr const char* kRadius = "RADIUS";
    static constexpr const char* kXOffset = "X_OFFSET";
    static constexpr const char* kYOffset = "Y_OFFSET";
    static constexpr const char* kColor = "COLOR";
    static constexpr const char* kClipFrom = "CLIP_FROM";
    static constexpr const char* kPixels = "PIXELS";
};

}  // namespace tavrik
