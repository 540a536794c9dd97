/*
 * Checks that ticking a folder adds each matching file under it to the queue once, after what is
 * already queued, and that unticking removes just those files. Hidden sub-folders and names not
 * matching the patterns are left out, and the queue's lookup follows every removal.
 */
#include "shell/FolderTicks.h"

#include <gtest/gtest.h>

#include "TestFiles.h"

namespace tavrik {
namespace {

using test::TempDir;
using test::WriteFile;

TEST(FolderTicksTest, TickingAndUntickingAFolderKeepsTheOtherTicksInOrder) {
    TempDir dir;
    for (const char* n : {"top/b.htm", "top/a.htm", "top/notes.txt", "top/sub/c.htm",
                          "top/sub/d.htm", "top/.hidden/h.htm"}) {
        WriteFile(dir / n, "x");
    }
    TQueue queue;
    queue.Add("/elsewhere/first.htm");
    queue.Add(dir / "top/b.htm");  // already ticked: not queued twice
    FolderTickResult ticked = TickFilesUnder(queue, dir / "top/sub", {"*.htm"}, true);
    EXPECT_EQ(ticked.found, 2);
    EXPECT_EQ(ticked.changed, 2);
    ticked = TickFilesUnder(queue, dir / "top", {"*.htm"}, true);
    EXPECT_EQ(ticked.found, 4);
    EXPECT_EQ(ticked.changed, 1);
    queue.Add("/elsewhere/last.htm");
    EXPECT_EQ(queue.Files(), (std::vector<std::string>{"/elsewhere/first.htm", dir / "top/b.htm",
                                                       dir / "top/sub/c.htm", dir / "top/sub/d.htm",
                                                       dir / "top/a.htm", "/elsewhere/last.htm"}));

    // The pattern "*" matches c and d, so both leave (changed 2), while b and a keep their places
    // between the two outside entries.
    const FolderTickResult unticked = TickFilesUnder(queue, dir / "top/sub", {"*"}, false);
    EXPECT_EQ(unticked.changed, 2);
    EXPECT_EQ(queue.Files(), (std::vector<std::string>{"/elsewhere/first.htm", dir / "top/b.htm",
                                                       dir / "top/a.htm", "/elsewhere/last.htm"}));
    // The index follows: what left is no longer contained, what stayed still is.
    EXPECT_FALSE(queue.Contains(dir / "top/sub/c.htm"));
    EXPECT_TRUE(queue.Contains(dir / "top/a.htm"));
    // A path that is not queued removes nothing and reports 0.
    EXPECT_EQ(RemoveFromQueue(queue, {"/not/queued"}), 0);
    EXPECT_EQ(queue.Count(), 4);
}

}  // namespace
}  // namespace tavrik
