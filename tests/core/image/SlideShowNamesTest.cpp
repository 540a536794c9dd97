// What a slide show does with the names it is given and the names it finds: files already in its
// target folder are refused before anything is written (or replaced when allowed), and names
// that come from files never become markup or break a link.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <sstream>

#include "ImageFixtures.h"
#include "TestFiles.h"
#include "base/Errors.h"
#include "image/SlideShow.h"
#include "imaging/Codecs.h"
#include "platform/ProgramFolder.h"

namespace tavrik {
namespace {

namespace fs = std::filesystem;
using test::Exists;
using test::ReadFile;
using test::TempDir;

// Every entry under a folder: a file with its content, a link with where it points, a folder.
std::map<std::string, std::string> Entries(const std::string& folder) {
    std::map<std::string, std::string> entries;
    // A folder that does not exist lists as empty. symlink_status looks at the path itself, not at
    // what a link there points to.
    if (!fs::exists(fs::symlink_status(folder))) return entries;
    // The iterator is not told to follow directory links. A planted link to a folder is therefore
    // listed once, as a link, and the folder behind it is not walked; the caller lists that folder
    // separately.
    for (const auto& e : fs::recursive_directory_iterator(folder)) {
        const std::string name = fs::relative(e.path(), folder).string();
        // The link test must come before is_directory, because is_directory follows the link.
        // Otherwise a link to a folder would be listed as a plain folder, and a link replaced by a
        // folder would go unnoticed.
        if (e.is_symlink()) {
            entries[name] = "-> " + fs::read_symlink(e.path()).string();
        } else if (e.is_directory()) {
            entries[name] = "folder";
        } else {
            // Size and a hash keep a failure's listing short.
            const std::string bytes = ReadFile(e.path().string());
            // Two files list as equal when size and hash match, so any write that changes a file's
            // content changes its entry.
            entries[name] = std::to_string(bytes.size()) + " bytes, hash " +
                            std::to_string(std::hash<std::string>{}(bytes));
        }
    }
    return entries;
}

// Turns each byte into two lowercase hexadecimal digits, high half first: the byte 0x41 ('A')
// gives "41". Names with line breaks, quotes or non-ASCII bytes can then be compared as plain
// text.
std::string Hex(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (const char c : bytes) {
        // The cast keeps bytes of 0x80 and above from turning negative and indexing before the
        // table, so 0xC3 gives "c3".
        hex += kDigits[static_cast<unsigned char>(c) >> 4];
        hex += kDigits[static_cast<unsigned char>(c) & 0x0F];
    }
    return hex;
}

// Whether the bytes (in hexadecimal) hold the other bytes, at a byte boundary.
bool HoldsBytes(const std::string& hex, const std::string& partHex) {
    // A match at an odd offset straddles two bytes and does not count. In "1234" the part "23" is
    // found at offset 1, the end of 0x12 and the start of 0x34. The search then resumes one place
    // later, until it finds an even offset or no match is left.
    for (size_t at = hex.find(partHex); at != std::string::npos; at = hex.find(partHex, at + 1)) {
        if (at % 2 == 0) return true;
    }
    return false;
}

// Splits on '\n' only. A final newline adds no empty line, and a '\r' before a newline stays in
// the line.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

class SlideShowNamesTest : public testing::Test {
protected:
    // Builds a program folder with the five navigation images and a viewer, points the program at
    // it, and creates the three picture folders the tests fill.
    void SetUp() override {
        for (const char* nav : {"index", "first", "previous", "next", "last"}) {
            test::WriteFile(dir_ / (std::string("prog/navpics/") + nav + ".png"),
                            std::string("nav ") + nav);
        }
        test::WriteFile(dir_ / "prog/slideshow.exe", "viewer");
        // The earlier program folder is kept so that TearDown can restore it for later tests in
        // the same process.
        oldProgramFolder_ = ProgramFolder();
        SetProgramFolder(dir_ / "prog");
        for (const char* folder : {"pics", "hostile", "plain"})
            fs::create_directories(dir_ / folder);
        SaveImage(test::MakePhoto(64, 48), dir_ / "pics/a.jpg");
        SaveImage(test::MakePhoto(40, 30), dir_ / "pics/b.png");
        // A file outside any show: planted links point here, and its listing must not change when
        // a show is refused.
        test::WriteFile(dir_ / "elsewhere/page.html", "not the show's");
    }
    void TearDown() override { SetProgramFolder(oldProgramFolder_); }

    // Builds a block of CRLF-ended KEY=VALUE lines. extra is appended as it is, so each of its
    // lines must carry its own "\r\n".
    std::string Block(const std::string& kind, const std::string& target,
                      const std::string& extra) const {
        return "KIND=" + kind + "\r\nTITLE=Trip\r\nTARGET_DIR=" + target + "\r\n" + extra;
    }
    std::vector<std::string> Pictures() const { return {dir_ / "pics/a.jpg", dir_ / "pics/b.png"}; }

