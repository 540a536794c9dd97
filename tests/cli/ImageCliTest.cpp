// tavrik-batch end to end over image files: a transform with undo, resize, conversion, clip and
// both kinds of slide show.

#include <gtest/gtest.h>

#include "../core/image/ImageFixtures.h"
#include "BatchRunner.h"
#include "TestFiles.h"
#include "imaging/Codecs.h"
#include "imaging/ImageHeader.h"
#include "platform/IniFile.h"

namespace tavrik {
namespace {

using test::Exists;
using test::ReadFile;
using test::ShellQuote;
using test::TempDir;

using test::BatchRun;

// Passes the whole argument string to test::QuietBatch and returns its status and output together.
// These tests give absolute, quoted paths rather than a working folder.
BatchRun Batch(const std::string& arguments) {
    return test::QuietBatch(arguments);
}

// A short name for ShellQuote, used on every path handed to the command line.
std::string Q(const std::string& path) {
    return ShellQuote(path);
}

TEST(ImageCliTest, RotateThenUndoRestoresTheFiles) {
    TempDir dir;
    const std::string png = dir / "a.png", jpg = dir / "b.jpg";
    SaveImage(test::MakeNumbered(64, 48), png);
    SaveImage(test::MakePhoto(96, 64), jpg);
    const std::string pngBefore = ReadFile(png), jpgBefore = ReadFile(jpg);
    const std::string archive = dir / "undo.dat";

    BatchRun run =
        Batch("--undo-archive " + Q(archive) + " rotate-90-cw -- " + Q(png) + " " + Q(jpg));
    ASSERT_EQ(run.status, 0) << run.output;
    // Rotating 90 degrees swaps width and height: 64 x 48 becomes 48 x 64, and 96 x 64 becomes 64
    // x 96.
    EXPECT_EQ(ReadImageWidth(png), 48);
    EXPECT_EQ(ReadImageHeight(png), 64);
    EXPECT_EQ(ReadImageWidth(jpg), 64);
    EXPECT_EQ(ReadImageHeight(jpg), 96);

    run = Batch("undo " + Q(archive));
    ASSERT_EQ(run.status, 0) << run.output;
    // Whole files are compared, not sizes, so the undo must bring back the exact bytes of both
    // pictures.
    EXPECT_EQ(ReadFile(png), pngBefore);
    EXPECT_EQ(ReadFile(jpg), jpgBefore);
}

// --max-pixels and --memory-limit reach the picture limits: a picture over either is refused
// from its header, named, and left as it was; one within both is done.
TEST(ImageCliTest, PictureLimitsFromTheCommandLineRefuseLargePictures) {
    struct Case {
        const char* options;
        int status;
        const char* said;
    };
    const Case cases[] = {
        {"--max-pixels 3000", 1, "the limit is"},
        {"--memory-limit 16K", 1, "(Options / --max-pixels, --memory-limit)"},
        {"--max-pixels 4000 --memory-limit 1M", 0, ""},
    };
    // Each case gets its own folder and picture, so a picture changed by one case cannot skew the
    // next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        TempDir dir;
        const std::string png = dir / "a.png";
        SaveImage(test::MakeNumbered(64, 48), png);  // 3,072 pixels
        const std::string before = ReadFile(png);
        const BatchRun run = Batch(std::string(c.options) + " rotate-180 -- " + Q(png));
        EXPECT_EQ(run.status, c.status) << run.output;
        // For the passing case, said is empty, and find on an empty string returns 0, so this
        // check always holds there.
        EXPECT_NE(run.output.find(c.said), std::string::npos) << run.output;
        if (c.status != 0) {
            // A refusal names the picture and the size read from its header. In the first case its
            // 3,072 pixels exceed --max-pixels 3000; in the second it is the 16K memory limit that
            // refuses it.
            EXPECT_NE(run.output.find(png + " is 64 x 48"), std::string::npos) << run.output;
            EXPECT_EQ(ReadFile(png), before);
        } else {
            // rotate-180 within both limits rewrites the file, so its bytes differ.
            EXPECT_NE(ReadFile(png), before);
        }
    }
}

// Copies go into TARGET_DIR, made with its parents when missing and said so; the dry run
// makes nothing and says it would.
TEST(ImageCliTest, ConversionCopiesMakeTheirMissingFolder) {
    TempDir dir;
    SaveImage(test::MakePhoto(16, 12), dir / "a.png");
    SaveImage(test::MakePhoto(16, 12), dir / "b.png");
    const std::string copies =
        "convert-image-format FORMAT=BMP TARGET_TYPE=COPY TARGET_DIR=" + Q(dir / "out/2026") +
        " -- " + Q(dir / "a.png") + " " + Q(dir / "b.png");
    std::string out;
    // -n makes this a dry run of the same copy command.
    ASSERT_EQ(test::Batch(dir.Path(), "-n --jobs 2 " + copies, &out), 0) << out;
    // rfind with start position 0 can only match at the very start, so this checks that the folder
    // message opens the output.
    EXPECT_EQ(out.rfind("The run would make the folder " + dir / "out/2026" +
                            " (TARGET_DIR), with its parents\n",
                        0),
              0u)
        << out;
    // The dry run must not make even the top folder out.
    EXPECT_FALSE(Exists(dir / "out"));

    ASSERT_EQ(test::Batch(dir.Path(), "--jobs 2 " + copies, &out), 0) << out;
    // The real run makes the folder once and reports it before anything else.
    EXPECT_EQ(
        out.rfind("Making the folder " + dir / "out/2026" + " (TARGET_DIR), with its parents\n", 0),
        0u)
        << out;
    EXPECT_EQ(ReadImageWidth(dir / "out/2026/a.bmp"), 16);
    EXPECT_EQ(ReadImageWidth(dir / "out/2026/b.bmp"), 16);
}

TEST(ImageCliTest, ResizeScalesEveryFileAndRefusesABadBlockBeforeTouchingAny) {
    TempDir dir;
    const std::string jpg = dir / "wide.jpg", png = dir / "small.png";
    SaveImage(test::MakePhoto(1000, 500), jpg);
    SaveImage(test::MakePhoto(400, 300), png);

    // An empty WIDTH is refused with exit 2 before the file is touched, so the picture keeps its
    // width of 1000.
    BatchRun run = Batch("resize WIDTH= HEIGHT=420 -- " + Q(jpg));
    EXPECT_EQ(run.status, 2) << run.output;
    EXPECT_NE(run.output.find("'' is not a valid integer value"), std::string::npos) << run.output;
    EXPECT_EQ(ReadImageWidth(jpg), 1000);

    run = Batch("resize WIDTH=760 HEIGHT=420 BOUNDING_RECT=1 FILTER=5 -- " + Q(jpg) + " " + Q(png));
    ASSERT_EQ(run.status, 0) << run.output;
    // With BOUNDING_RECT=1, each picture is scaled by the smaller of its two ratios, keeping its
    // shape. 1000 x 500 is scaled by min(0.76, 0.84), giving 760 x 380. 400 x 300 is scaled by
    // min(1.9, 1.4), giving 560 x 420, so a smaller picture is enlarged.
    EXPECT_EQ(ReadImageWidth(jpg), 760);
    EXPECT_EQ(ReadImageHeight(jpg), 380);
    EXPECT_EQ(ReadImageWidth(png), 560);
    EXPECT_EQ(ReadImageHeight(png), 420);
    // Resizing keeps the JPEG in JPEG format.
    EXPECT_EQ(SniffImageFormat(jpg), ImageFormat::Jpg);

    run = Batch("resize WIDTH=50 HEIGHT=0 WIDTH_UNIT=1 -- " + Q(png));
    ASSERT_EQ(run.status, 0) << run.output;
    // The expected 280 is half of 560, so with WIDTH_UNIT=1 the width 50 acts as a percentage.
    // With HEIGHT=0, the height stays 420.
    EXPECT_EQ(ReadImageWidth(png), 280);
    EXPECT_EQ(ReadImageHeight(png), 420);
}

TEST(ImageCliTest, ConvertReplacesCopiesAndStopsAtANameCollision) {
    TempDir dir;
    const std::string bmp = dir / "a.bmp", gif = dir / "a.gif", tif = dir / "c.tif";
    SaveImage(test::MakePhoto(30, 20), bmp);
    SaveImage(test::MakePhoto(20, 30), gif);
    SaveImage(test::MakePhoto(16, 16), tif);
    const std::string gifBefore = ReadFile(gif);

    // Copies first: the sources stay.
    test::WriteFile(dir / "copies/.keep", "");
    // The copies folder already exists through its .keep file, so the converted copy simply lands
    // in it.
    BatchRun run =
        Batch("convert-image-format FORMAT=JPG TARGET_TYPE=COPY TARGET_DIR=" + Q(dir / "copies") +
              " QUALITY=90 -- " + Q(tif));
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(SniffImageFormat(dir / "copies/c.jpg"), ImageFormat::Jpg);
    EXPECT_TRUE(Exists(tif));

    // In place: a.bmp becomes a.png; a.gif would become a.png too and is refused.
    run = Batch("convert-image-format FORMAT=PNG -- " + Q(bmp) + " " + Q(gif));
    // a.bmp is converted first and is already a.png when a.gif's turn comes, so a.gif's target
    // name is taken. The run exits 1 and the message names both sources.
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find(bmp + " and " + gif), std::string::npos) << run.output;
    EXPECT_FALSE(Exists(bmp));
    EXPECT_EQ(ReadImageWidth(dir / "a.png"), 30) << "the first conversion's result stays";
    EXPECT_EQ(ReadFile(gif), gifBefore);
}

