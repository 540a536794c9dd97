/*
 * Tests how GenerateSlideShow turns a settings block and a list of picture paths into one of two
 * kinds of show. A website show has numbered pages, scaled copies, an optional thumbnail index and
 * navigation images. A standalone show has byte copies, a picture list, the viewer and
 * settings.ini. The fixture builds a temporary program folder with the navigation images and the
 * viewer, points the program at it in SetUp and restores the earlier folder in TearDown. The
 * worker tests run each case with one and with four jobs in separate folders and require the same
 * files, events and errors, also when a picture fails or a status callback raises the stop flag.
 */
#include "image/SlideShow.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <functional>
#include <map>

#include "ImageFixtures.h"
#include "TestFiles.h"
#include "base/Errors.h"
#include "imaging/Codecs.h"
#include "imaging/ImageHeader.h"
#include "platform/IniFile.h"
#include "platform/ProgramFolder.h"

namespace tavrik {
namespace {

using test::Exists;
using test::MakePhoto;
using test::ReadFile;
using test::TempDir;

class RecordingObserver : public IQueueObserver {
public:
    // Keeps every status text, and every progress report as "position/maximum", in call order.
    void SetStatus(const std::string& text) override { statuses.push_back(text); }
    void SetProgress(int position, int maximum) override {
        progress.push_back(std::to_string(position) + "/" + std::to_string(maximum));
    }
    std::vector<std::string> statuses, progress;
};

// Every report a run gives, in order, but the waiting calls (their number depends on timing).
class EventLog : public IQueueObserver {
public:
    void SetStatus(const std::string& text) override {
        events.push_back("status " + text);
        // onStatus lets a test act while the run is going, as Run does to raise the stop flag at a
        // chosen status.
        if (onStatus) onStatus(text);
    }
    void SetProgress(int position, int maximum) override {
        events.push_back("progress " + std::to_string(position) + "/" + std::to_string(maximum));
    }
    void ProcessEvents() override { events.push_back("events"); }
    std::vector<std::string> events;
    std::function<void(const std::string&)> onStatus;
};

// The files under a folder (temporaries included), by path below it, with their bytes.
std::map<std::string, std::string> FolderContents(const std::string& folder) {
    std::map<std::string, std::string> files;
    // A folder that was never created gives an empty map. Only regular files are kept, so navpics
    // shows up only through its files, while any leftover temporary file would appear by name.
    if (!std::filesystem::exists(folder)) return files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file()) continue;
        files[std::filesystem::relative(entry.path(), folder).string()] =
            ReadFile(entry.path().string());
    }
    return files;
}

std::vector<std::string> Names(const std::map<std::string, std::string>& files) {
    std::vector<std::string> names;
    // The names come out in the map's sorted order, which the expected lists follow.
    for (const auto& [name, bytes] : files) names.push_back(name);
    return names;
}

RunOptions Workers(int jobs, const std::atomic<bool>* stop = nullptr) {
    RunOptions options;
    options.jobs = jobs;
    // A null pointer passes no stop flag to the run.
    options.stopRequested = stop;
    return options;
}

class SlideShowTest : public testing::Test {
protected:
    void SetUp() override {
        // The program's folder with the files shipped beside it.
        for (const char* nav : {"index", "first", "previous", "next", "last"}) {
            test::WriteFile(dir_ / (std::string("prog/navpics/") + nav + ".png"),
                            std::string("nav ") + nav);
        }
        test::WriteFile(dir_ / "prog/slideshow.exe", "#!/bin/sh\necho viewer\n");
        oldProgramFolder_ = ProgramFolder();
        SetProgramFolder(dir_ / "prog");
        test::WriteFile(dir_ / "pics/notes.txt", "not a picture");
        // The sizes are chosen against the default 760 x 420 box: a is too wide, b fits and is
        // smaller, and c is too high.
        SaveImage(MakePhoto(1000, 500), dir_ / "pics/a.jpg");
        SaveImage(MakePhoto(400, 300), dir_ / "pics/b.png");
        SaveImage(MakePhoto(640, 480), dir_ / "pics/c.gif");
        // notes.txt is not a picture and is skipped, so these four paths give three pages.
        pictures_ = {dir_ / "pics/a.jpg", dir_ / "pics/notes.txt", dir_ / "pics/b.png",
                     dir_ / "pics/c.gif"};
    }
    void TearDown() override { SetProgramFolder(oldProgramFolder_); }

