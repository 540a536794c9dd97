#include "image/ImageOperations.h"

#include <memory>

#include "base/Errors.h"
#include "engine/OperationTable.h"
#include "image/ImageOperationCallback.h"
#include "image/ResizeImage.h"
#include "imaging/Image.h"
#include "imaging/ResampleFilter.h"

namespace tavrik {

namespace {

std::vector<std::string> FilterNames() {
    std::vector<std::string> names;
    for (const auto& f : ResampleFilters()) names.emplace_back(f.name);
    return names;
}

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
    try {
        CheckImageOperationBlock(block);
    } catch (const TavrikError& e) {
        return e.what();
    }
    return {};
}

}  // namespace

void RegisterImageOperations(OperationTable& table) {
    const FileCallback transform = [](const std::string& path, const std::string& block) {
        return ImageOperationCallback(path, block);
    };
    struct Fixed {
        const char* command;
        const char* help;
    };
    const Fixed fixed[] = {
        {"flip-vertical", "Mirrors every image top to bottom."},
        {"flip-horizontal", "Mirrors every image left to right."},
        {"rotate-90-cw", "Turns every image a quarter turn clockwise (width and height swap)."},
        {"rotate-90-ccw", "Turns every image a quarter turn counter-clockwise."},
        {"rotate-180", "Turns every image upside down."},
        {"invert", "Makes every image its negative."},
    };
    for (const auto& f : fixed) {
        table.BindFile(f.command, transform, {});
        Operation* op = table.Find(f.command);
        op->help = std::string(f.help) +
                   " JPEG files are turned without recompression where their size allows.";
        op->check = CheckBlock;
    }

    table.BindFile(
        "resize", ResizeImageCallback,
        {
            {"WIDTH",
             KeyType::Integer,
             "",
             "new width: pixels, percent (WIDTH_UNIT=1) or the box width; 0 keeps it",
             {}},
            {"HEIGHT",
             KeyType::Integer,
             "",
             "new height: pixels, percent (HEIGHT_UNIT=1) or the box height",
             {}},
            {"WIDTH_UNIT", KeyType::Choice, "0", "unit of WIDTH", {"Pixels", "Percent"}},
            {"HEIGHT_UNIT", KeyType::Choice, "0", "unit of HEIGHT", {"Pixels", "Percent"}},
            {"BOUNDING_RECT",
             KeyType::Flag,
             "0",
             "1: fit into the box WIDTH x HEIGHT pixels keeping the aspect ratio",
             {}},
            {"USE_FILTER", KeyType::Flag, "1", "kept for the dialogs; always 1", {}},
            {"FILTER", KeyType::Choice, "0", "resampling filter", FilterNames()},
        });
    Operation* resize = table.Find("resize");
    resize->help =
        "Scales every image to a new size, in pixels or percent, or to fit a box keeping its "
        "aspect ratio, and writes it back in its own format.";
    resize->check = [](const std::string& block) -> std::string {
        try {
            ReadResizeRequest(block);
        } catch (const TavrikError& e) {
            return e.what();
        }
        return {};
    };

    // The output names of the conversion run in progress; the check starts every run.
    auto outputs = std::make_shared<ConversionOutputs>();
    table.BindFile(
        "convert-image-format",
        [outputs](const std::string& path, const std::string& block) {
            return ImageOperationCallback(path, block, outputs.get());
        },
        {
            {"FORMAT", KeyType::Text, "", "target format code: " + FormatCodes(), {}},
            {"TARGET_TYPE",
             KeyType::Text,
             "REPLACE",
             "REPLACE: the converted file replaces the source; COPY: a copy in TARGET_DIR",
             {}},
            {"TARGET_DIR", KeyType::Path, "", "folder of the copies (TARGET_TYPE=COPY)", {}},
            {"PROGRESSIVE", KeyType::Flag, "0", "JPG: 1 progressive, 0 baseline", {}},
            {"SMOOTHING", KeyType::Integer, "0", "JPG: smoothing factor 0 (none) to 100", {}},
            {"QUALITY", KeyType::Integer, "100", "JPG: quality 1 to 100", {}},
            {"TRANSPARENT", KeyType::Flag, "0", "GIF: 1 makes TRANSPARENT_COLOR transparent", {}},
            {"TRANSPARENT_COLOR", KeyType::Colour, "clWhite", "GIF: the transparent colour", {}},
            {"INTERLACED", KeyType::Flag, "0", "GIF, PNG: 1 interlaced", {}},
            {"FILTER", KeyType::Choice, "0", "PNG: row filter", {"None", "Sub", "Paeth"}},
            {"COMPRESSION",
             KeyType::Text,
             "",
             "PNG: deflate level 0-9; PCX: 0 RLE, 1 uncompressed; TGA: 1 RLE; JP2: rate (0, 1], "
             "1 = lossless; empty: the writer's default",
             {}},
            {"SCALABLE_BY",
             KeyType::Choice,
             "0",
             "JP2: progression order",
             {"Rate (LRCP)", "Resolution (RLCP)"}},
        });
    Operation* convert = table.Find("convert-image-format");
    convert->fixedLines = "OPERATION=CONVERT\r\n";
    convert->help =
        "Converts every image to another format, replacing it (the source is deleted when the "
        "name changes) or as a copy in another folder.";
    convert->check = [outputs](const std::string& block) {
        outputs->Clear();
        return CheckBlock(block);
    };
    convert->beginRun = [outputs](const std::string&, const std::vector<std::string>& files) {
        outputs->Begin(files);
    };

    table.BindFile(
        "soft-shadow", transform,
        {
            {"RADIUS", KeyType::Text, "3", "blur radius of the shadow (decimal)", {}},
            {"X_OFFSET", KeyType::Integer, "3", "horizontal shadow offset in pixels", {}},
            {"Y_OFFSET", KeyType::Integer, "3", "vertical shadow offset in pixels", {}},
            {"COLOR", KeyType::Colour, "clWhite", "background colour", {}},
        });
    Operation* shadow = table.Find("soft-shadow");
    shadow->fixedLines = "OPERATION=SOFT_SHADOW\r\n";
    shadow->help =
        "Puts a blurred drop shadow behind every image on a background colour; the canvas grows "
        "to hold it.";
    shadow->check = CheckBlock;

    table.BindFile(
        "clip", transform,
        {
            {"CLIP_FROM", KeyType::Text, "TOP", "edge to cut: TOP, BOTTOM, LEFT or RIGHT", {}},
            {"PIXELS", KeyType::Integer, "10", "rows or columns to cut off", {}},
        });
    Operation* clip = table.Find("clip");
    clip->fixedLines = "OPERATION=IMAGE_CLIP\r\n";
    clip->help = "Cuts a number of pixel rows or columns off one edge of every image.";
    clip->check = CheckBlock;
}

}  // namespace tavrik
