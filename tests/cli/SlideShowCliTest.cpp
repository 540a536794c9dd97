// tavrik-batch's slide show beside files already in its target folder: refused with their names,
// exit 1 and nothing written, for the run and its dry run alike; replaced only when allowed.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "../core/image/ImageFixtures.h"
#include "BatchRunner.h"
#include "TestFiles.h"
#include "imaging/Codecs.h"

namespace tavrik {
namespace {

using test::Exists;
using test::ReadFile;
using test::ShellQuote;
using test::TempDir;

// Every file under the folder with its bytes.
std::map<std::string, std::string> Files(const std::string& folder) {
    std::map<std::string, std::string> files;
    for (const auto& e : std::filesystem::recursive_directory_iterator(folder)) {
        if (e.is_regular_file()) files[e.path().string()] = ReadFile(e.path().string());
    }
    return files;
}

TEST(SlideShowCliTest, FilesAlreadyInTheTargetAreNamedAndKeptUnlessReplacingIsAllowed) {
    TempDir dir;
    SaveImage(test::MakePhoto(40, 30), dir / "a.png");
    SaveImage(test::MakePhoto(30, 40), dir / "b.jpg");
    test::WriteFile(dir / "show/index.html", "my own index");
    test::WriteFile(dir / "show/b.jpg", "my own picture");
    const auto args = [&](const std::string& keys) {
        return "slideshow KIND=WEBSITE CREATE_INDEX=1 TARGET_DIR=" + ShellQuote(dir / "show") +
               keys + " -- " + ShellQuote(dir / "a.png") + " " + ShellQuote(dir / "b.jpg");
    };
    const auto before = Files(dir.Path());
    for (const char* mode : {"", "--dry-run "}) {
        SCOPED_TRACE(mode);
        const test::BatchRun run = test::QuietBatch(mode + args(""));
        EXPECT_EQ(run.status, 1) << run.output;
        EXPECT_NE(run.output.find("The slide show would replace 2 files that already exist in " +
                                  dir / "show" + ": index.html, b.jpg. Nothing was written"),
                  std::string::npos)
            << run.output;
        EXPECT_EQ(Files(dir.Path()), before);
    }

    const test::BatchRun run = test::QuietBatch(args(" REPLACE_EXISTING=1"));
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(ReadFile(dir / "show/index.html"), "my own index");
    EXPECT_NE(ReadFile(dir / "show/b.jpg"), "my own picture");
    EXPECT_TRUE(Exists(dir / "show/1.html"));
}

}  // namespace
}  // namespace tavrik