    std::string Website(const std::string& extra = "") const {
        // A website block for dir_/show. extra goes after TARGET_DIR, and each of its lines must
        // end in "\r\n".
        return "KIND=WEBSITE\r\nTITLE=My Show\r\nTARGET_DIR=" + dir_ / "show" + "\r\n" + extra;
    }
    std::string Out(const std::string& name) const { return dir_ / ("show/" + name); }

    TempDir dir_;
    std::string oldProgramFolder_;
    std::vector<std::string> pictures_;
};

TEST_F(SlideShowTest, WebsiteWritesPagesScaledCopiesAndNavigationImages) {
    RecordingObserver observer;
    GenerateSlideShow(Website(), pictures_, &observer);
    // Three pages for the three pictures, numbered from 0 in list order; notes.txt gets neither a
    // page nor a copy.
    for (const char* name :
         {"a.jpg", "b.png", "c.gif", "0.html", "1.html", "2.html", "navpics/index.png",
          "navpics/first.png", "navpics/previous.png", "navpics/next.png", "navpics/last.png"}) {
        EXPECT_TRUE(Exists(Out(name))) << name;
    }
    for (const char* name : {"3.html", "notes.txt", "index.html", "small_a.jpg"}) {
        EXPECT_FALSE(Exists(Out(name))) << name;
    }
    // Navigation images are copied byte for byte from the program folder.
    EXPECT_EQ(ReadFile(Out("navpics/next.png")), "nav next");
    // Scaled to fit 760 x 420, the small one enlarged; each keeps its format.
    const std::tuple<const char*, int, int, ImageFormat> sizes[] = {
        {"a.jpg", 760, 380, ImageFormat::Jpg},
        {"b.png", 560, 420, ImageFormat::Png},
        {"c.gif", 560, 420, ImageFormat::Gif}};
    // Each picture is scaled by the smaller of the two ratios. For a at 1000x500 that is
    // min(760/1000, 420/500) = 0.76, giving 760x380. For b at 400x300 it is min(1.9, 1.4) = 1.4,
    // giving 560x420. For c at 640x480 it is min(1.1875, 0.875) = 0.875, giving 560x420.
    for (auto [name, w, h, format] : sizes) {
        EXPECT_EQ(ReadImageWidth(Out(name)), w) << name;
        EXPECT_EQ(ReadImageHeight(Out(name)), h) << name;
        EXPECT_EQ(SniffImageFormat(Out(name)), format) << name;
    }
    EXPECT_EQ(ReadImageWidth(dir_ / "pics/b.png"), 400) << "the source is untouched";

    struct stat st {};
    ASSERT_EQ(::stat(Out("b.png").c_str(), &st), 0);
    // The same rule as SlideShowSizeText for files under a megabyte: below 1024 bytes the text is
    // "NBytes", otherwise it is whole kilobytes rounded down.
    const std::string size = st.st_size < 1024 ? std::to_string(st.st_size) + "Bytes"
                                               : std::to_string(st.st_size / 1024) + "KB";
    // The navigation row of the middle page, 1.html: first and previous lead to 0.html, next and
    // last lead to 2.html. The row appears both above and below the picture.
    const std::string nav =
        "<tr><td align=\"center\">\r\n"
        "<a href=\"0.html\"><img src=\"navpics/first.png\" border=\"0\"></a>\r\n"
        "<a href=\"0.html\"><img src=\"navpics/previous.png\" border=\"0\"></a>\r\n"
        "<a href=\"2.html\"><img src=\"navpics/next.png\" border=\"0\"></a>\r\n"
        "<a href=\"2.html\"><img src=\"navpics/last.png\" border=\"0\"></a>\r\n"
        "</td></tr>\r\n";
    const std::string page =
        "<html>\r\n<head>\r\n<title>My Show: b.png</title>\r\n</head>\r\n\r\n<body>\r\n"
        "<table width=\"100%\" height=\"100%\" border=\"1\">\r\n" +
        nav + "<tr>\r\n<td align=\"center\"><img src=\"b.png\"></td></tr>\r\n" +
        "<tr><td align=\"center\">\r\nb.png\r\n(" + size + ")\r\n<br>400x300\r\n</td></tr>\r\n" +
        nav + "</table>\r\n</body>\r\n</html>\r\n";
    EXPECT_EQ(ReadFile(Out("1.html")), page);

    const std::string first = ReadFile(Out("0.html"));
    // On the first page, previous stands as a plain image without a link, and next leads to
    // 1.html.
    EXPECT_NE(first.find("\r\n<img src=\"navpics/previous.png\" border=\"0\">\r\n"),
              std::string::npos);
    EXPECT_NE(first.find("<a href=\"1.html\"><img src=\"navpics/next.png\""), std::string::npos);
    // The information row gives the source's 1000x500, not the 760x380 of the copy.
    EXPECT_NE(first.find("<br>1000x500\r\n"), std::string::npos) << "the source's dimensions";
    const std::string last = ReadFile(Out("2.html"));
    // On the last page, next has no link, while first and last still lead to 0.html and 2.html.
    EXPECT_NE(last.find("\r\n<img src=\"navpics/next.png\" border=\"0\">\r\n"), std::string::npos);
    EXPECT_NE(last.find("<a href=\"0.html\"><img src=\"navpics/first.png\""), std::string::npos);
    EXPECT_NE(last.find("<a href=\"2.html\"><img src=\"navpics/last.png\""), std::string::npos);

    const std::vector<std::string> statuses{"Creating slideshow page 1 of 3",
                                            "Creating slideshow page 2 of 3",
                                            "Creating slideshow page 3 of 3", "Slideshow complete"};
    EXPECT_EQ(observer.statuses, statuses);
    // The last progress report, once the run has completed, is 0/3.
    EXPECT_EQ(observer.progress.back(), "0/3");
}

