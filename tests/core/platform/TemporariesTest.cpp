#include "platform/Temporaries.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "TestFiles.h"
#include "platform/CopyRecord.h"
#include "platform/SafeFile.h"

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

// A complete copy as a writer leaves it: the new content, then the record of the file it is
// for (as that file stood before the copy into it began).
void PlantCopy(const std::string& path, const std::string& content, const std::string& target,
               const std::string& recordedName) {
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0) << target;
    WriteFile(path, content + EncodeCopyRecord(CopyRecord::For(st, recordedName, content.size())));
}

TEST(TemporariesTest, RecoveryRemovesAbandonedTemporariesAndFinishesOnlyRecordedCopies) {
    TempDir dir;
    // Left by killed runs: an incomplete temporary, and the complete copy for a page with
    // two links whose copy-in was cut short.
    WriteFile(dir / ".a.html.tvk00000000000a.tmp", "half of the new");
    WriteFile(dir / "b.html", "old content of b");
    ASSERT_EQ(::link((dir / "b.html").c_str(), (dir / "b-link.html").c_str()), 0);
    PlantCopy(dir / ".b.html.tvk00000000000b.new", "new content", dir / "b.html", "b.html");
    WriteFile(dir / "b.html", "new content, copied in pa");  // the same inode, half-way
    // A complete copy whose file has gone is kept, as the content alone, and named.
    WriteFile(dir / "c.html", "old c");
    PlantCopy(dir / ".c.html.tvk00000000000c.new", "new c", dir / "c.html", "c.html");
    ::unlink((dir / "c.html").c_str());
    // A live writer's temporary, and files of the user's that merely look alike.
    WriteFile(dir / ".d.html.tvk00000000000d.tmp", "being written");
    const int live = ::open((dir / ".d.html.tvk00000000000d.tmp").c_str(), O_RDONLY);
    ASSERT_EQ(::flock(live, LOCK_EX), 0);
    WriteFile(dir / "e.html.tmp", "mine");
    WriteFile(dir / ".e.html.tvkXYZ.tmp", "mine too");
    // Named like a complete copy but with no record: planted, or of another program.
    WriteFile(dir / "f.html", "the user's f");
    WriteFile(dir / ".f.html.tvk00000000000f.new", "planted over f");
    // A record for another file than the name says.
    WriteFile(dir / "g.html", "the user's g");
    WriteFile(dir / "h.html", "the user's h");
    PlantCopy(dir / ".g.html.tvk00000000000a.new", "not for g", dir / "h.html", "h.html");
    // The file was replaced by another since (a new inode): the copy is stale.
    WriteFile(dir / "i.html", "old i");
    PlantCopy(dir / ".i.html.tvk00000000000e.new", "stale i", dir / "i.html", "i.html");
    WriteFile(dir / "i.html.other", "i written anew by another program");
    ASSERT_EQ(::rename((dir / "i.html.other").c_str(), (dir / "i.html").c_str()), 0);
    // A pipe named like one of ours is not opened (that would wait for a writer).
    ASSERT_EQ(::mkfifo((dir / ".j.html.tvk00000000000f.new").c_str(), 0600), 0);

    std::vector<std::string> notes = RecoverInterruptedWrites(dir.Path());
    ::close(live);
    std::sort(notes.begin(), notes.end());

    const std::string noRecord = " but holds no record of one; it was left alone";
    EXPECT_EQ(notes,
              (std::vector<std::string>{
                  dir / ".f.html.tvk00000000000f.new" +
                      " is named like an interrupted rewrite of " + dir / "f.html" + noRecord,
                  dir / ".g.html.tvk00000000000a.new" +
                      " is named like an interrupted rewrite of " + dir / "g.html" + noRecord,
                  "Finished the interrupted rewrite of " + dir / "b.html",
                  "The interrupted rewrite of " + dir / "i.html" +
                      " was not finished: another program replaced the file since; the "
                      "stale new content was removed",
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
    EXPECT_EQ(ReadFile(dir / "f.html"), "the user's f");
    EXPECT_EQ(ReadFile(dir / ".f.html.tvk00000000000f.new"), "planted over f");
    EXPECT_EQ(ReadFile(dir / "g.html"), "the user's g");
    EXPECT_EQ(ReadFile(dir / "h.html"), "the user's h");
    EXPECT_TRUE(Exists(dir / ".g.html.tvk00000000000a.new"));
    EXPECT_EQ(ReadFile(dir / "i.html"), "i written anew by another program");
    EXPECT_FALSE(Exists(dir / ".i.html.tvk00000000000e.new"));
}

// Names too long to take the decoration whole get a hash of the full name: two such names
// that begin alike never share a temporary name, and each copy goes to its own file.
TEST(TemporariesTest, LongNamesNeverCollide) {
    TempDir dir;
    const std::string first = std::string(240, 'n') + "-first.html";
    const std::string second = std::string(240, 'n') + "-second.html";
    const std::string a = TemporaryNameBeside(dir / first);
    const std::string b = TemporaryNameBeside(dir / second);
    const auto nameOf = [](const std::string& t) { return t.substr(t.rfind('/') + 1); };
    EXPECT_LE(nameOf(a).size(), 255u);
    EXPECT_NE(nameOf(a).substr(0, nameOf(a).size() - 16),
              nameOf(b).substr(0, nameOf(b).size() - 16))
        << "the names differ before the random digits";
    ASSERT_TRUE(ParseTemporaryName(nameOf(a)).has_value());

    WriteFile(dir / first, "old first");
    WriteFile(dir / second, "old second");
    ASSERT_EQ(::link((dir / first).c_str(), (dir / "first-link").c_str()), 0);
    ASSERT_EQ(::link((dir / second).c_str(), (dir / "second-link").c_str()), 0);
    PlantCopy(CompleteCopyName(a), "new first", dir / first, first);
    PlantCopy(CompleteCopyName(b), "new second", dir / second, second);
    const std::vector<std::string> notes = RecoverInterruptedWrites(dir.Path());
    EXPECT_EQ(notes.size(), 2u);
    EXPECT_EQ(ReadFile(dir / first), "new first");
    EXPECT_EQ(ReadFile(dir / second), "new second");
    EXPECT_EQ(ReadFile(dir / "second-link"), "new second");

    // A writer copying into a long-named linked file leaves no temporary behind.
    WriteFileSafely(dir / first, "newer first");
    EXPECT_EQ(ReadFile(dir / "first-link"), "newer first");
    EXPECT_TRUE(RecoverInterruptedWrites(dir.Path()).empty());
}

}  // namespace
}  // namespace tavrik
