#include "shell/Settings.h"

#include <gtest/gtest.h>

#include "TestFiles.h"
#include "base/Errors.h"
#include "platform/ProgramFolder.h"

namespace tavrik {
namespace {

using test::ReadFile;
using test::TempDir;
using test::WriteFile;

struct SettingsFixture : ::testing::Test {
    TempDir config, program;
    test::ScopedEnv env{"XDG_CONFIG_HOME", config.Path()};
    std::string oldProgram = ProgramFolder();
    void SetUp() override { SetProgramFolder(program.Path()); }
    void TearDown() override { SetProgramFolder(oldProgram); }
};

TEST_F(SettingsFixture, LiveInThePerUserConfigurationFolder) {
    EXPECT_EQ(SettingsFilePath(), config / "tavrik6.ini");
    EXPECT_EQ(PlacementFilePath(), config / "tavrik55.ini");
    WriteSetting("GENERAL", "FILEMODE", "Websites");
    EXPECT_NE(ReadFile(config / "tavrik6.ini").find("FILEMODE=Websites"), std::string::npos);
}

TEST_F(SettingsFixture, CharAndFlagReaders) {
    WriteSetting("GENERAL", "FILEMODE", "Websites");
    EXPECT_EQ(ReadSettingChar("GENERAL", "FILEMODE"), 'W');
    EXPECT_EQ(ReadSettingChar("GENERAL", "MISSING"), ' ');
    struct FlagCase {
        const char* stored;
        bool expected;
    };
    for (const auto& c : {FlagCase{"1", true}, FlagCase{"true", false}, FlagCase{"yes", false},
                          FlagCase{" 1", false}, FlagCase{"0", false}}) {
        WriteSetting("GENERAL", "WORDWRAP", c.stored);
        EXPECT_EQ(ReadSettingFlag("GENERAL", "WORDWRAP"), c.expected) << c.stored;
    }
    WriteSettingFlag("GENERAL", "WORDWRAP", true);
    EXPECT_EQ(ReadSetting("GENERAL", "WORDWRAP"), "1");
    WriteSettingFlag("GENERAL", "WORDWRAP", false);
    EXPECT_EQ(ReadSetting("GENERAL", "WORDWRAP"), "0");
}

TEST_F(SettingsFixture, ListFilesLoadReplaceOrKeepAndSaveWithCrLf) {
    std::vector<std::string> list = {"designed", "items"};
    LoadListFile("META", list);  // no file: unchanged
    EXPECT_EQ(list, (std::vector<std::string>{"designed", "items"}));
    WriteFile(program / "META.txt", "author\ndescription\r\nkeywords");
    LoadListFile("META", list);
    EXPECT_EQ(list, (std::vector<std::string>{"author", "description", "keywords"}));
    SaveListFile("CHARS", {"&amp;=&", "&lt;=<"});
    EXPECT_EQ(ReadFile(program / "CHARS.txt"), "&amp;=&\r\n&lt;=<\r\n");
}

TEST_F(SettingsFixture, UnwritableListFileRaisesCannotCreate) {
    SetProgramFolder(program / "missing");
    try {
        SaveListFile("HTML", {"b"});
        FAIL();
    } catch (const TavrikError& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot create file " + program / "missing/HTML.txt" +
                                             ": No such file or directory");
    }
}

}  // namespace
}  // namespace tavrik
