// The dry run of a file pass through an operation's preview: what the desktop's Preview and
// tavrik-batch --dry-run read from the outcomes.

#include <gtest/gtest.h>

#include "TestFiles.h"
#include "base/Errors.h"
#include "engine/OperationTable.h"
#include "engine/Queue.h"

namespace tavrik {
namespace {

using test::TempDir;
using test::WriteFile;

// Counts snapshot requests; a dry run must take none.
struct Snapshots : ISnapshotTaker {
    int taken = 0;
    void Snapshot(const std::string&) override { ++taken; }
};

// A file-pass row whose real callback must never run in a dry run; its preview renames
// "*.old" files, leaves "*.same" ones and refuses "*.bad" ones.
Operation PreviewedRow(int& realCalls) {
    // The real callback counts its calls through a reference, so the int passed in must outlive
    // the returned row.
    Operation op = MakeRow(FileMode::Generic, PassKind::File, "test-op", "Test", "Test Op",
                           "Testing...", "Done testing.");
    op.fileCallback = [&realCalls](const std::string& path, const std::string&) {
        ++realCalls;
        return path;
    };
    // bindPreview takes the settings block and returns the per-file preview. The suffix is chosen
    // once per binding: ".new" when the block holds "SUFFIX=new", ".x" otherwise.
    op.bindPreview = [](const std::string& block) -> PreviewCallback {
        const std::string suffix = block.find("SUFFIX=new") != std::string::npos ? ".new" : ".x";
        return [suffix](const std::string& path) {
            FilePreview preview;
            // Fail throws, and the run records its message as the file's failure reason.
            if (path.ends_with(".bad")) Fail("%s is refused", {path});
            if (path.ends_with(".same")) {
                preview.status = FileStatus::Unchanged;
                preview.text = path + ": stays\n";
                return preview;
            }
            // Drops the last four characters, so "a.old" becomes "a" + ".new" = "a.new"; it
            // assumes a four-character extension.
            preview.newPath = path.substr(0, path.size() - 4) + suffix;
            preview.text = path + " becomes " + preview.newPath + "\n";
            return preview;
        };
    };
    return op;
}

TEST(FilePassPreviewTest, DryRunFillsTheOutcomesFromThePreviewAndChangesNothing) {
    TempDir dir;
    WriteFile(dir / "a.old", "12345");
    WriteFile(dir / "b.same", "12");
    int realCalls = 0;
    const Operation op = PreviewedRow(realCalls);
    EXPECT_TRUE(op.CanPreview());
    TQueue queue;
    queue.Add(dir / "a.old");
    queue.Add(dir / "b.same");
    Snapshots snapshots;
    queue.SetSnapshotTaker(&snapshots);
    RunOptions options;
    options.dryRun = true;
    queue.SetRunOptions(options);

    // With dryRun set, the run is expected to use the preview for each file instead of
    // fileCallback.
    RunOperation(op, queue, BuildBlock(op, "SUFFIX=new\r\n"));

    EXPECT_EQ(realCalls, 0);
    EXPECT_EQ(snapshots.taken, 0);
    ASSERT_EQ(queue.Outcomes().size(), 2u);
    const FileOutcome& a = queue.Outcomes()[0];
    EXPECT_EQ(a.status, FileStatus::Changed);
    EXPECT_EQ(a.newPath, dir / "a.new");
    EXPECT_EQ(a.preview, dir / "a.old" + " becomes " + dir / "a.new" + "\n");
    // bytesBefore is the file's size when read: "12345" is 5 bytes.
    EXPECT_EQ(a.bytesBefore, 5);
    const FileOutcome& b = queue.Outcomes()[1];
    EXPECT_EQ(b.status, FileStatus::Unchanged);
    EXPECT_EQ(b.newPath, "");
    EXPECT_EQ(b.preview, dir / "b.same" + ": stays\n");
    EXPECT_EQ(queue[0], dir / "a.old");  // the queue keeps its paths: nothing was renamed
}

TEST(FilePassPreviewTest, APreviewThatThrowsFailsTheFileAsTheRunWould) {
    TempDir dir;
    int realCalls = 0;
    const Operation op = PreviewedRow(realCalls);
    TQueue queue;
    for (const char* name : {"a.old", "b.bad", "c.old"}) queue.Add(dir / name);
    RunOptions options;
    options.dryRun = true;
    queue.SetRunOptions(options);

    // Without keepGoing the first failure stops the run: b.bad is Failed with the preview's
    // message, and c.old is marked kNotReached.
    EXPECT_THROW(RunOperation(op, queue, BuildBlock(op, "")), TavrikError);
    EXPECT_EQ(queue.LastFailedFile(), dir / "b.bad");
    EXPECT_EQ(queue.Outcomes()[1].status, FileStatus::Failed);
    EXPECT_EQ(queue.Outcomes()[1].reason, dir / "b.bad" + " is refused");
    EXPECT_EQ(queue.Outcomes()[2].reason, kNotReached);

    // With keepGoing the run goes past b.bad; the empty block binds the ".x" suffix, so c.old
    // becomes c.x.
    options.keepGoing = true;
    queue.SetRunOptions(options);
    RunOperation(op, queue, BuildBlock(op, ""));
    EXPECT_EQ(queue.Outcomes()[2].status, FileStatus::Changed);
    EXPECT_EQ(queue.Outcomes()[2].newPath, dir / "c.x");
}

TEST(FilePassPreviewTest, AFilePassWithoutPreviewRefusesADryRun) {
    TQueue queue;
    queue.Add("/nonexistent/a");
    RunOptions options;
    options.dryRun = true;
    queue.SetRunOptions(options);
    bool called = false;
    const FileCallback callback = [&](const std::string& path, const std::string&) {
        called = true;
        return path;
    };
    // A dry run with no preview throws before any file is touched, so the callback never runs.
    EXPECT_THROW(queue.FilePass(callback, ""), TavrikError);
    EXPECT_FALSE(called);

    // A row with a fileCallback but no bindPreview cannot preview.
    Operation row = MakeRow(FileMode::Images, PassKind::File, "x", "X", "", "", "");
    row.fileCallback = callback;
    EXPECT_FALSE(row.CanPreview());
}

}  // namespace
}  // namespace tavrik