TEST_F(SlideShowTest, IndexHasRowsOfThumbnailsAndEveryPageLinksIt) {
    RecordingObserver observer;
    // COLUMNS=2 splits the three thumbnails into rows of two and one. The three SHOW_ keys turn
    // off every part of the information row.
    GenerateSlideShow(
        Website(
            "CREATE_INDEX=1\r\nCOLUMNS=2\r\nSHOW_NAME=0\r\nSHOW_SIZE=0\r\nSHOW_DIMENSIONS=0\r\n"),
        pictures_, &observer);
    const std::string cell =
        "<td valign=\"middle\" align=\"center\" bgcolor=\"white\" width=\"100\" height=\"100\">";
    const std::string index =
        "<html>\r\n<head>\r\n<title>My Show</title>\r\n</head>\r\n<body>\r\n<h1>My Show</h1>"
        "<table bgcolor=\"black\" cellspacing=\"0\" cellpadding=\"0\"><tr><td>"
        "<table cellspacing=\"2\" cellpadding=\"3\">"
        "<tr>" +
        cell + "<a href=\"0.html\"><img src=\"small_a.jpg\" alt=\"\" border=\"0\"></a></td>" +
        cell + "<a href=\"1.html\"><img src=\"small_b.png\" alt=\"\" border=\"0\"></a></td></tr>" +
        "<tr>" + cell +
        "<a href=\"2.html\"><img src=\"small_c.gif\" alt=\"\" border=\"0\"></a></td>" +
        "</table></td></tr></table></body>\r\n</html>\r\n";
    EXPECT_EQ(ReadFile(Out("index.html")), index);
    // Thumbnails fit a 100 x 100 box. 1000x500 scales by 0.1 to 100x50, 400x300 by 0.25 to 100x75,
    // and 640x480 by 0.15625 to 100x75.
    const std::tuple<const char*, int, int> thumbs[] = {
        {"small_a.jpg", 100, 50}, {"small_b.png", 100, 75}, {"small_c.gif", 100, 75}};
    for (auto [name, w, h] : thumbs) {
        EXPECT_EQ(ReadImageWidth(Out(name)), w) << name;
        EXPECT_EQ(ReadImageHeight(Out(name)), h) << name;
    }
    for (const char* page : {"0.html", "1.html", "2.html"}) {
        const std::string text = ReadFile(Out(page));
        // With an index, every page's navigation row starts with a link to index.html, placed
        // before the link to the first page.
        EXPECT_NE(text.find("<tr><td align=\"center\">\r\n<a href=\"index.html\"><img "
                            "src=\"navpics/index.png\" "
                            "border=\"0\"></a>\r\n<a href=\"0.html\">"),
                  std::string::npos)
            << page;
        EXPECT_EQ(text.find("<br>"), std::string::npos) << "no information row";
        // No empty information row is left behind either.
        EXPECT_EQ(text.find("</td></tr>\r\n<tr><td align=\"center\">\r\n</td></tr>"),
                  std::string::npos);
    }
    EXPECT_EQ(observer.statuses.front(), "Creating index: image 1 of 3");
}

