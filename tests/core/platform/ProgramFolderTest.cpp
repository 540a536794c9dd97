#include "platform/ProgramFolder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "TestFiles.h"

namespace tavrik {
namespace {

using test::Exists;
using test::TempDir;
using test::WriteFile;

struct ProgramFolderFixture : ::testing::Test {
    TempDir root;
    std::string oldProgram = ProgramFolder();
    void TearDown() override { SetProgramFolder(oldProgram); }
};

struct LayoutCase {
    const char* name;
    const char* program;  // the program folder below the temporary root
    const char* marker;   // a file made below the root first ("" for none)
    bool installed;
    const char* dataFolder;  // below the root
    const char* viewer;      // below the root
};

// Only <prefix>/bin beside <prefix>/share/tavrik counts as installed; anything else keeps its
// data beside the program, as a build folder or a copied folder does.
const LayoutCase kLayouts[] = {
    {"build folder", "build/out", "build/out/webfilters.txt", false, "build/out",
     "build/out/slideshow.exe"},
    {"installed", "usr/bin", "usr/share/tavrik/webfilters.txt", true, "usr/share/tavrik",
     "usr/lib/tavrik/tavrik-slideshow"},
    {"bin without shared data", "opt/bin", "", false, "opt/bin", "opt/bin/slideshow.exe"},
    {"shared data beside another folder", "opt/out", "opt/share/tavrik/webfilters.txt", false,
     "opt/out", "opt/out/slideshow.exe"},
};

TEST_F(ProgramFolderFixture, DataFolderAndViewerFollowTheLayout) {
    for (const LayoutCase& c : kLayouts) {
        SCOPED_TRACE(c.name);
        TempDir layout;
        if (*c.marker) WriteFile(layout / c.marker, "x");
        WriteFile(layout / c.program + "/tavrik", "");
        SetProgramFolder(layout / c.program);
        EXPECT_EQ(ProgramIsInstalled(), c.installed);
        EXPECT_EQ(DataFolder(), layout / c.dataFolder);
        EXPECT_EQ(ViewerProgram(), layout / c.viewer);
        // An installed program never writes into its own folders, even where it could.
        EXPECT_EQ(MayWriteProgramFolder(DataFolder()), !c.installed);
        EXPECT_EQ(MayWriteProgramFolder(layout / c.program), !c.installed);
    }
}

TEST_F(ProgramFolderFixture, AFolderThatCannotBeWrittenIsRefused) {
    SetProgramFolder(root / "out");
    EXPECT_FALSE(MayWriteProgramFolder(root / "out/missing"));
}

TEST_F(ProgramFolderFixture, UserFoldersFollowXdgVariables) {
    test::ScopedEnv home("HOME", root.Path());
    struct Case {
        const char* variable;
        std::string (*folder)();
        std::string fallback;  // below the home folder
        std::string suffix;    // after the variable's value
    };
    const Case cases[] = {
        {"XDG_CONFIG_HOME", UserConfigFolder, "/.config", ""},
        {"XDG_DATA_HOME", UserDataFolder, "/.local/share/tavrik", "/tavrik"},
        {"XDG_CACHE_HOME", UserCacheFolder, "/.cache/tavrik", "/tavrik"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.variable);
        {
            test::ScopedEnv set(c.variable, "/somewhere/else");
            EXPECT_EQ(c.folder(), "/somewhere/else" + c.suffix);
        }
        {
            // A relative value is not a valid base folder and is ignored.
            test::ScopedEnv relative(c.variable, "relative/path");
            EXPECT_EQ(c.folder(), root.Path() + c.fallback);
        }
    }
}

TEST_F(ProgramFolderFixture, MakeUserFolderCreatesMissingParentsPrivately) {
    const std::string folder = root / "a/b/c";
    ASSERT_TRUE(MakeUserFolder(folder));
    ASSERT_TRUE(MakeUserFolder(folder));  // again: already there
    struct stat st;
    ASSERT_EQ(::stat((root / "a").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    WriteFile(root / "file", "x");
    EXPECT_FALSE(MakeUserFolder(root / "file/sub"));
    EXPECT_FALSE(Exists(root / "file/sub"));
}

}  // namespace
}  // namespace tavrik
