#include "files/FolderWalk.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "TestFiles.h"
#include "base/Errors.h"

namespace tavrik {
namespace {

using test::TempDir;
using test::WriteFile;

// A tree with nested folders, a hidden folder and file, a linked folder, a link to a file, a
// broken link and files the filter leaves out.
void MakeTree(const TempDir& dir) {
    for (const char* n : {"top/b.htm", "top/a.HTM", "top/notes.txt", "top/sub/c.htm",
                          "top/sub/deeper/d.html", "top/sub.htm/e.htm", "top/.hidden/h.htm",
                          "top/.h.htm", "top/a-b.htm", "elsewhere/l.htm", "target.htm"}) {
        WriteFile(dir / n, "x");
    }
    ASSERT_EQ(::symlink((dir / "elsewhere").c_str(), (dir / "top/linked").c_str()), 0);
    ASSERT_EQ(::symlink((dir / "target.htm").c_str(), (dir / "top/sub/link.htm").c_str()), 0);
    ASSERT_EQ(::symlink((dir / "nowhere.htm").c_str(), (dir / "top/broken.htm").c_str()), 0);
    // A folder that holds nothing but a broken link reads without error all the same.
    ASSERT_EQ(::mkdir((dir / "top/dangling").c_str(), 0755), 0);
    ASSERT_EQ(::symlink((dir / "nowhere").c_str(), (dir / "top/dangling/gone.htm").c_str()), 0);
}

TEST(FolderWalkTest, TakesMatchingFilesInPathOrderLeavingHiddenAndLinkedFoldersOut) {
    TempDir dir;
    MakeTree(dir);
    const FolderWalkResult found = FilesMatchingUnder(dir / "top", {"*.htm", "*.html"});
    const std::vector<std::string> expected = {
        dir / "top/a-b.htm",       dir / "top/a.HTM",     dir / "top/b.htm",
        dir / "top/sub.htm/e.htm", dir / "top/sub/c.htm", dir / "top/sub/deeper/d.html",
        dir / "top/sub/link.htm"};
    EXPECT_EQ(found.files, expected);
    EXPECT_TRUE(found.unreadable.empty());
}

TEST(FolderWalkTest, MasksMatchTheFullPathAsTheFileListDoes) {
    TempDir dir;
    MakeTree(dir);
    // A mask without a leading "*" must spell out the whole path.
    EXPECT_TRUE(FilesMatchingUnder(dir / "top", {"c.htm"}).files.empty());
    EXPECT_EQ(FilesMatchingUnder(dir / "top", {"*/sub/*.htm"}).files,
              (std::vector<std::string>{dir / "top/sub/c.htm", dir / "top/sub/link.htm"}));
    EXPECT_THROW(FilesMatchingUnder(dir / "top", {"*[.htm"}), TavrikError);
}

// Makes folders nested so deep that the deepest one's full path is longer than the system takes,
// so it cannot be opened by its path, even by root; returns the top of the chain.
std::string MakeTooDeepFolder(const std::string& parent) {
    const std::string name(200, 'd');
    ::mkdir(parent.c_str(), 0755);
    int fd = ::open(parent.c_str(), O_DIRECTORY | O_RDONLY);
    for (int level = 0; level < 25 && fd >= 0; ++level) {
        ::mkdirat(fd, name.c_str(), 0755);
        const int next = ::openat(fd, name.c_str(), O_DIRECTORY | O_RDONLY);
        ::close(fd);
        fd = next;
    }
    if (fd >= 0) ::close(fd);
    return parent + "/" + name;
}

TEST(FolderWalkTest, AFolderThatCannotBeReadIsNotedOnceAndTheWalkGoesOn) {
    TempDir dir;
    WriteFile(dir / "top/a/1.htm", "x");
    WriteFile(dir / "top/z/2.htm", "x");
    const std::string deep = MakeTooDeepFolder(dir / "top/m");
    const FolderWalkResult found = FilesMatchingUnder(dir / "top", {"*"});
    test::RunCommand("rm -rf " + test::ShellQuote(deep));
    EXPECT_EQ(found.files, (std::vector<std::string>{dir / "top/a/1.htm", dir / "top/z/2.htm"}));
    ASSERT_EQ(found.unreadable.size(), 1u);
    EXPECT_EQ(found.unreadable[0].folder.rfind(deep, 0), 0u) << found.unreadable[0].folder;
    EXPECT_EQ(UnreadableSummary(found.unreadable).rfind("Could not read the folder " + deep, 0),
              0u);
}

TEST(FolderWalkTest, TheCommandLineWalkMatchesNamesAndFailsOnAnUnreadableFolder) {
    TempDir dir;
    MakeTree(dir);
    EXPECT_EQ(FilesUnder(dir / "top/sub", "*.htm"),
              (std::vector<std::string>{dir / "top/sub/c.htm", dir / "top/sub/link.htm"}));
    try {
        FilesUnder(dir / "missing", "*");
        FAIL() << "a missing folder was walked";
    } catch (const TavrikError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Could not read the folder " + (dir / "missing") + ": No such file or directory");
    }
}

TEST(FolderWalkTest, SummaryNamesTheFirstOfSeveralFolders) {
    EXPECT_EQ(UnreadableSummary({}), "");
    EXPECT_EQ(UnreadableSummary({{"/a", "Permission denied"}, {"/b", "Permission denied"}}),
              "Could not read 2 folders, the first /a: Permission denied");
}

}  // namespace
}  // namespace tavrik