TEST_F(SlideShowTest, ColumnsOfZeroPutAllThumbnailsInOneRow) {
    GenerateSlideShow(Website("CREATE_INDEX=1\r\nCOLUMNS=0\r\n"), pictures_, nullptr);
    const std::string index = ReadFile(Out("index.html"));
    // "</table></td>" is 13 characters long, so the first "</tr>" in the index is the one that
    // closes the outer frame. No row of thumbnails is closed before it.
    EXPECT_EQ(index.find("</tr>"), index.find("</table></td></tr>") + 13);
    size_t rows = 0;
    // Counts every "<tr>" in the index: one for the frame and one for the single row of
    // thumbnails.
    for (size_t p = index.find("<tr>"); p != std::string::npos; p = index.find("<tr>", p + 1))
        ++rows;
    EXPECT_EQ(rows, 2u) << "the frame's row and one row of thumbnails";
}

TEST_F(SlideShowTest, StretchSmallOffKeepsPicturesThatFit) {
    GenerateSlideShow(Website("STRETCH_SMALL=0\r\n"), pictures_, nullptr);
    // b.png at 400x300 already fits 760 x 420, so with stretching off it is copied as it is
    // instead of being encoded again.
    EXPECT_EQ(ReadFile(Out("b.png")), ReadFile(dir_ / "pics/b.png")) << "a byte copy";
    // c.gif at 640x480 is too high, since 480 > 420; the ratio 0.875 gives a width of 560.
    EXPECT_EQ(ReadImageWidth(Out("c.gif")), 560) << "too high for the box: shrinks";
    EXPECT_EQ(ReadImageWidth(Out("a.jpg")), 760) << "too wide for the box: shrinks";
}

TEST_F(SlideShowTest, StandaloneCopiesPicturesViewerListAndSettings) {
    RecordingObserver observer;
    const std::string block = "KIND=STANDALONE\r\nTITLE=Holiday\r\nTARGET_DIR=" + dir_ / "show" +
                              "\r\nAUTOADVANCE=1\r\nADV_SECONDS=7\r\n";
    GenerateSlideShow(block, pictures_, &observer);
    // A standalone show copies every picture byte for byte, with no scaling.
    for (const char* name : {"a.jpg", "b.png", "c.gif"}) {
        EXPECT_EQ(ReadFile(Out(name)), ReadFile(dir_ / ("pics/" + std::string(name)))) << name;
    }
    EXPECT_FALSE(Exists(Out("notes.txt")));
    EXPECT_FALSE(Exists(Out("0.html")));
    // piclist.txt lists the copied names in order, each line ending in CRLF.
    EXPECT_EQ(ReadFile(Out("piclist.txt")), "a.jpg\r\nb.png\r\nc.gif\r\n");
    EXPECT_EQ(ReadFile(Out("slideshow.exe")), ReadFile(dir_ / "prog/slideshow.exe"));
    struct stat st {};
    ASSERT_EQ(::stat(Out("slideshow.exe").c_str(), &st), 0);
    EXPECT_TRUE(st.st_mode & S_IXUSR) << "the viewer stays runnable";
    const IniFile ini(Out("settings.ini"));
    EXPECT_EQ(ini.Read("GENERAL", "TITLE"), "Holiday");
    EXPECT_EQ(ini.Read("GENERAL", "AUTOADVANCE"), "1");
    EXPECT_EQ(ini.Read("GENERAL", "ADV_SECONDS"), "7");
    EXPECT_EQ(observer.statuses.front(), "[1,3] Creating standalone slideshow...");

    // A second run without automatic advance, allowed to replace the first one's files, keeps
    // the earlier seconds and other keys.
    ini.Write("EXTRA", "KEEP", "yes");
    // REPLACE_EXISTING=1 is needed because the first run's files are in the way, and pictures_[2]
    // is b.png. AUTOADVANCE=0 with no ADV_SECONDS leaves the stored 7 in place.
    GenerateSlideShow("KIND=STANDALONE\r\nTITLE=Again\r\nTARGET_DIR=" + dir_ / "show" +
                          "\r\nAUTOADVANCE=0\r\nREPLACE_EXISTING=1\r\n",
                      {pictures_[2]}, nullptr);
    EXPECT_EQ(ini.Read("GENERAL", "TITLE"), "Again");
    EXPECT_EQ(ini.Read("GENERAL", "AUTOADVANCE"), "0");
    EXPECT_EQ(ini.Read("GENERAL", "ADV_SECONDS"), "7");
    EXPECT_EQ(ini.Read("EXTRA", "KEEP"), "yes");
    // The list is written again from scratch and holds only the one picture of the second run.
    EXPECT_EQ(ReadFile(Out("piclist.txt")), "b.png\r\n");
}

