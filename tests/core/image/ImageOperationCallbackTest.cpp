/*
 * Tests ImageOperationCallback, which applies an operation block (CRLF-separated KEY=VALUE lines,
 * with OPERATION naming the operation) to one image file and returns the path it leaves. It also
 * tests ConvertedPath, CheckImageOperationBlock, ConversionOutputs and the rows
 * RegisterImageOperations adds to an OperationTable. Each test builds pictures with the fixture
 * generators in a TempDir, runs a block, then reads the file back to check its size, format,
 * pixels or unchanged bytes. Much of the suite checks refusals: bad keys, unreadable files,
 * clashing outputs and multi-picture files must throw TavrikError and leave every file as it was.
 */
#include "image/ImageOperationCallback.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "ImageFixtures.h"
#include "TestFiles.h"
#include "base/Errors.h"
#include "engine/OperationTable.h"
#include "image/ImageOperations.h"
#include "image/ResizeImage.h"
#include "imaging/Codecs.h"
#include "imaging/ImageHeader.h"

namespace tavrik {
namespace {

using test::Exists;
using test::MakeNumbered;
using test::MakePhoto;
using test::ReadFile;
using test::TempDir;

// The format code gives the extension in lower case, replacing what follows the last dot of the
// file name.
TEST(ConvertedPath, NamesTheOutputFile) {
    struct Case {
        const char* name;
        std::string path, code;
        bool copy;
        std::string dir, expected;
    };
    // A dot in a folder name, or the leading dot of a hidden file, is not an extension, so the new
    // one is appended. In copy mode the name moves into dir, whether or not dir ends in a slash.
    const Case cases[] = {
        {"replace, extension in lower case", "/p/photo.JPG", "JPG", false, "", "/p/photo.jpg"},
        {"replace, other extension", "/p/a.jpeg", "JPG", false, "", "/p/a.jpg"},
        {"replace, no extension", "/p/scan", "PNG", false, "", "/p/scan.png"},
        {"replace, only the last dot counts", "/p/archive.tar.gz", "BMP", false, "",
         "/p/archive.tar.bmp"},
        {"replace, a dot in the folder is not an extension", "/p.q/scan", "GIF", false, "",
         "/p.q/scan.gif"},
        {"replace, hidden file keeps its name", "/p/.hidden", "PNG", false, "", "/p/.hidden.png"},
        {"copy without trailing slash", "/p/a.bmp", "PNG", true, "/out", "/out/a.png"},
        {"copy with trailing slash", "/p/a.bmp", "PNG", true, "/out/", "/out/a.png"},
        {"copy, two-letter code", "/p/a.bmp", "J2K", true, "/o", "/o/a.j2k"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ConvertedPath(c.path, c.code, c.copy, c.dir), c.expected) << c.name;
    }
}

// A replace-mode convert block; extra is appended after FORMAT so a test can add writer keys.
std::string ConvertBlock(const std::string& format, const std::string& extra = "") {
    return "OPERATION=CONVERT\r\nTARGET_TYPE=REPLACE\r\nFORMAT=" + format + "\r\n" + extra;
}

TEST(ConvertImage, ReplaceModeWritesTheNewFileAndDeletesTheOld) {
    struct Case {
        const char* name;
        const char* source;
        const char* format;
        const char* output;
        bool sourceRemains;
    };
    const Case cases[] = {
        {"other extension", "a.jpeg", "JPG", "a.jpg", false},
        {"no extension", "scan", "PNG", "scan.png", false},
        {"bmp to gif", "pic.bmp", "GIF", "pic.gif", false},
        {"same name and format rewrites in place", "same.png", "PNG", "same.png", true},
        {"upper-case extension", "photo.JPG", "JPG", "photo.jpg", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string source = dir / c.source;
        // The content is recognised by its first bytes, whatever the name says.
        test::WriteFile(source, EncodeImage(MakePhoto(32, 24), ImageFormat::Png));
        // Every source holds PNG bytes whatever its name, so only the content decides how it is
        // read.
        const std::string result = ImageOperationCallback(source, ConvertBlock(c.format));
        EXPECT_EQ(result, dir / c.output);
        // The output format is checked by sniffing the written bytes, not by trusting the
        // extension.
        EXPECT_EQ(SniffImageFormat(result), FormatFromCode(c.format));
        EXPECT_EQ(ReadImageWidth(result), 32);
        EXPECT_EQ(Exists(source), c.sourceRemains);
    }
}

// In copy mode the callback returns the source's own path, and the source bytes stay the same.
TEST(ConvertImage, CopyModeLeavesTheSourceAndItsQueueEntry) {
    TempDir dir;
    const std::string source = dir / "in/a.png";
    test::WriteFile(source, EncodeImage(MakePhoto(20, 10), ImageFormat::Png));
    const std::string before = ReadFile(source);
    test::WriteFile(dir / "out/.keep", "");
    // The same output is written under both spellings of the folder, with and without the trailing
    // slash.
    for (const std::string& target : {dir / "out", dir / "out/"}) {
        const std::string block =
            "OPERATION=CONVERT\r\nTARGET_TYPE=COPY\r\nTARGET_DIR=" + target +
            "\r\nFORMAT=JPG\r\nPROGRESSIVE=1\r\nSMOOTHING=0\r\nQUALITY=80\r\n";
        EXPECT_EQ(ImageOperationCallback(source, block), source);
        EXPECT_EQ(ReadFile(source), before);
        // The copy is unlinked after each pass, because an output the run did not create would be
        // refused on the second pass.
        EXPECT_EQ(SniffImageFormat(dir / "out/a.jpg"), ImageFormat::Jpg);
        ::unlink((dir / "out/a.jpg").c_str());
    }
}

// Progressive mode and smoothing are held fixed, so only QUALITY differs between the two writes.
TEST(ConvertImage, WriterSettingsReachTheFile) {
    TempDir dir;
    const std::string source = dir / "a.bmp";
    test::WriteFile(source, EncodeImage(MakePhoto(64, 48), ImageFormat::Bmp));
    const std::string block = "OPERATION=CONVERT\r\nTARGET_TYPE=COPY\r\nTARGET_DIR=" + dir.Path() +
                              "/q\r\nFORMAT=JPG\r\nPROGRESSIVE=0\r\nSMOOTHING=0\r\nQUALITY=";
    test::WriteFile(dir / "q/.keep", "");
    ImageOperationCallback(source, block + "95\r\n");
    // The first output is unlinked before the second run for the same reason: an existing file
    // would be refused.
    const size_t high = ReadFile(dir / "q/a.jpg").size();
    ::unlink((dir / "q/a.jpg").c_str());
    ImageOperationCallback(source, block + "5\r\n");
    const size_t low = ReadFile(dir / "q/a.jpg").size();
    EXPECT_LT(low * 2, high) << "quality 5 is much smaller than quality 95";
}

// Both sources map to "a.png"; one ConversionOutputs shared by both calls lets the second call see
// that the first already claimed that name.
TEST(ConvertImage, TwoSourcesWithTheSameOutputNameDoNotOverwriteEachOther) {
    TempDir dir;
    const std::string bmp = dir / "a.bmp", gif = dir / "a.gif";
    test::WriteFile(bmp, EncodeImage(MakePhoto(10, 10), ImageFormat::Bmp));
    test::WriteFile(gif, EncodeImage(MakePhoto(12, 12), ImageFormat::Gif));
    const std::string gifBefore = ReadFile(gif);
    ConversionOutputs outputs;
    EXPECT_EQ(ImageOperationCallback(bmp, ConvertBlock("PNG"), &outputs), dir / "a.png");
    const std::string firstOutput = ReadFile(dir / "a.png");
    try {
        // The clash throws, and the message names both sources.
        ImageOperationCallback(gif, ConvertBlock("PNG"), &outputs);
        ADD_FAILURE();
    } catch (const TavrikError& e) {
        const std::string m = e.what();
        EXPECT_NE(m.find(bmp), std::string::npos) << m;
        EXPECT_NE(m.find(gif), std::string::npos) << m;
    }
    // Neither the first output nor the second source is touched, so in replace mode the GIF is not
    // deleted either.
    EXPECT_EQ(ReadFile(dir / "a.png"), firstOutput);
    EXPECT_EQ(ReadFile(gif), gifBefore);
}

TEST(ConvertImage, NeverReplacesAFileTheRunDidNotCreate) {
    // An earlier run's output, or a file of the user's, stays: the conversion of that source
    // fails before anything is written, naming both files.
    struct Case {
        const char* name;
        std::string block;
        const char* existing;
    };
    const Case cases[] = {
        {"replace mode, beside the source", ConvertBlock("PNG"), "photo.png"},
        {"copy mode, in the target folder",
         "OPERATION=CONVERT\r\nTARGET_TYPE=COPY\r\nTARGET_DIR=out\r\nFORMAT=PNG\r\n",
         "out/photo.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string source = dir / "photo.jpg";
        test::WriteFile(source, EncodeImage(MakePhoto(16, 16), ImageFormat::Jpg));
        const std::string sourceBytes = ReadFile(source);
        test::WriteFile(dir / c.existing, "the user's own file");
        std::string block = c.block;
        // The relative "TARGET_DIR=out" (14 characters) is swapped for the absolute folder inside
        // the temporary directory.
        const size_t at = block.find("TARGET_DIR=out");
        if (at != std::string::npos) block.replace(at, 14, "TARGET_DIR=" + dir / "out");
        ConversionOutputs outputs;
        // Begin starts the run with its list of sources; the pre-existing file is not among this
        // run's outputs, so the conversion refuses to replace it.
        outputs.Begin({source});
        try {
            ImageOperationCallback(source, block, &outputs);
            ADD_FAILURE() << "expected a refusal";
        } catch (const TavrikError& e) {
            const std::string m = e.what();
            EXPECT_NE(m.find(source), std::string::npos) << m;
            EXPECT_NE(m.find(dir / c.existing), std::string::npos) << m;
        }
        EXPECT_EQ(ReadFile(dir / c.existing), "the user's own file");
        EXPECT_EQ(ReadFile(source), sourceBytes);
    }
}

// Each malformed block must fail with its exact message, and no file may be written.
TEST(ConvertImage, RefusesBadBlocksBeforeTouchingTheFile) {
    struct Case {
        std::string block;
        const char* message;
    };
    const Case cases[] = {
        {ConvertBlock("JPEG"), "'JPEG' is not an image format code (JPG, GIF, PNG, BMP, ...)."},
        {ConvertBlock("JPG", "SMOOTHING=0\r\nQUALITY=high\r\n"),
         "'high' is not a valid integer value"},
        {ConvertBlock("JPG", "QUALITY=0\r\n"), "QUALITY must lie between 1 and 100, not 0."},
        {ConvertBlock("PNG", "COMPRESSION=x\r\n"), "'x' is not a valid integer value"},
        {ConvertBlock("JP2", "COMPRESSION=half\r\n"), "'half' is not a valid floating point value"},
        {ConvertBlock("JP2", "COMPRESSION=2\r\n"),
         "The JPEG 2000 compression rate must lie above 0 and at most 1, not 2."},
        {ConvertBlock("GIF", "TRANSPARENT=1\r\nTRANSPARENT_COLOR=pink\r\n"),
         "'pink' is not a valid integer value"},
        {"OPERATION=CONVERT\r\nTARGET_TYPE=COPY\r\nTARGET_DIR=\r\nFORMAT=PNG\r\n",
         "No folder is given for the converted copies (TARGET_DIR); nothing was converted."},
    };
    TempDir dir;
    const std::string source = dir / "a.bmp";
    test::WriteFile(source, EncodeImage(MakePhoto(10, 10), ImageFormat::Bmp));
    for (const auto& c : cases) {
        try {
            ImageOperationCallback(source, c.block);
            ADD_FAILURE() << c.block;
        } catch (const TavrikError& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
        // CheckImageOperationBlock is given no file, yet refuses the same blocks.
        EXPECT_THROW(CheckImageOperationBlock(c.block), TavrikError);
    }
    // After every refusal the source is still there and no JPG or PNG output exists.
    EXPECT_TRUE(Exists(source));
    EXPECT_FALSE(Exists(dir / "a.jpg"));
    EXPECT_FALSE(Exists(dir / "a.png"));
}

// Every operation type meets three unreadable files: a body with only a bitmap's first bytes, a
// JPEG cut off after its header, and an empty file.
TEST(ImageOperationCallback, UndecodableOrMissingFileIsLeftAloneAndNamed) {
    const char* blocks[] = {
        "OPERATION=CONVERT\r\nTARGET_TYPE=REPLACE\r\nFORMAT=PNG\r\n",
        "OPERATION=ROTATE90CW\r\n",
        "OPERATION=INVERT\r\n",
        "OPERATION=SOFT_SHADOW\r\nRADIUS=3\r\nX_OFFSET=3\r\nY_OFFSET=3\r\nCOLOR=clWhite\r\n",
        "OPERATION=IMAGE_CLIP\r\nCLIP_FROM=TOP\r\nPIXELS=1\r\n",
    };
    TempDir dir;
    struct File {
        std::string name, content;
    };
    // The cut JPEG is built with an explicit length, because its bytes hold zeros that would
    // otherwise end the string early.
    const File files[] = {
        {"fake.bmp", "BM this is not a bitmap"},
        {"cut.jpg", std::string("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00", 11)},
        {"empty.png", ""},
    };
    for (const auto& f : files) test::WriteFile(dir / f.name, f.content);
    for (const char* block : blocks) {
        for (const auto& f : files) {
            SCOPED_TRACE(std::string(f.name) + " " + block);
            const std::string path = dir / f.name;
            try {
                ImageOperationCallback(path, block);
                ADD_FAILURE();
            } catch (const TavrikError& e) {
                EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
            }
            EXPECT_EQ(ReadFile(path), f.content);
        }
        // A missing file throws as well, and the callback does not create it.
        EXPECT_THROW(ImageOperationCallback(dir / "missing.png", block), TavrikError);
        EXPECT_FALSE(Exists(dir / "missing.png"));
    }
    EXPECT_FALSE(Exists(dir / "fake.png"));
}

// MakeNumbered stores x in byte 0 and y in byte 1 of each pixel; PNG is lossless, so pixels come
// back exact.
TEST(ImageTransforms, RotationsSwapSidesAndFourTurnsGiveTheOriginal) {
    TempDir dir;
    const std::string path = dir / "r.png";
    SaveImage(MakeNumbered(64, 48), path);
    const Image original = LoadImage(path);
    EXPECT_EQ(ImageOperationCallback(path, "OPERATION=ROTATE90CW\r\n"), path);
    EXPECT_EQ(ReadImageWidth(path), 48);
    EXPECT_EQ(ReadImageHeight(path), 64);
    // The top-left pixel of a clockwise turn is the old bottom-left one.
    const Image turned = LoadImage(path);
    // After a clockwise turn the top-left pixel is the old bottom-left one, (x 0, y 47), hence
    // bytes 0 and 47.
    EXPECT_EQ(turned.Row(0)[1], 47);
    EXPECT_EQ(turned.Row(0)[0], 0);
    // Three more clockwise turns, four in all, must restore every byte.
    for (int i = 0; i < 3; ++i) ImageOperationCallback(path, "OPERATION=ROTATE90CW\r\n");
    EXPECT_EQ(LoadImage(path).Pixels(), original.Pixels());
    // Each operation must change the pixels, and applying it twice must restore them.
    for (const char* op :
         {"FLIP_VERTICAL", "FLIP_HORIZONTAL", "ROTATE180", "INVERT", "ROTATE90CCW"}) {
        const std::string block = std::string("OPERATION=") + op + "\r\n";
        ImageOperationCallback(path, block);
        EXPECT_NE(LoadImage(path).Pixels(), original.Pixels()) << op;
        ImageOperationCallback(path, block);
        // Counter-clockwise turns need four applications, so two more follow.
        if (std::string(op) == "ROTATE90CCW") {
            ImageOperationCallback(path, block);
            ImageOperationCallback(path, block);
        }
        EXPECT_EQ(LoadImage(path).Pixels(), original.Pixels()) << op << " undone by itself";
    }
}

// An unknown operation name and an empty block both throw, and the file's bytes stay the same.
TEST(ImageTransforms, UnknownOperationTouchesNothing) {
    TempDir dir;
    const std::string path = dir / "x.png";
    SaveImage(MakeNumbered(8, 8), path);
    const std::string before = ReadFile(path);
    EXPECT_THROW(ImageOperationCallback(path, "OPERATION=ROTATE45\r\n"), TavrikError);
    EXPECT_THROW(ImageOperationCallback(path, ""), TavrikError);
    EXPECT_EQ(ReadFile(path), before);
}

// The default block: radius 3, offsets of 3 and a white colour, on an 80 by 60 JPEG.
TEST(SoftShadowBranch, DefaultBlockOnAJpegGrowsItAndStaysJpeg) {
    TempDir dir;
    const std::string path = dir / "s.jpg";
    SaveImage(MakePhoto(80, 60), path);
    const std::string block =
        "OPERATION=SOFT_SHADOW\r\n_DESCRIPTION=Soft Shadow\r\nRADIUS=3\r\nX_OFFSET=3\r\n"
        "Y_OFFSET=3\r\nCOLOR=clWhite\r\n";
    EXPECT_EQ(ImageOperationCallback(path, block), path);
    const Image out = LoadImage(path);
    // The picture grows from 80 by 60 to 86 by 66.
    EXPECT_EQ(out.Width(), 86);
    EXPECT_EQ(out.Height(), 66);
    EXPECT_FALSE(out.HasAlpha());
    EXPECT_EQ(SniffImageFormat(path), ImageFormat::Jpg);
    // The top-right pixel (x 85, y 0) must be near white; the bound is 250 rather than 255 because
    // JPEG is lossy.
    const uint8_t* corner = out.Row(0) + 3 * 85;
    EXPECT_GE(corner[0], 250);
    EXPECT_GE(corner[1], 250);
    EXPECT_GE(corner[2], 250);
}

// Each bad block has one fault: a word for the radius, a decimal offset, an empty offset, an
// unknown colour or a very large offset.
TEST(SoftShadowBranch, BadNumbersFailBeforeTheFileIsTouched) {
    TempDir dir;
    const std::string path = dir / "s.png";
    SaveImage(MakePhoto(10, 10), path);
    const std::string before = ReadFile(path);
    const char* blocks[] = {
        "OPERATION=SOFT_SHADOW\r\nRADIUS=big\r\nX_OFFSET=3\r\nY_OFFSET=3\r\nCOLOR=clWhite\r\n",
        "OPERATION=SOFT_SHADOW\r\nRADIUS=3\r\nX_OFFSET=3.5\r\nY_OFFSET=3\r\nCOLOR=clWhite\r\n",
        "OPERATION=SOFT_SHADOW\r\nRADIUS=3\r\nX_OFFSET=3\r\nY_OFFSET=\r\nCOLOR=clWhite\r\n",
        "OPERATION=SOFT_SHADOW\r\nRADIUS=3\r\nX_OFFSET=3\r\nY_OFFSET=3\r\nCOLOR=light\r\n",
        "OPERATION=SOFT_SHADOW\r\nRADIUS=3\r\nX_OFFSET=100000\r\nY_OFFSET=3\r\nCOLOR=clWhite\r\n",
    };
    for (const char* block : blocks) {
        EXPECT_THROW(ImageOperationCallback(path, block), TavrikError) << block;
        EXPECT_EQ(ReadFile(path), before);
    }
    // A decimal radius is fine, with either separator.
    ImageOperationCallback(
        path,
        "OPERATION=SOFT_SHADOW\r\nRADIUS=1,5\r\nX_OFFSET=0\r\nY_OFFSET=0\r\nCOLOR=$00000000\r\n");
    // A radius of "1,5" with no offset widens the 10-pixel picture to 14.
    EXPECT_EQ(ReadImageWidth(path), 14);
}

// The same block clips 10 columns from each file, whatever its own width: 200 becomes 190 and 50
// becomes 40.
TEST(ClipBranch, ClipsEachFileFromItsOwnSizeAndRefusesTooMuch) {
    TempDir dir;
    const std::string a = dir / "a.png", b = dir / "b.bmp";
    SaveImage(MakeNumbered(200, 100), a);
    SaveImage(MakeNumbered(50, 40), b);
    const std::string block = "OPERATION=IMAGE_CLIP\r\nCLIP_FROM=LEFT\r\nPIXELS=10\r\n";
    ImageOperationCallback(a, block);
    ImageOperationCallback(b, block);
    EXPECT_EQ(ReadImageWidth(a), 190);
    EXPECT_EQ(ReadImageWidth(b), 40);
    // Byte 0 of a pixel holds its old x, so 10 shows that the former column 10 now comes first.
    EXPECT_EQ(LoadImage(a).Row(0)[0], 10) << "the former column 10 is now the first";

    const std::string before = ReadFile(b);
    // b is now 40 wide, so clipping 41 is too much. A negative count, an unknown side and a word
    // are refused as well.
    for (const char* bad : {"OPERATION=IMAGE_CLIP\r\nCLIP_FROM=LEFT\r\nPIXELS=41\r\n",
                            "OPERATION=IMAGE_CLIP\r\nCLIP_FROM=TOP\r\nPIXELS=-2\r\n",
                            "OPERATION=IMAGE_CLIP\r\nCLIP_FROM=MIDDLE\r\nPIXELS=2\r\n",
                            "OPERATION=IMAGE_CLIP\r\nCLIP_FROM=TOP\r\nPIXELS=ten\r\n"}) {
        EXPECT_THROW(ImageOperationCallback(b, bad), TavrikError) << bad;
        EXPECT_EQ(ReadFile(b), before);
    }
    try {
        ImageOperationCallback(b, "OPERATION=IMAGE_CLIP\r\nCLIP_FROM=LEFT\r\nPIXELS=41\r\n");
    } catch (const TavrikError& e) {
        EXPECT_NE(std::string(e.what()).find(b), std::string::npos) << "names the file";
    }
}

// Every image operation row must be found and available and carry help text, and each Choice key
// must list its choices.
TEST(ImageOperationRows, AreBoundWithKeysHelpAndFixedLines) {
    OperationTable table;
    RegisterImageOperations(table);
    const std::pair<const char*, const char*> fixed[] = {
        {"flip-vertical", "OPERATION=FLIP_VERTICAL\r\n"},
        {"flip-horizontal", "OPERATION=FLIP_HORIZONTAL\r\n"},
        {"rotate-90-cw", "OPERATION=ROTATE90CW\r\n"},
        {"rotate-90-ccw", "OPERATION=ROTATE90CCW\r\n"},
        {"rotate-180", "OPERATION=ROTATE180\r\n"},
        {"invert", "OPERATION=INVERT\r\n"},
        {"resize", ""},
        {"convert-image-format", "OPERATION=CONVERT\r\n"},
        {"soft-shadow", "OPERATION=SOFT_SHADOW\r\n"},
        {"clip", "OPERATION=IMAGE_CLIP\r\n"},
    };
    // fixedLines is the text a row always puts into its block; resize has none.
    for (auto [command, lines] : fixed) {
        SCOPED_TRACE(command);
        const Operation* op = table.Find(command);
        ASSERT_NE(op, nullptr);
        EXPECT_TRUE(op->Available());
        EXPECT_FALSE(op->help.empty());
        EXPECT_EQ(op->fixedLines, lines);
        for (const auto& k : op->keys) {
            EXPECT_FALSE(k.help.empty()) << k.name;
            if (k.type == KeyType::Choice) {
                EXPECT_FALSE(k.choices.empty()) << k.name;
            }
        }
        // The defaults alone make a block the operation accepts, except for the keys that
        // have no sensible default.
        const std::string block = BuildBlock(*op, "");
        // check returns an empty string for a block it accepts. Resize needs WIDTH and HEIGHT, and
        // conversion needs FORMAT, before the defaults pass.
        if (std::string(command) == "resize") {
            EXPECT_FALSE(op->check(block).empty());
            EXPECT_EQ(op->check(BuildBlock(*op, "WIDTH=10\r\nHEIGHT=10\r\n")), "");
        } else if (std::string(command) == "convert-image-format") {
            EXPECT_FALSE(op->check(block).empty());
            EXPECT_EQ(op->check(BuildBlock(*op, "FORMAT=PNG\r\n")), "");
        } else {
            EXPECT_EQ(op->check(block), "");
        }
    }
    // Conversion and soft shadow can be undone; conversion uses a linked snapshot.
    EXPECT_TRUE(table.Find("convert-image-format")->Undoable());
    EXPECT_EQ(table.Find("convert-image-format")->snapshot, SnapshotKind::Linked);
    EXPECT_TRUE(table.Find("soft-shadow")->Undoable());
}

}  // namespace
}  // namespace tavrik

namespace tavrik {
namespace {

// Only the first picture of an animation is loaded: every branch that would write it back over
// the file, or delete the file after converting it, refuses and leaves the file as it was.
TEST(MultiPictureFiles, AreNeverRewrittenWithTheirFirstPictureOnly) {
    // The test needs an external convert command to build a three-picture GIF, and fails if that
    // command is not there.
    TempDir dir;
    const std::string anim = dir / "anim.gif";
    ASSERT_EQ(
        test::RunCommand("convert -size 12x8 xc:red xc:blue xc:green " + test::ShellQuote(anim)),
        0);
    const std::string before = ReadFile(anim);
    const std::pair<const char*, std::string> blocks[] = {
        {"resize", "WIDTH=6\r\nHEIGHT=4\r\nWIDTH_UNIT=0\r\nHEIGHT_UNIT=0\r\nFILTER=1\r\n"},
        {"rotate", "OPERATION=ROTATE90CW\r\n"},
        {"clip", "OPERATION=IMAGE_CLIP\r\nCLIP_FROM=TOP\r\nPIXELS=2\r\n"},
        {"shadow",
         "OPERATION=SOFT_SHADOW\r\nCOLOR=clWhite\r\nRADIUS=2\r\nX_OFFSET=1\r\n"
         "Y_OFFSET=1\r\n"},
        {"convert in place", ConvertBlock("PNG")},
    };
    for (const auto& [name, block] : blocks) {
        SCOPED_TRACE(name);
        try {
            // Resize goes through ResizeImageCallback rather than ImageOperationCallback.
            if (std::string(name) == "resize") {
                ResizeImageCallback(anim, block);
            } else {
                ImageOperationCallback(anim, block);
            }
            ADD_FAILURE() << "rewrote an animation";
        } catch (const TavrikError& e) {
            // Every branch refuses with the same wording, which includes the count of 3 pictures.
            EXPECT_NE(std::string(e.what()).find("holds 3 pictures"), std::string::npos)
                << e.what();
        }
        EXPECT_EQ(ReadFile(anim), before);
        EXPECT_FALSE(Exists(dir / "anim.png"));
    }
    // A copy in another folder leaves the animation itself alone, so its first picture will do.
    test::WriteFile(dir / "copies/.keep", "");
    // Copy mode still works and returns the source path; the PNG copy holds the first picture, 12
    // pixels wide.
    EXPECT_EQ(ImageOperationCallback(anim, "OPERATION=CONVERT\r\nTARGET_TYPE=COPY\r\nTARGET_DIR=" +
                                               dir / "copies" + "\r\nFORMAT=PNG\r\n"),
              anim);
    EXPECT_EQ(ReadImageWidth(dir / "copies/anim.png"), 12);
}

}  // namespace
}  // namespace tavrik
