/*
 * Registers the Images rows of the operation table: the flips and rotations, resize, invert,
 * format conversion, slide show, soft shadow and clip, in the order they are added here. Most
 * file-pass rows get three ways to run the same work. A plain per-file callback reads the block
 * for each file. A staged binder reads the block once into a request and returns a callback for
 * the pass's workers. A preview binder builds the same request for a dry run. A check reads the
 * block before the first file, so a bad value stops the run early. The conversion row's lambdas
 * all capture one shared ConversionOutputs; its check clears it and beginRun fills it with the
 * run's files.
 */
#include "image/ImageOperations.h"

#include <memory>

#include "base/Errors.h"
#include "engine/OperationTable.h"
#include "image/ImageOperationCallback.h"
#include "image/ImagePreview.h"
#include "image/ResizeImage.h"
#include "image/SlideShow.h"
#include "image/SlideShowPreview.h"
#include "imaging/Image.h"
#include "imaging/ResampleFilter.h"

namespace tavrik {

namespace {

// Joins the codes of every entry of ImageFormats(), in that order, with ", " for the FORMAT key's
// description; an empty format list gives an empty string.
std::string FormatCodes() {
    std::string codes;
    for (const auto& f : ImageFormats()) {
        if (!codes.empty()) codes += ", ";
        codes += f.code;
    }
    return codes;
}

// A check that reads the block as the callback will, so a bad value stops the run before the
// first file.
std::string CheckBlock(const std::string& block) {
    // Only TavrikError is turned into its message, and an empty string means the block passed; any
    // other exception leaves this function.
    try {
        CheckImageOperationBlock(block);
    } catch (const TavrikError& e) {
        return e.what();
    }
    return {};
}

}  // namespace

void RegisterImageOperations(OperationTable& table) {
    using M = FileMode;
    using P = PassKind;
    // Shared by the fixed transforms, invert, soft shadow and clip; it passes no
    // ConversionOutputs, so these rows have no name-collision guard.
    const FileCallback transform = [](const std::string& path, const std::string& block) {
        return ImageOperationCallback(path, block);
    };
    // The block is read once per run; every file gets the same request, staged on the pass's
    // workers.
    const auto bindRequest = [](const std::string& block) -> StagedFileCallback {
        // ReadImageRequest runs when the block is bound, not per file, so a bad block throws
        // before any staged callback exists. Every call uses the captured copy of the request, and
        // the block argument is ignored.
        return [request = ReadImageRequest(block)](const std::string& path, const std::string&) {
            return StageImageRequest(path, request);
        };
    };
    const auto bindPreview = [](const std::string& block) -> PreviewCallback {
        return [request = ReadImageRequest(block)](const std::string& path) {
            return PreviewImageRequest(path, request);
        };
    };
    // The six texts of one fixed row; `operation` becomes the OPERATION value written into the
    // row's fixed lines.
    struct Fixed {
        const char *command, *title, *operation, *progress, *done, *help;
    };
    const Fixed fixed[] = {
        {"flip-vertical", "Flip Vertical", "FLIP_VERTICAL", "Flipping Vertically...",
         "Done Flipping Vertically.", "Mirrors every image top to bottom."},
        {"flip-horizontal", "Flip Horizontal", "FLIP_HORIZONTAL", "Flipping Horizontally...",
         "Done Flipping Horizontally.", "Mirrors every image left to right."},
        {"rotate-90-cw", "Rotate 90 CW", "ROTATE90CW", "Rotating 90 CW...", "Done Rotating 90 CW.",
         "Turns every image a quarter turn clockwise (width and height swap)."},
        {"rotate-90-ccw", "Rotate 90 CCW", "ROTATE90CCW", "Rotating 90 CCW...",
         "Done Rotating 90 CCW.", "Turns every image a quarter turn counter-clockwise."},
        {"rotate-180", "Rotate 180", "ROTATE180", "Rotating 180...", "Done Rotating 180.",
         "Turns every image upside down."},
    };
    // Captures by reference, which is only valid because addFixed is called within this function;
    // the callbacks themselves are copied into each Operation.
    auto addFixed = [&](const Fixed& f) {
        Operation op = MakeRow(M::Images, P::File, f.command, f.title, f.title, f.progress, f.done);
        // For flip-vertical this gives "OPERATION=FLIP_VERTICAL\r\n", so the block that
        // ImageOperationCallback and ReadImageRequest read names the operation even though the row
        // has no OPERATION key.
        op.fixedLines = std::string(ImageKeys::kOperation) + "=" + f.operation + "\r\n";
        op.help = std::string(f.help) +
                  " JPEG files are turned without recompression where their size allows.";
        op.fileCallback = transform;
        op.bindStagedFile = bindRequest;
        op.bindPreview = bindPreview;
        op.check = CheckBlock;
        op.snapshot = SnapshotKind::Linked;  // each picture is written anew and renamed over
        table.Add(std::move(op));
    };
    // Rows are added in array order, and invert is added later, after resize.
    for (const auto& f : fixed) addFixed(f);

    Operation resize = MakeRow(M::Images, P::File, "resize", "Resize", "Resize Image",
                               "Resizing images...", "Done resizing images.");
    resize.fileCallback = ResizeImageCallback;
    resize.snapshot = SnapshotKind::Linked;
    // Reads the resize block once per run, as bindRequest does for the OPERATION blocks.
    resize.bindStagedFile = [](const std::string& block) -> StagedFileCallback {
        return [request = ReadResizeRequest(block)](const std::string& path, const std::string&) {
            return StageResize(path, request);
        };
    };
    resize.bindPreview = [](const std::string& block) -> PreviewCallback {
        return [request = ReadResizeRequest(block)](const std::string& path) {
            return PreviewResize(path, request);
        };
    };
    resize.keys = ResizeOperationKeys();
    resize.help =
        "Scales every image to a new size, in pixels or percent, or to fit a box keeping its "
        "aspect ratio, and writes it back in its own format.";
    // The same shape as CheckBlock, but over ReadResizeRequest, so a bad WIDTH, HEIGHT, unit or
    // FILTER is reported before any file is touched.
    resize.check = [](const std::string& block) -> std::string {
        try {
            ReadResizeRequest(block);
        } catch (const TavrikError& e) {
            return e.what();
        }
        return {};
    };
    table.Add(std::move(resize));

    // Goes through addFixed like the flips and rotations, so invert gets the same callbacks,
    // snapshot kind and JPEG note in its help.
    addFixed({"invert", "Invert", "INVERT", "Inverting...", "Done Inverting.",
              "Makes every image its negative."});

    // The output names of the conversion run in progress; the check starts every run.
    auto outputs = std::make_shared<ConversionOutputs>();
    Operation convert =
        MakeRow(M::Images, P::File, "convert-image-format", "Convert Image Format",
                "Convert Image Format", "Converting Images...", "Done Converting Images.");
    // Undoable: a source the conversion replaces is linked into the snapshot before it goes.
    convert.snapshot = SnapshotKind::Linked;
    // Every lambda holds a copy of the shared_ptr, so the ConversionOutputs lives as long as any
    // of them, and all of them write to the one object.
    convert.fileCallback = [outputs](const std::string& path, const std::string& block) {
        return ImageOperationCallback(path, block, outputs.get());
    };
    // The output names are checked and recorded as each file's turn comes, on the pass's
    // thread.
    convert.bindStagedFile = [outputs](const std::string& block) -> StagedFileCallback {
        // Both `outputs` and the request are captured. StageImageRequest leaves `outputs` alone
        // while staging, and checks and records the name only in the commit step it returns.
        return [outputs, request = ReadImageRequest(block)](const std::string& path,
                                                            const std::string&) {
            return StageImageRequest(path, request, outputs.get());
        };
    };
    // A dry run records its outputs in the same object, so two files of one preview that map to
    // one name fail as they would in the run.
    convert.bindPreview = [outputs](const std::string& block) -> PreviewCallback {
        return [outputs, request = ReadImageRequest(block)](const std::string& path) {
            return PreviewImageRequest(path, request, outputs.get());
        };
    };
    // The FORMAT description is built once, here, from the formats known at registration.
    convert.keys = {
        {ImageKeys::kFormat, KeyType::Text, "", "target format code: " + FormatCodes(), {}},
        {ImageKeys::kTargetType,
         KeyType::Text,
         "REPLACE",
         "REPLACE: the converted file replaces the source; COPY: a copy in TARGET_DIR",
         {}},
        {ImageKeys::kTargetDir, KeyType::Path, "", "folder of the copies (TARGET_TYPE=COPY)", {}},
        {ImageKeys::kProgressive, KeyType::Flag, "0", "JPG: 1 progressive, 0 baseline", {}},
        SmoothingKey(),
        QualityKey(),
        {ImageKeys::kTransparent, KeyType::Flag, "0", "GIF: 1 makes TRANSPARENT_COLOR transparent", {}},
        {ImageKeys::kTransparentColor, KeyType::Colour, "clWhite", "GIF: the transparent colour", {}},
        {ImageKeys::kInterlaced, KeyType::Flag, "0", "GIF, PNG: 1 interlaced", {}},
        {ImageKeys::kFilter, KeyType::Choice, "0", "PNG: row filter", {"None", "Sub", "Paeth"}},
        {ImageKeys::kCompression,
         KeyType::Text,
         "",
         "PNG: deflate level 0-9; PCX: 0 RLE, 1 uncompressed; TGA: 1 RLE; JP2: rate (0, 1], "
         "1 = lossless; empty: the writer's default",
         {}},
        {ImageKeys::kScalableBy,
         KeyType::Choice,
         "0",
         "JP2: progression order",
         {"Rate (LRCP)", "Resolution (RLCP)"}},
    };
    // Puts the conversion's OPERATION value into every block of the row, as addFixed does for the
    // transforms.
    convert.fixedLines = std::string(ImageKeys::kOperation) + "=CONVERT\r\n";
    convert.help =
        "Converts every image to another format, replacing it (the source is deleted when the "
        "name changes) or as a copy in another folder.";
    // Clears before reading the block, so names recorded by an earlier run or dry run are not
    // taken as collisions. Clear also empties the set of queued files.
    convert.check = [outputs](const std::string& block) {
        outputs->Clear();
        return CheckBlock(block);
    };
    // Replaces the recorded names and makes the run's files the queued set, so Check can refuse an
    // output that is another file of the run; the first argument is ignored.
    convert.beginRun = [outputs](const std::string&, const std::vector<std::string>& files) {
        outputs->Begin(files);
    };
    table.Add(std::move(convert));

    // A Generator row: it has no file callback and no staged binder, and empty title and progress
    // texts; generate and bindGeneratorPreview do its work.
    Operation slideshow = MakeRow(M::Images, P::Generator, "slideshow", "Make Slideshow", "", "",
                                  "Done creating slideshow");
    slideshow.help =
        "Builds a web slide show (pages, scaled pictures, navigation images, an index) or a "
        "standalone one (copies, piclist.txt, settings.ini, the viewer) in TARGET_DIR from "
        "the pictures given.";
    slideshow.keys = SlideShowKeys();
    slideshow.generate = GenerateSlideShow;
    slideshow.bindGeneratorPreview = BindSlideShowPreview;
    // Reads the settings only for their errors; the result is discarded.
    slideshow.check = [](const std::string& block) -> std::string {
        try {
            ReadSlideShowSettings(block);
        } catch (const TavrikError& e) {
            return e.what();
        }
        return {};
    };
    table.Add(std::move(slideshow));

    Operation shadow = MakeRow(M::Images, P::File, "soft-shadow", "Soft Shadow", "Soft Shadow",
                               "Adding Soft Shadow...", "Done Adding Soft Shadow.");
    // Soft shadow reuses the shared transform callback and binders; ImageOperationCallback and
    // ReadImageRequest tell the rows apart by the fixed OPERATION line.
    shadow.fileCallback = transform;
    shadow.snapshot = SnapshotKind::Linked;
    shadow.bindStagedFile = bindRequest;
    shadow.bindPreview = bindPreview;
    // RADIUS is a Text key, so its decimal value is parsed when the request is read rather than by
    // the key's type.
    shadow.keys = {
        {ImageKeys::kRadius, KeyType::Text, "3", "blur radius of the shadow (decimal)", {}},
        XOffsetKey(),
        YOffsetKey(),
        {ImageKeys::kColor, KeyType::Colour, "clWhite", "background colour", {}},
    };
    shadow.fixedLines = std::string(ImageKeys::kOperation) + "=SOFT_SHADOW\r\n";
    shadow.help =
        "Puts a blurred drop shadow behind every image on a background colour; the canvas grows "
        "to hold it.";
    shadow.check = CheckBlock;
    table.Add(std::move(shadow));

    Operation clip = MakeRow(M::Images, P::File, "clip", "Clip", "Clip Image", "Clipping images...",
                             "Done clipping images.");
    clip.fileCallback = transform;
    clip.snapshot = SnapshotKind::Linked;
    clip.bindStagedFile = bindRequest;
    clip.bindPreview = bindPreview;
    // PIXELS is an integer from 0 to 65535 with a default of 10.
    clip.keys = {
        {ImageKeys::kClipFrom, KeyType::Text, "TOP", "edge to cut: TOP, BOTTOM, LEFT or RIGHT", {}},
        IntegerKey(ImageKeys::kPixels, "10", "rows or columns to cut off", 0, 65535),
    };
    clip.fixedLines = std::string(ImageKeys::kOperation) + "=IMAGE_CLIP\r\n";
    clip.help = "Cuts a number of pixel rows or columns off one edge of every image.";
    clip.check = CheckBlock;
    table.Add(std::move(clip));
}

}  // namespace tavrik