TEST_F(SlideShowTest, NoPicturesStillWritesTheFrame) {
    // The only entry is notes.txt, which is not a picture, so no pages are written. The navigation
    // images and an empty thumbnail table are still written.
    GenerateSlideShow(Website("CREATE_INDEX=1\r\n"), {dir_ / "pics/notes.txt"}, nullptr);
    EXPECT_TRUE(Exists(Out("navpics/last.png")));
    EXPECT_FALSE(Exists(Out("0.html")));
    EXPECT_NE(
        ReadFile(Out("index.html")).find("<table cellspacing=\"2\" cellpadding=\"3\"></table>"),
        std::string::npos);
    // A standalone show with no pictures and no TITLE still gets an empty list, the viewer, and a
    // settings file with no ADV_SECONDS value.
    GenerateSlideShow("KIND=STANDALONE\r\nTARGET_DIR=" + dir_ / "alone" + "\r\n", {}, nullptr);
    EXPECT_EQ(ReadFile(dir_ / "alone/piclist.txt"), "");
    EXPECT_TRUE(Exists(dir_ / "alone/slideshow.exe"));
    EXPECT_EQ(IniFile(dir_ / "alone/settings.ini").Read("GENERAL", "ADV_SECONDS"), "");
}

TEST_F(SlideShowTest, RefusesTargetsThatWouldOverwriteThePictures) {
    // A different file with a.jpg's name, holding c.gif's bytes, for the case of two pictures with
    // the same name.
    test::WriteFile(dir_ / "other/a.jpg", ReadFile(dir_ / "pics/c.gif"));
    struct Case {
        const char* name;
        std::string block;
        std::vector<std::string> pictures;
    };
    // Each of these blocks must be refused. The cases cover an empty target, a target that is the
    // pictures' folder (also written with .. and a trailing slash), and two pictures that would be
    // copied to the same name. They also cover an unknown KIND and values that are not numbers.
    const std::vector<Case> cases = {
        {"empty target", "KIND=WEBSITE\r\nTARGET_DIR=\r\n", pictures_},
        {"target is the pictures' folder", "KIND=WEBSITE\r\nTARGET_DIR=" + dir_ / "pics" + "\r\n",
         pictures_},
        {"same folder written differently",
         "KIND=STANDALONE\r\nTARGET_DIR=" + dir_ / "show/../pics/" + "\r\n", pictures_},
        {"two pictures of the same name", Website(), {dir_ / "pics/a.jpg", dir_ / "other/a.jpg"}},
        {"unknown kind", "KIND=SLIDES\r\nTARGET_DIR=" + dir_ / "show" + "\r\n", pictures_},
        {"bad box width", Website("WIDTH=wide\r\n"), pictures_},
        {"bad columns", Website("CREATE_INDEX=1\r\nCOLUMNS=two\r\n"), pictures_},
        {"bad seconds",
         "KIND=STANDALONE\r\nTARGET_DIR=" + dir_ / "show" +
             "\r\nAUTOADVANCE=1\r\nADV_SECONDS=x\r\n",
         pictures_},
    };
    const std::string before = ReadFile(dir_ / "pics/a.jpg");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_THROW(GenerateSlideShow(c.block, c.pictures, nullptr), TavrikError);
        // After each refusal there is no show folder and no page among the pictures, and a.jpg is
        // unchanged.
        EXPECT_FALSE(Exists(dir_ / "show")) << c.name;
        EXPECT_FALSE(Exists(dir_ / "pics/0.html")) << c.name;
        EXPECT_EQ(ReadFile(dir_ / "pics/a.jpg"), before) << c.name;
    }
}