TEST(ImageCliTest, ConvertNeverOverwritesAnotherQueuedFile) {
    TempDir dir;
    const std::string bmp = dir / "a.bmp", png = dir / "a.png";
    SaveImage(test::MakePhoto(30, 20), bmp);
    SaveImage(test::MakePhoto(20, 30), png);
    const std::string pngBefore = ReadFile(png), bmpBefore = ReadFile(bmp);
    // a.bmp comes first and would be written over a.png, which waits in the queue.
    BatchRun run = Batch("convert-image-format FORMAT=PNG -- " + Q(bmp) + " " + Q(png));
    // Here the clash is caught before any writing: a.png is itself queued, so even a.bmp's
    // conversion is refused and both files keep their bytes.
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("which is queued too"), std::string::npos) << run.output;
    EXPECT_EQ(ReadFile(png), pngBefore);
    EXPECT_EQ(ReadFile(bmp), bmpBefore);
}

TEST(ImageCliTest, ClipAndSoftShadowChangeTheCanvas) {
    TempDir dir;
    const std::string png = dir / "p.png";
    SaveImage(test::MakeNumbered(200, 100), png);
    BatchRun run = Batch("clip CLIP_FROM=TOP PIXELS=10 -- " + Q(png));
    ASSERT_EQ(run.status, 0) << run.output;
    // Clipping 10 pixels from the top of a 200 x 100 picture leaves a height of 90.
    EXPECT_EQ(ReadImageHeight(png), 90);

    const std::string before = ReadFile(png);
    // 91 exceeds the 90 rows left, so the run exits 1 and leaves the file as it was.
    run = Batch("clip CLIP_FROM=TOP PIXELS=91 -- " + Q(png));
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("only 90 pixels high"), std::string::npos) << run.output;
    EXPECT_EQ(ReadFile(png), before);

    run = Batch("soft-shadow -- " + Q(png));
    ASSERT_EQ(run.status, 0) << run.output;
    // The shadow grows the canvas by 6 pixels each way, so 200 x 90 becomes 206 x 96.
    EXPECT_EQ(ReadImageWidth(png), 206);
    EXPECT_EQ(ReadImageHeight(png), 96);
}

