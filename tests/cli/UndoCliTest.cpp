// tavrik-batch undo as a user meets it: what was removed after the run comes back without
// --force, newer work needs it, and conversions that replace or rename their files are undone
// whole.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>

#include "../core/image/ImageFixtures.h"
#include "BatchRunner.h"
#include "TestFiles.h"
#include "imaging/Codecs.h"

namespace tavrik {
namespace {

using test::BatchRun;
using test::Exists;
using test::ReadFile;
using test::ShellQuote;
using test::TempDir;
using test::WriteFile;

std::string Q(const std::string& path) {
    return ShellQuote(path);
}

BatchRun Batch(const std::string& arguments) {
    return test::QuietBatch(arguments);
}

uint32_t ModeOf(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

struct AfterRunCase {
    const char* name;
    std::function<void(const std::string& dir)> change;  // between the run and undo
    bool needsForce;
};

class UndoAfterRunTest : public ::testing::TestWithParam<AfterRunCase> {};

// Two pages, one in a folder of its own, are rewritten with an archive; after the change the
// case makes, undo (with --force only where newer work is at stake) gives both back byte for
// byte with their mode bits.
TEST_P(UndoAfterRunTest, RestoresWhatWasThereBeforeTheRun) {
    const AfterRunCase& c = GetParam();
    TempDir dir;
    const std::string page = dir / "site/sub/page.htm", other = dir / "site/other.htm";
    std::filesystem::create_directories(dir / "site/sub");
    WriteFile(page, "<p>harbor</p>\r\n");
    WriteFile(other, "<p>harbor lights</p>\r\n");
    ::chmod(page.c_str(), 0640);
    const std::string archive = dir / "undo.dat";
    BatchRun run = Batch("--undo-archive " + Q(archive) +
                         " find-replace FIND=harbor REPLACE=port " + Q(page) + " " + Q(other));
    ASSERT_EQ(run.status, 0) << run.output;
    c.change(dir.Path());

    run = Batch("undo " + Q(archive));
    if (c.needsForce) {
        EXPECT_EQ(run.status, 1) << run.output;
        EXPECT_NE(run.output.find("give --force"), std::string::npos) << run.output;
        EXPECT_NE(ReadFile(page), "<p>harbor</p>\r\n");
        run = Batch("undo --force " + Q(archive));
    }
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(ReadFile(page), "<p>harbor</p>\r\n");
    EXPECT_EQ(ReadFile(other), "<p>harbor lights</p>\r\n");
    EXPECT_EQ(ModeOf(page), 0640u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UndoAfterRunTest,
    ::testing::Values(
        AfterRunCase{
            "FileDeleted",
            [](const std::string& dir) { std::filesystem::remove(dir + "/site/sub/page.htm"); },
            false},
        AfterRunCase{"FolderDeleted",
                     [](const std::string& dir) { std::filesystem::remove_all(dir + "/site/sub"); },
                     false},
        AfterRunCase{"EverythingDeleted",
                     [](const std::string& dir) { std::filesystem::remove_all(dir + "/site"); },
                     false},
        AfterRunCase{
            "FileEditedAfterTheRun",
            [](const std::string& dir) { WriteFile(dir + "/site/sub/page.htm", "newer work\r\n"); },
            true}),
    [](const auto& info) { return std::string(info.param.name); });

// A conversion that replaces its source: the dry run says so; undo brings the source back byte
// for byte with its mode and deletes the converted file.
TEST(UndoCliTest, ImageConversionThatReplacesItsSourceIsUndone) {
    TempDir dir;
    const std::string png = dir / "a.png", bmp = dir / "a.bmp";
    SaveImage(test::MakePhoto(30, 20), png);
    ::chmod(png.c_str(), 0604);
    const std::string before = ReadFile(png);
    BatchRun run = Batch("--dry-run convert-image-format FORMAT=BMP -- " + Q(png));
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find(bmp + " 30x20 BMP (the source is removed)\n"), std::string::npos)
        << run.output;

    const std::string archive = dir / "undo.dat";
    run = Batch("--undo-archive " + Q(archive) + " convert-image-format FORMAT=BMP -- " + Q(png));
    ASSERT_EQ(run.status, 0) << run.output;
    ASSERT_FALSE(Exists(png));
    ASSERT_TRUE(Exists(bmp));

    run = Batch("undo " + Q(archive));
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(ReadFile(png), before);
    EXPECT_EQ(ModeOf(png), 0604u);
    EXPECT_FALSE(Exists(bmp));
}

// A converted file edited after the run holds newer work: undo asks for --force, and even then
// brings the source back beside it without deleting it.
TEST(UndoCliTest, ConvertedFileEditedSinceIsNeverDeleted) {
    TempDir dir;
    const std::string png = dir / "a.png", bmp = dir / "a.bmp";
    SaveImage(test::MakePhoto(30, 20), png);
    const std::string before = ReadFile(png);
    const std::string archive = dir / "undo.dat";
    BatchRun run =
        Batch("--undo-archive " + Q(archive) + " convert-image-format FORMAT=BMP -- " + Q(png));
    ASSERT_EQ(run.status, 0) << run.output;
    WriteFile(bmp, "edited in a paint program");

    run = Batch("undo " + Q(archive));
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find(bmp + ": changed since the run"), std::string::npos) << run.output;
    EXPECT_FALSE(Exists(png));
    run = Batch("undo --force " + Q(archive));
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(ReadFile(png), before);
    EXPECT_EQ(ReadFile(bmp), "edited in a paint program");
}

// undo --into puts the archive's files under the folder named, in their folders relative to
// the run's, and leaves the files of the run as they are.
TEST(UndoCliTest, IntoRestoresUnderTheFolderNamedOnly) {
    TempDir dir;
    std::filesystem::create_directories(dir / "site/sub");
    std::filesystem::create_directories(dir / "elsewhere");
    WriteFile(dir / "site/a.htm", "<p>harbor</p>\r\n");
    WriteFile(dir / "site/sub/b.htm", "<p>harbor lights</p>\r\n");
    const std::string archive = dir / "undo.dat";
    BatchRun run = Batch("--undo-archive " + Q(archive) +
                         " find-replace FIND=harbor REPLACE=port -- " + Q(dir / "site/a.htm") +
                         " " + Q(dir / "site/sub/b.htm"));
    ASSERT_EQ(run.status, 0) << run.output;

    run = Batch("undo --into " + Q(dir / "elsewhere") + " " + Q(archive));
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(test::ReadFile(dir / "elsewhere/a.htm"), "<p>harbor</p>\r\n");
    EXPECT_EQ(test::ReadFile(dir / "elsewhere/sub/b.htm"), "<p>harbor lights</p>\r\n");
    EXPECT_EQ(test::ReadFile(dir / "site/a.htm"), "<p>port</p>\r\n");

    // A second time the files are there: named, and nothing replaced without --force.
    run = Batch("undo --into " + Q(dir / "elsewhere") + " " + Q(archive));
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("already in the folder"), std::string::npos) << run.output;
}

// The text conversions give their files a new extension: undo gives back the old name with the
// old content, and the new file goes.
TEST(UndoCliTest, TextConversionsAreUndoneWithTheirNames) {
    struct Case {
        const char* operation;
        const char* source;
        const char* output;
        std::string content;
        int status = 0;  // a file the text pass leaves as it is counts as skipped
    };
    const Case cases[] = {
        {"ascii-to-html", "notes.txt", "notes.htm", "one\r\ntwo & three\r\n"},
        {"html-to-ascii", "page.htm", "page.txt", "<p>a<BR>b &amp; c</p>\r\n"},
        // Renamed, but left as it is by the text pass (not single-byte text).
        {"ascii-to-html", "data.txt", "data.htm", std::string("one\0two\r\n", 9), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.operation);
        TempDir dir;
        WriteFile(dir / c.source, c.content);
        ::chmod((dir / c.source).c_str(), 0640);
        const std::string archive = dir / "undo.dat";
        BatchRun run =
            Batch("--undo-archive " + Q(archive) + " " + c.operation + " -- " + Q(dir / c.source));
        ASSERT_EQ(run.status, c.status) << run.output;
        ASSERT_FALSE(Exists(dir / c.source));
        ASSERT_TRUE(Exists(dir / c.output));

        run = Batch("undo " + Q(archive));
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_EQ(ReadFile(dir / c.source), c.content);
        EXPECT_EQ(ModeOf(dir / c.source), 0640u);
        EXPECT_FALSE(Exists(dir / c.output));
    }
}

}  // namespace
}  // namespace tavrik