TEST_F(SlideShowTest, APictureNamedTwiceIsShownOnce) {
    // The same path given twice counts once. pictures_[0] is a.jpg and pictures_[2] is b.png, so
    // the list has two names.
    GenerateSlideShow("KIND=STANDALONE\r\nTARGET_DIR=" + dir_ / "show" + "\r\n",
                      {pictures_[0], pictures_[2], pictures_[0]}, nullptr);
    EXPECT_EQ(ReadFile(Out("piclist.txt")), "a.jpg\r\nb.png\r\n");
}

TEST_F(SlideShowTest, AnUndecodablePictureStopsTheRunNamingIt) {
    test::WriteFile(dir_ / "pics/broken.png", "not a png at all");
    try {
        // a.jpg gets its page before broken.png is reached.
        GenerateSlideShow(Website(), {pictures_[0], dir_ / "pics/broken.png"}, nullptr);
        ADD_FAILURE();
    } catch (const TavrikError& e) {
        EXPECT_NE(std::string(e.what()).find(dir_ / "pics/broken.png"), std::string::npos)
            << e.what();
    }
    // Output already written is kept, and nothing is written for the broken picture or after it.
    EXPECT_TRUE(Exists(Out("0.html"))) << "pages before it stay";
    EXPECT_FALSE(Exists(Out("1.html")));
    EXPECT_EQ(ReadFile(dir_ / "pics/broken.png"), "not a png at all");
}

// What a run over the pictures left in a folder of its own, and how it ended.
struct WorkedRun {
    // Path inside the target mapped to the bytes of every regular file left there.
    std::map<std::string, std::string> files;
    std::vector<std::string> events;
    std::string error;  // empty: it completed
};

class SlideShowWorkersTest : public SlideShowTest {
protected:
    // Adds d.bmp (90x60), e.png (300x900) and an undecodable broken.png. mixed_ holds the five
    // decodable pictures in a fixed order.
    void SetUp() override {
        SlideShowTest::SetUp();
        SaveImage(MakePhoto(90, 60), dir_ / "pics/d.bmp");
        SaveImage(MakePhoto(300, 900), dir_ / "pics/e.png");
        test::WriteFile(dir_ / "pics/broken.png", "not a png at all");
        mixed_ = {dir_ / "pics/a.jpg", dir_ / "pics/b.png", dir_ / "pics/d.bmp",
                  dir_ / "pics/c.gif", dir_ / "pics/e.png"};
    }

    WorkedRun Run(const std::string& extra, const std::vector<std::string>& pictures, int jobs,
                  const std::string& stopAtStatus = "") {
        // The folder is named by job count, show1 or show4, so the two runs of one comparison
        // never share output.
        const std::string target = dir_ / ("show" + std::to_string(jobs));
        std::atomic<bool> stop{false};
        EventLog log;
        // Raises the stop flag as soon as the named status is reported, so the stop comes at a
        // known picture whatever the number of workers.
        log.onStatus = [&](const std::string& text) {
            if (text == stopAtStatus) stop = true;
        };
        WorkedRun run;
        try {
            GenerateSlideShow(
                "KIND=WEBSITE\r\nTITLE=Mixed\r\nTARGET_DIR=" + target + "\r\n" + extra, pictures,
                &log, Workers(jobs, &stop));
        } catch (const TavrikError& e) {
            // The TavrikError is kept as text, so that two failing runs can still be compared.
            run.error = e.what();
        }
        // Files are read after the run whether or not it threw, to see what a failure or a stop
        // left behind.
        run.files = FolderContents(target);
        run.events = log.events;
        return run;
    }

    // The same run with one and with four workers leaves the same files and reports the same.
    WorkedRun RunWithOneAndFour(const std::string& extra, const std::vector<std::string>& pictures,
                                const std::string& stopAtStatus = "") {
        WorkedRun one = Run(extra, pictures, 1, stopAtStatus);
        const WorkedRun four = Run(extra, pictures, 4, stopAtStatus);
        // Names are compared first for a readable failure, then the full bytes, then the ordered
        // events.
        EXPECT_EQ(Names(one.files), Names(four.files));
        EXPECT_TRUE(one.files == four.files) << "the same bytes";
        EXPECT_EQ(one.events, four.events);
        // The messages name the folder each was written to.
        EXPECT_EQ(one.error, ReplaceAll(four.error, dir_ / "show4", dir_ / "show1"));
        return one;
    }