TEST(ImageCliTest, WebsiteSlideShowWithIndex) {
    TempDir dir;
    test::WriteFile(dir / "pics/readme.txt", "text");
    SaveImage(test::MakePhoto(1000, 500), dir / "pics/a.jpg");
    SaveImage(test::MakePhoto(400, 300), dir / "pics/b.png");
    const std::string show = dir / "show";
    // readme.txt is handed in with the pictures but is not a picture. Pages are numbered from 0 in
    // the order given, so only 0.html and 1.html appear, and the text file is not copied.
    BatchRun run = Batch("slideshow KIND=WEBSITE TITLE='Summer 2026' TARGET_DIR=" + Q(show) +
                         " CREATE_INDEX=1 COLUMNS=4 -- " + Q(dir / "pics/a.jpg") + " " +
                         Q(dir / "pics/b.png") + " " + Q(dir / "pics/readme.txt"));
    ASSERT_EQ(run.status, 0) << run.output;
    for (const char* name :
         {"index.html", "0.html", "1.html", "a.jpg", "b.png", "small_a.jpg", "small_b.png"}) {
        EXPECT_TRUE(Exists(show + "/" + name)) << name;
    }
    EXPECT_FALSE(Exists(show + "/2.html"));
    EXPECT_FALSE(Exists(show + "/readme.txt"));
    // The navigation images shipped beside the program are copied.
    for (const char* nav : {"index", "first", "previous", "next", "last"}) {
        // Each navigation image in the show must match, byte for byte, the one under data/navpics
        // in the source tree.
        const std::string shipped =
            std::string(TAVRIK_SOURCE_DIR) + "/data/navpics/" + nav + ".png";
        EXPECT_EQ(ReadFile(show + "/navpics/" + nav + ".png"), ReadFile(shipped)) << nav;
    }
    // The 1000 x 500 photo is scaled down to 760 wide, and the thumbnail of b.png is 100 wide.
    EXPECT_EQ(ReadImageWidth(show + "/a.jpg"), 760);
    EXPECT_EQ(ReadImageWidth(show + "/small_b.png"), 100);
    const std::string page = ReadFile(show + "/1.html");
    EXPECT_NE(page.find("<title>Summer 2026: b.png</title>"), std::string::npos);
    // The page title joins TITLE and the file name, and the page shows b.png's 400x300 size.
    EXPECT_NE(page.find("<br>400x300\r\n"), std::string::npos);

    // A target that holds the pictures is refused and nothing is written there.
    run = Batch("slideshow KIND=WEBSITE TARGET_DIR=" + Q(dir / "pics") + " -- " +
                Q(dir / "pics/a.jpg"));
    // Any nonzero status will do here. What counts is that no page is written and a.jpg keeps its
    // width of 1000.
    EXPECT_NE(run.status, 0);
    EXPECT_FALSE(Exists(dir / "pics/0.html"));
    EXPECT_EQ(ReadImageWidth(dir / "pics/a.jpg"), 1000);
}

