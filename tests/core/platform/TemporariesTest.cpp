#include "platform/Temporaries.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "TestFiles.h"

namespace tavrik {
namespace {

using test::Exists;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;

TEST(TemporariesTest, NamesAreHiddenUniqueAndReadBack) {
    const std::string longName(250, 'n');
    for (const std::string& name : {std::string("a.html"), std::string(".hidden"), longName}) {
        const std::string temp = TemporaryNameBeside("/site/" + name);
        EXPECT_EQ(temp.rfind("/site/.", 0), 0u) << temp;
        EXPECT_LE(temp.size() - 6, 255u) << "the name fits a folder entry";
        EXPECT_NE(temp, TemporaryNameBeside("/site/" + name));
        auto parsed = ParseTemporaryName(temp.substr(6));
        ASSERT_TRUE(parsed.has_value()) << temp;
        EXPECT_FALSE(parsed->complete);
        if (name != longName) {
            EXPECT_EQ(parsed->target, name);
        }
        auto copy = ParseTemporaryName(CompleteCopyName(temp).substr(6));
        ASSERT_TRUE(copy.has_value());
        EXPECT_TRUE(copy->complete);
    }
    for (const char* other :
         {"a.html", ".a.html.tmp", ".a.html.tvk0123456789ab.txt", ".a.html.tvk0123456789aZ.tmp",
          "a.html.tvk0123456789ab.tmp", ".tvk0123456789ab.tmp", "song.ogg.temp"}) {
        EXPECT_FALSE(ParseTemporaryName(other).has_value()) << other;
    }
}

TEST(TemporariesTest, RecoveryRemovesAbandonedTemporariesAndFinishesCopies) {
    TempDir dir;
    // Left by killed runs: an incomplete temporary, and the complete copy for a page with
    // two links whose copy-in was cut short.
    WriteFile(dir / ".a.html.tvk00000000000a.tmp", "half of the new");
    WriteFile(dir / "b.html", "new content, copied in pa");
    ASSERT_EQ(::link((dir / "b.html").c_str(), (dir / "b-link.html").c_str()), 0);
    WriteFile(dir / ".b.html.tvk00000000000b.new", "new content");
    // A complete copy whose file has gone is kept and named.
    WriteFile(dir / ".c.html.tvk00000000000c.new", "new c");
    // A live writer's temporary, and files of the user's that merely look alike.
    WriteFile(dir / ".d.html.tvk00000000000d.tmp", "being written");
    const int live = ::open((dir / ".d.html.tvk00000000000d.tmp").c_str(), O_RDONLY);
    ASSERT_EQ(::flock(live, LOCK_EX), 0);
    WriteFile(dir / "e.html.tmp", "mine");
    WriteFile(dir / ".e.html.tvkXYZ.tmp", "mine too");

    std::vector<std::string> notes = RecoverInterruptedWrites(dir.Path());
    ::close(live);
    std::sort(notes.begin(), notes.end());

    EXPECT_EQ(notes, (std::vector<std::string>{
                         "Finished the interrupted rewrite of " + dir / "b.html",
                         "The rewrite of " + dir / "c.html" +
                             " was interrupted and the file is gone; its complete new content "
                             "is kept in " +
                             dir / ".c.html.tvk00000000000c.new"}));
    EXPECT_FALSE(Exists(dir / ".a.html.tvk00000000000a.tmp"));
    EXPECT_EQ(ReadFile(dir / "b.html"), "new content");
    EXPECT_EQ(ReadFile(dir / "b-link.html"), "new content");
    EXPECT_FALSE(Exists(dir / ".b.html.tvk00000000000b.new"));
    EXPECT_EQ(ReadFile(dir / ".c.html.tvk00000000000c.new"), "new c");
    EXPECT_EQ(ReadFile(dir / ".d.html.tvk00000000000d.tmp"), "being written");
    EXPECT_EQ(ReadFile(dir / "e.html.tmp"), "mine");
    EXPECT_EQ(ReadFile(dir / ".e.html.tvkXYZ.tmp"), "mine too");
}

}  // namespace
}  // namespace tavrik