    static std::string ReplaceAll(std::string text, const std::string& from,
                                  const std::string& to) {
        // The search resumes after the inserted text, so a replacement that contains from is not
        // replaced again. For example, "show4/x show4" with from show4 and to show1 gives "show1/x
        // show1".
        for (size_t p = text.find(from); p != std::string::npos; p = text.find(from, p + to.size()))
            text.replace(p, from.size(), to);
        return text;
    }

    std::vector<std::string> mixed_;
};

TEST_F(SlideShowWorkersTest, FourWorkersWriteWhatOneWrites) {
    // Scaled and byte-copied pictures (STRETCH_SMALL off keeps d.bmp and b.png as they are).
    const WorkedRun run =
        RunWithOneAndFour("CREATE_INDEX=1\r\nCOLUMNS=2\r\nSTRETCH_SMALL=0\r\n", mixed_);
    EXPECT_EQ(run.error, "");
    const std::vector<std::string> names = {"0.html",
                                            "1.html",
                                            "2.html",
                                            "3.html",
                                            "4.html",
                                            "a.jpg",
                                            "b.png",
                                            "c.gif",
                                            "d.bmp",
                                            "e.png",
                                            "index.html",
                                            "navpics/first.png",
                                            "navpics/index.png",
                                            "navpics/last.png",
                                            "navpics/next.png",
                                            "navpics/previous.png",
                                            "small_a.jpg",
                                            "small_b.png",
                                            "small_c.gif",
                                            "small_d.bmp",
                                            "small_e.png"};
    EXPECT_EQ(Names(run.files), names) << "no temporaries";
    // d.bmp at 90x60 fits the box, so the copy is the source file unchanged.
    EXPECT_EQ(run.files.at("d.bmp"), ReadFile(dir_ / "pics/d.bmp")) << "a byte copy";
    // e.png at 300x900 is too high, so 420/900 is the smaller ratio; this gives a height of 420
    // and a width of 140.
    EXPECT_EQ(ReadImageHeight(dir_ / "show1/e.png"), 420);
    // Thumbnails are still enlarged to the 100 x 100 box with stretching off: 90x60 scales by
    // 100/90 to a width of 100.
    EXPECT_EQ(ReadImageWidth(dir_ / "show1/small_d.bmp"), 100);
    // Progress opens at 0 of the 5 pictures, and the run ends with the completion status.
    EXPECT_EQ(run.events.front(), "progress 0/5");
    EXPECT_EQ(run.events.back(), "status Slideshow complete");
}