TEST(ImageCliTest, StandaloneSlideShowPlaysInTheViewer) {
    TempDir dir;
    SaveImage(test::MakePhoto(64, 48), dir / "one.jpg");
    SaveImage(test::MakePhoto(48, 64), dir / "two.png");
    const std::string show = dir / "standalone";
    const std::string viewer = std::string(TAVRIK_OUT_DIR) + "/slideshow.exe";
    BatchRun run =
        Batch("slideshow KIND=STANDALONE TITLE=Trip TARGET_DIR=" + Q(show) +
              " AUTOADVANCE=1 ADV_SECONDS=3 -- " + Q(dir / "two.png") + " " + Q(dir / "one.jpg"));
    // Without the viewer, the run itself fails with exit 1, and the test is skipped after checking
    // that the message names it.
    if (!Exists(viewer)) {
        // Without the viewer beside the program the run stops naming it.
        EXPECT_EQ(run.status, 1) << run.output;
        EXPECT_NE(run.output.find("slideshow.exe"), std::string::npos) << run.output;
        GTEST_SKIP() << "the viewer is not built (no Qt 6 Widgets)";
    }
    ASSERT_EQ(run.status, 0) << run.output;
    // piclist.txt keeps the command line's order, two.png before one.jpg, with CRLF line ends, and
    // the pictures are copied unchanged.
    EXPECT_EQ(ReadFile(show + "/piclist.txt"), "two.png\r\none.jpg\r\n");
    EXPECT_EQ(ReadFile(show + "/one.jpg"), ReadFile(dir / "one.jpg"));
    // settings.ini carries TITLE and ADV_SECONDS under the GENERAL section.
    const IniFile ini(show + "/settings.ini");
    EXPECT_EQ(ini.Read("GENERAL", "TITLE"), "Trip");
    EXPECT_EQ(ini.Read("GENERAL", "ADV_SECONDS"), "3");
    // The copied viewer reads its own folder.
    std::string output;
    // --print lists what the copied viewer found in its own folder: the settings, then the
    // pictures in list order.
    ASSERT_EQ(test::RunCommand(Q(show + "/slideshow.exe") + " --print", &output), 0) << output;
    EXPECT_EQ(output,
              "title: Trip\nautoadvance: 1\nseconds: 3\npicture: two.png\npicture: one.jpg\n");
    // And draws the first picture without a display.
    const std::string snapshot = dir / "snapshot.png";
    // QT_QPA_PLATFORM=offscreen lets Qt draw without a display. The snapshot is expected at 640 x
    // 480, whatever the sizes of the two pictures.
    ASSERT_EQ(test::RunCommand("QT_QPA_PLATFORM=offscreen " + Q(show + "/slideshow.exe") +
                                   " --snapshot " + Q(snapshot),
                               &output),
              0)
        << output;
    EXPECT_EQ(ReadImageWidth(snapshot), 640);
    EXPECT_EQ(ReadImageHeight(snapshot), 480);
}

}  // namespace
}  // namespace tavrik
