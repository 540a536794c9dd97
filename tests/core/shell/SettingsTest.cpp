/*
 * Checks where settings and list files live and how they are read and written. The fixture points
 * XDG_CONFIG_HOME at one temporary folder and the program folder at another. The tests cover the
 * single-character and flag readers, and list files that use CRLF line ends. When the program
 * folder is an installed layout or cannot be written, lists go to the user's configuration folder,
 * and a list that cannot be created there raises an error naming that path.
 */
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
    // This is captured at construction, before SetUp changes the program folder, so TearDown can
    // put the earlier value back for later tests.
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
    // The reader gives the first character of the stored value ('W' from "Websites"), and a space
    // when the key is missing.
    EXPECT_EQ(ReadSettingChar("GENERAL", "FILEMODE"), 'W');
    EXPECT_EQ(ReadSettingChar("GENERAL", "MISSING"), ' ');
    struct FlagCase {
        const char* stored;
        bool expected;
    };
    // Only the exact text "1" reads as true; "true", "yes" and a "1" with a leading space all read
    // as false.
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
    // With no list file, the list keeps its earlier contents instead of being cleared.
    LoadListFile("META", list);  // no file: unchanged
    EXPECT_EQ(list, (std::vector<std::string>{"designed", "items"}));
    // LF and CRLF line ends both split lines, and a last line without a line end is still read.
    WriteFile(program / "META.txt", "author\ndescription\r\nkeywords");
    LoadListFile("META", list);
    EXPECT_EQ(list, (std::vector<std::string>{"author", "description", "keywords"}));
    SaveListFile("CHARS", {"&amp;=&", "&lt;=<"});
    // Each line, including the last, ends with CRLF.
    EXPECT_EQ(ReadFile(program / "CHARS.txt"), "&amp;=&\r\n&lt;=<\r\n");
}

// An installed program reads the lists it ships until the user edits one; the edit goes to the
// user's configuration folder and is read from there on, and the shipped copy stays as it was.
TEST_F(SettingsFixture, InstalledProgramKeepsEditedListsInTheUsersFolder) {
    WriteFile(program / "usr/share/tavrik/META.txt", "author\r\n");
    WriteFile(program / "usr/share/tavrik/CHARS.txt", "&amp;=&\r\n");
    WriteFile(program / "usr/bin/tavrik", "");
    // With the program folder at usr/bin, shipped lists are read from the sibling
    // usr/share/tavrik.
    SetProgramFolder(program / "usr/bin");

    std::vector<std::string> meta;
    LoadListFile("META", meta);
    EXPECT_EQ(meta, std::vector<std::string>{"author"});

    SaveListFile("META", {"author", "keywords"});
    EXPECT_EQ(ReadFile(config / "tavrik/META.txt"), "author\r\nkeywords\r\n");
    EXPECT_EQ(ReadFile(program / "usr/share/tavrik/META.txt"), "author\r\n");
    LoadListFile("META", meta);
    EXPECT_EQ(meta, (std::vector<std::string>{"author", "keywords"}));

    std::vector<std::string> chars;
    LoadListFile("CHARS", chars);  // never edited: the shipped copy
    EXPECT_EQ(chars, std::vector<std::string>{"&amp;=&"});
}

TEST_F(SettingsFixture, UnwritableProgramFolderSendsListsToTheUsersFolder) {
    // This folder does not exist, so the list cannot be saved beside the program and goes to
    // config/tavrik.
    SetProgramFolder(program / "missing");
    SaveListFile("HTML", {"b"});
    EXPECT_EQ(ReadFile(config / "tavrik/HTML.txt"), "b\r\n");
    std::vector<std::string> list;
    LoadListFile("HTML", list);
    EXPECT_EQ(list, std::vector<std::string>{"b"});
}

TEST_F(SettingsFixture, UnwritableListFileRaisesCannotCreate) {
    SetProgramFolder(program / "missing");
    // A plain file stands where the configuration folder should be, so creating
    // blocked/tavrik/HTML.txt must fail.
    WriteFile(config / "blocked", "a file where a folder should be");
    test::ScopedEnv blocked("XDG_CONFIG_HOME", config / "blocked");
    try {
        SaveListFile("HTML", {"b"});
        // Reached only if SaveListFile returned without throwing.
        FAIL();
    } catch (const TavrikError& e) {
        // The message names the user's copy and gives the system's reason.
        const std::string expected = "Cannot create file " + (config / "blocked/tavrik/HTML.txt") + ": ";
        // Only the prefix is compared, because the system's reason after ": " varies.
        EXPECT_EQ(std::string(e.what()).substr(0, expected.size()), expected) << e.what();
    }
}

}  // namespace
}  // namespace tavrik