    TempDir dir_;
    std::string oldProgramFolder_;
};

// Each case plants one entry where the show would write, runs the show without and then with
// REPLACE_EXISTING=1, and compares the folder listings before and after.
TEST_F(SlideShowNamesTest, FilesAlreadyInTheTargetAreRefusedBeforeAnythingIsWritten) {
    // Only plain files may be replaced. Links, folders and a hard link sharing its data with
    // pics/a.jpg are refused even with REPLACE_EXISTING=1.
    enum class Planted { File, LinkToFile, LinkToFolder, Folder, HardLinkToPicture };
    struct Case {
        const char* name;
        const char* kind;
        const char* extra;
        const char* path;  // in the target folder
        Planted planted;
        bool replaceable;  // with REPLACE_EXISTING=1
    };
    const Case cases[] = {
        {"index page", "WEBSITE", "CREATE_INDEX=1\r\n", "index.html", Planted::File, true},
        {"first page", "WEBSITE", "", "0.html", Planted::File, true},
        {"picture of the same name", "WEBSITE", "", "a.jpg", Planted::File, true},
        {"thumbnail", "WEBSITE", "CREATE_INDEX=1\r\n", "small_b.png", Planted::File, true},
        {"navigation image", "WEBSITE", "", "navpics/next.png", Planted::File, true},
        {"standalone picture", "STANDALONE", "", "b.png", Planted::File, true},
        {"viewer", "STANDALONE", "", "slideshow.exe", Planted::File, true},
        {"picture list", "STANDALONE", "", "piclist.txt", Planted::File, true},
        {"settings", "STANDALONE", "", "settings.ini", Planted::File, true},
        {"page linked to a file elsewhere", "WEBSITE", "", "1.html", Planted::LinkToFile, false},
        {"navpics linked to a folder elsewhere", "WEBSITE", "", "navpics", Planted::LinkToFolder,
         false},
        {"folder of a page's name", "WEBSITE", "", "0.html", Planted::Folder, false},
        {"hard link to the picture itself", "WEBSITE", "", "a.jpg", Planted::HardLinkToPicture,
         false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own folder (show0, show1 and so on), so files written by one case
        // never stand in the way of the next.
        const std::string target = dir_ / ("show" + std::to_string(n++));
        const std::string planted = target + "/" + c.path;
        // Creates the parent folders too, so that navpics/next.png can be planted before the show
        // exists.
        fs::create_directories(fs::path(planted).parent_path());
        switch (c.planted) {
            case Planted::File:
                test::WriteFile(planted, "mine");
                break;
            case Planted::LinkToFile:
                fs::create_symlink(dir_ / "elsewhere/page.html", planted);
                break;
            case Planted::LinkToFolder:
                fs::create_directory_symlink(dir_ / "elsewhere", planted);
                break;
            case Planted::Folder:
                fs::create_directory(planted);
                break;
            case Planted::HardLinkToPicture:
                fs::create_hard_link(dir_ / "pics/a.jpg", planted);
                break;
        }
        // Both listings are taken after planting. A refused run must leave them unchanged, and the
        // elsewhere listing catches a write that passed through a planted link.
        const auto before = Entries(target);
        const auto elsewhere = Entries(dir_ / "elsewhere");
        // The run without REPLACE_EXISTING must come first. A replaceable case then replaces the
        // planted file, so the other order would leave nothing to refuse.
        for (const char* replace : {"", "REPLACE_EXISTING=1\r\n"}) {
            const bool allowed = *replace != '\0';
            const std::string block = Block(c.kind, target, std::string(c.extra) + replace);
            // Only a plain file with replacing allowed lets the run go through. The check on b.png
            // shows that the whole show was written, not just the planted name.
            if (allowed && c.replaceable) {
                GenerateSlideShow(block, Pictures(), nullptr);
                EXPECT_NE(ReadFile(planted), "mine") << "replaced when allowed";
                EXPECT_TRUE(Exists(target + "/b.png"));
                continue;
            }
            try {
                GenerateSlideShow(block, Pictures(), nullptr);
                ADD_FAILURE() << "not refused; replace allowed: " << allowed;
            } catch (const TavrikError& e) {
                // The message must name the entry in the way by its path inside the target, and
                // must say that nothing was written.
                EXPECT_NE(std::string(e.what()).find(c.path), std::string::npos) << e.what();
                EXPECT_NE(std::string(e.what()).find("Nothing was written"), std::string::npos)
                    << e.what();
            }
            EXPECT_EQ(Entries(target), before) << "nothing written, nothing replaced";
            EXPECT_EQ(Entries(dir_ / "elsewhere"), elsewhere);
        }
    }
}

TEST_F(SlideShowNamesTest, EveryFileInTheWayIsNamedAndTheDesktopCanAskAboutThem) {
    const std::string target = dir_ / "show";
    for (const char* name : {"index.html", "0.html", "a.jpg"}) {
        test::WriteFile(target + "/" + name, "mine");
    }
    const std::string block = Block("WEBSITE", target, "CREATE_INDEX=1\r\n");
    const std::vector<std::string> inTheWay = {"index.html", "a.jpg", "0.html"};
    // SlideShowFilesToReplace answers without writing anything, so a caller can ask before
    // choosing REPLACE_EXISTING. The expected order, index first, differs from the order in which
    // the files were planted.
    EXPECT_EQ(SlideShowFilesToReplace(block, Pictures()), inTheWay) << "in the order written";
    try {
        GenerateSlideShow(block, Pictures(), nullptr);
        ADD_FAILURE();
    } catch (const TavrikError& e) {
        // One message lists every name found, with their count and the target folder, instead of
        // stopping at the first one.
        EXPECT_EQ(std::string(e.what()),
                  "The slide show would replace 3 files that already exist in " + target +
                      ": index.html, a.jpg, 0.html. Nothing was written (REPLACE_EXISTING=1 "
                      "lets it replace them).");
    }
    // The existing page keeps its content and no later page appears, so the refusal came before
    // any write.
    EXPECT_EQ(ReadFile(target + "/0.html"), "mine");
    EXPECT_FALSE(Exists(target + "/1.html"));
    // A target folder that does not exist has nothing in its way, which gives an empty list.
    EXPECT_TRUE(SlideShowFilesToReplace(Block("WEBSITE", dir_ / "new", ""), Pictures()).empty());
}

TEST_F(SlideShowNamesTest, NamesThatWouldCollideInsideTheShowAreRefused) {
    // With an index, a.jpg gets the thumbnail small_a.jpg, which is also the copied name of this
    // picture.
    SaveImage(test::MakePhoto(8, 6), dir_ / "pics/small_a.jpg");
    // piclist.txt holds one name per line, so a name with a line break would read back as two
    // entries; the refusal has to name piclist.txt.
    test::WriteFile(dir_ / "pics/two\nlines.png", ReadFile(dir_ / "pics/b.png"));
    struct Case {
        const char* name;
        std::string block;
        std::vector<std::string> pictures;
        std::string named;
    };
    const Case cases[] = {
        {"a picture named as another's thumbnail",
         Block("WEBSITE", dir_ / "show", "CREATE_INDEX=1\r\n"),
         {dir_ / "pics/a.jpg", dir_ / "pics/small_a.jpg"},
         "small_a.jpg"},
        {"a line break in a listed name",
         Block("STANDALONE", dir_ / "show", ""),
         {dir_ / "pics/a.jpg", dir_ / "pics/two\nlines.png"},
         "piclist.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            GenerateSlideShow(c.block, c.pictures, nullptr);
            ADD_FAILURE();
        } catch (const TavrikError& e) {
            EXPECT_NE(std::string(e.what()).find(c.named), std::string::npos) << e.what();
        }
        // The show folder is not even created when names collide.
        EXPECT_FALSE(Exists(dir_ / "show"));
    }
    // Without an index there is no thumbnail to collide with.
    GenerateSlideShow(Block("WEBSITE", dir_ / "show", ""), cases[0].pictures, nullptr);
    EXPECT_TRUE(Exists(dir_ / "show/1.html"));
}

// Names a visitor's browser must read as text and as links to the pictures, never as markup.
const char* const kHostileNames[] = {
    "\"><img src=x onerror=alert(1)>.jpg",
    "it's \"quoted\".png",
    "a#b.png",
    "100%.png",
    "%41.png",  // must not become A.png
    "what?.png",
    "with space.png",
    "line\nbreak.png",
    "tab\there.png",
    "a&amp;b.png",
    "<b>bold.png",
    "back\\slash.png",
    "javascript:alert(1).png",
    "\xC3\xBCml\xC3\xA4ut.png",
    "'single'.png",
};

// What the page reader makes of the pages of each show, one list of lines per folder; empty
// when there is no python3 to run it.
std::vector<std::vector<std::string>> ReadShows(const std::vector<std::string>& folders) {
    // Exit status 77 means python3 was not found. Any other failure of the reader is reported
    // below with its output.
    std::string command =
        "command -v python3 >/dev/null || exit 77; python3 " +
        test::ShellQuote(std::string(TAVRIK_SOURCE_DIR) + "/tests/core/image/slideshow_pages.py");
    // Every folder is shell-quoted, because the paths come from the temporary folder.
    for (const auto& f : folders) command += " " + test::ShellQuote(f);
    std::string output;
    const int status = test::RunCommand(command, &output);
    std::vector<std::vector<std::string>> shows;
    // Returns no shows at all, which the caller takes as the reason to skip.
    if (status == 77) return shows;
    EXPECT_EQ(status, 0) << output;
    // The output is grouped per folder. A line starting with "show " opens the next group and the
    // lines after it go into that group; anything printed before the first such line is dropped.
    for (const std::string& line : Lines(output)) {
        if (line.rfind("show ", 0) == 0) {
            shows.emplace_back();
        } else if (!shows.empty()) {
            shows.back().push_back(line);
        }
    }
    // One group per folder asked for, in the same order, so shows[0] and shows[1] follow the
    // arguments.
    EXPECT_EQ(shows.size(), folders.size()) << output;
    return shows;
}

TEST_F(SlideShowNamesTest, NamesFromFilesNeverBecomeMarkupAndEveryLinkLeadsToItsFile) {
    std::vector<std::string> hostile, plain;
    // Each hostile name has a plain partner p<i>.png at the same position. Both shows thus get the
    // same number of pages in the same order, and i.html holds the i-th name.
    for (size_t i = 0; i < std::size(kHostileNames); ++i) {
        hostile.push_back(dir_ / (std::string("hostile/") + kHostileNames[i]));
        plain.push_back(dir_ / ("plain/p" + std::to_string(i) + ".png"));
        SaveImage(test::MakePhoto(8, 6), hostile.back());
        SaveImage(test::MakePhoto(8, 6), plain.back());
    }
    const std::string extra = "CREATE_INDEX=1\r\nCOLUMNS=4\r\nSTRETCH_SMALL=0\r\n";
    const auto block = [&](const char* target) {
        // The title is the user's markup and stays so.
        return "KIND=WEBSITE\r\nTITLE=Trip &amp; Co\r\nTARGET_DIR=" + dir_ / target + "\r\n" +
               extra;
    };
    GenerateSlideShow(block("hostile-show"), hostile, nullptr);
    GenerateSlideShow(block("plain-show"), plain, nullptr);
    const std::string first = ReadFile(dir_ / "hostile-show/0.html");
    // The raw markup of the first name must not survive as a tag in the page that shows it.
    EXPECT_EQ(first.find("<img src=x"), std::string::npos) << first;
    // The title keeps the user's &amp; as written, while the name after it has its quote and angle
    // brackets escaped.
    EXPECT_NE(first.find("<title>Trip &amp; Co: &quot;&gt;&lt;img src=x onerror=alert(1)&gt;.jpg"),
              std::string::npos)
        << first;

    const auto shows = ReadShows({dir_ / "hostile-show", dir_ / "plain-show"});
    if (shows.empty()) GTEST_SKIP() << "no python3 to read the pages as a browser does";
    ASSERT_EQ(shows.size(), 2u);
    const std::vector<std::string>& read = shows[0];
    const std::vector<std::string>& reference = shows[1];
    // Only page and tag lines are compared. Titles, texts and links carry the names and must
    // differ, while the elements and attributes must be the same for both shows.
    const auto structure = [](const std::vector<std::string>& lines) {
        std::vector<std::string> tags;
        for (const auto& l : lines) {
            if (l.rfind("page ", 0) == 0 || l.rfind("tag ", 0) == 0) tags.push_back(l);
        }
        return tags;
    };
    EXPECT_EQ(structure(read), structure(reference))
        << "the same elements and attributes as for plain names";

    // Titles and texts are filed under the most recent page line, so each page's entries land
    // under its own file name.
    std::map<std::string, std::string> titles, texts;
    std::string page;
    for (const auto& l : read) {
        if (l.rfind("page ", 0) == 0) page = l.substr(5);
        if (l.rfind("title ", 0) == 0) titles[page] = l.substr(6);
        if (l.rfind("text ", 0) == 0) texts[page] = l.substr(5);
        if (l.rfind("link ", 0) == 0) {
            // The last word of every link line must be "exists", so each link the reader resolved
            // leads to a file.
            EXPECT_EQ(l.substr(l.rfind(' ') + 1), "exists") << page << ": " << l;
        }
    }
    for (size_t i = 0; i < std::size(kHostileNames); ++i) {
        const std::string name = kHostileNames[i];
        const std::string file = std::to_string(i) + ".html";
        // Titles are compared in hexadecimal, so line breaks, tabs, percent signs and non-ASCII
        // bytes must come back byte for byte after the reader decodes the page.
        EXPECT_EQ(titles[file], Hex("Trip & Co: " + name)) << file;
        // The name only has to appear somewhere in the page's text, at a byte boundary, because
        // the text holds more than the name.
        EXPECT_TRUE(HoldsBytes(texts[file], Hex(name))) << file << " shows the name as text";
    }
}

}  // namespace
}  // namespace tavrik