TEST_F(SlideShowWorkersTest, AFailureOrAStopEndsTheRunAtThatPicture) {
    // broken.png is third, so a.jpg and b.png are done before the failure.
    const std::vector<std::string> withBroken = {mixed_[0], mixed_[1], dir_ / "pics/broken.png",
                                                 mixed_[3], mixed_[4]};
    // gone.jpg does not exist and is also third.
    const std::vector<std::string> withMissing = {mixed_[0], mixed_[1], dir_ / "pics/gone.jpg",
                                                  mixed_[3]};
    const std::vector<std::string> frame = {"navpics/first.png", "navpics/index.png",
                                            "navpics/last.png", "navpics/next.png",
                                            "navpics/previous.png"};
    struct Case {
        const char* name;
        std::string extra;
        std::vector<std::string> pictures;
        std::string stopAtStatus;
        std::vector<std::string> left;
        std::string errorStart;
    };
    // Adds the five navigation images and sorts, to match the sorted names that FolderContents
    // gives.
    auto with = [&](std::vector<std::string> names) {
        names.insert(names.begin(), frame.begin(), frame.end());
        std::sort(names.begin(), names.end());
        return names;
    };
    // Only the start of each message is compared; the rest carries the reason given by the decoder
    // or the file system.
    const std::string scaleFailure =
        "The picture " + dir_ / "pics/broken.png" + " could not be scaled for the slide show: ";
    // b.png is the second picture of mixed_, the one whose page or thumbnail was next when the
    // stop came.
    const std::string stopped = "Stopped before " + dir_ / "pics/b.png" + ": the slide show in ";
    // In the page cases the navigation images are already written. In the index cases only
    // thumbnails are left, so thumbnails are made before the frame and the pages. A stop at the
    // second page keeps the first page and its copy; a stop at the second thumbnail keeps only
    // small_a.jpg.
    const std::vector<Case> cases = {
        {"damaged picture, pages", "", withBroken, "", with({"0.html", "1.html", "a.jpg", "b.png"}),
         scaleFailure},
        {"missing picture, pages", "", withMissing, "",
         with({"0.html", "1.html", "a.jpg", "b.png"}),
         "Cannot open file " + dir_ / "pics/gone.jpg" + ": "},
        {"missing picture, index",
         "CREATE_INDEX=1\r\n",
         withMissing,
         "",
         {"small_a.jpg", "small_b.png"},
         "Cannot open file " + dir_ / "pics/gone.jpg" + ": "},
        {"damaged picture, index",
         "CREATE_INDEX=1\r\n",
         withBroken,
         "",
         {"small_a.jpg", "small_b.png"},
         scaleFailure},
        {"stopped at the second page", "", mixed_, "Creating slideshow page 2 of 5",
         with({"0.html", "a.jpg"}), stopped},
        {"stopped at the second thumbnail",
         "CREATE_INDEX=1\r\n",
         mixed_,
         "Creating index: image 2 of 5",
         {"small_a.jpg"},
         stopped},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const WorkedRun run = RunWithOneAndFour(c.extra, c.pictures, c.stopAtStatus);
        // Compares only the expected opening of the message.
        EXPECT_EQ(run.error.substr(0, c.errorStart.size()), c.errorStart) << run.error;
        EXPECT_EQ(Names(run.files), c.left) << "nothing after it, no temporaries";
        // Both folders are cleared because every case reuses the names show1 and show4.
        std::filesystem::remove_all(dir_ / "show1");
        std::filesystem::remove_all(dir_ / "show4");
    }
    // The undecodable source is left as it was.
    EXPECT_EQ(ReadFile(dir_ / "pics/broken.png"), "not a png at all");
}

TEST_F(SlideShowTest, MissingNavigationImagesStopTheRunWithTheirName) {
    // Points the program at a folder with none of the shipped files; TearDown restores the earlier
    // folder. index.png is expected in the message because a website show copies it even without
    // an index, as the first test shows.
    SetProgramFolder(dir_ / "empty");
    try {
        GenerateSlideShow(Website(), pictures_, nullptr);
        ADD_FAILURE();
    } catch (const TavrikError& e) {
        EXPECT_NE(std::string(e.what()).find("index.png"), std::string::npos) << e.what();
    }
}

TEST(SlideShowSizeText, UsesWholeUnitsWithoutSpaces) {
    // Whole units, rounded down: 2047 bytes is 1KB, 1048575 is 1023KB, 1048576 is 1MB, and 5 MB
    // plus one byte is still 5MB.
    const std::pair<uint64_t, const char*> cases[] = {
        {0, "0Bytes"}, {500, "500Bytes"},   {1023, "1023Bytes"}, {1024, "1KB"},
        {2047, "1KB"}, {1048575, "1023KB"}, {1048576, "1MB"},    {5u * 1048576 + 1, "5MB"}};
    for (auto [bytes, text] : cases) EXPECT_EQ(SlideShowSizeText(bytes), text) << bytes;
}

TEST(SlideShowKeys, DescribeEveryKeyTheGeneratorReads) {
    const char* expected[] = {"KIND",        "TITLE",       "TARGET_DIR",      "CREATE_INDEX",
                              "COLUMNS",     "WIDTH",       "HEIGHT",          "FILTER",
                              "SHOW_NAME",   "SHOW_SIZE",   "SHOW_DIMENSIONS", "STRETCH_SMALL",
                              "AUTOADVANCE", "ADV_SECONDS", "REPLACE_EXISTING"};
    // The keys come in a fixed order, and each has help text.
    const auto keys = SlideShowKeys();
    ASSERT_EQ(keys.size(), std::size(expected));
    for (size_t i = 0; i < keys.size(); ++i) {
        EXPECT_EQ(keys[i].name, expected[i]);
        EXPECT_FALSE(keys[i].help.empty());
    }
    // keys[7] is FILTER; it offers 12 choices, and the second is Triangle.
    EXPECT_EQ(keys[7].choices.size(), 12u);
    EXPECT_EQ(keys[7].choices[1], "Triangle");
}

}  // namespace
}  // namespace tavrik
