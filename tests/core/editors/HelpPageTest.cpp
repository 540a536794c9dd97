/*
 * Tests where help pages are found and written. HelpFolder gives help/en beside a built program
 * and share/tavrik/help/en under the prefix of an installed one. ShowHelpTopic replaces __TOPIC__
 * and __topic__ in template.html with a link to the topic's page. It writes the result as
 * runhelp.html and returns its path: in the help folder for a built program, in the user's cache
 * for an installed one. The fixture points XDG_CACHE_HOME into a temporary folder.
 */
#include "editors/HelpPage.h"

#include <gtest/gtest.h>

#include "TestFiles.h"
#include "base/Errors.h"
#include "platform/ProgramFolder.h"

namespace tavrik {
namespace {

using test::Exists;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;

struct HelpPageFixture : ::testing::Test {
    TempDir root;
    test::ScopedEnv cache{"XDG_CACHE_HOME", root / "cache"};
    std::string oldProgram = ProgramFolder();
    // The program folder is global; it is put back so that tests which follow see the one they
    // started with.
    void TearDown() override { SetProgramFolder(oldProgram); }
};

TEST_F(HelpPageFixture, BesideABuiltProgramThePageIsWrittenInTheHelpFolder) {
    SetProgramFolder(root / "out");
    const std::string help = root / "out/help/en";
    EXPECT_EQ(HelpFolder(), help);
    WriteFile(help + "/template.html", "<a href=\"__TOPIC__\">__topic__</a>");
    // Beside a built program both placeholders become the plain relative name "removetag.html".
    EXPECT_EQ(ShowHelpTopic(help, "removetag"), help + "/runhelp.html");
    EXPECT_EQ(ReadFile(help + "/runhelp.html"), "<a href=\"removetag.html\">removetag.html</a>");
    EXPECT_FALSE(Exists(root / "cache"));
}

TEST_F(HelpPageFixture, AnInstalledProgramWritesThePageInTheUsersCache) {
    // A space and a non-ASCII letter in the path show that the link is a proper file URL.
    const std::string prefix = root / "my progs/usr\xc3\xa9";
    WriteFile(prefix + "/share/tavrik/help/en/template.html", "url=__TOPIC__");
    // With bin/tavrik and the share help folder under one prefix, HelpFolder is expected to choose
    // the share folder.
    WriteFile(prefix + "/bin/tavrik", "");
    SetProgramFolder(prefix + "/bin");
    const std::string help = HelpFolder();
    EXPECT_EQ(help, prefix + "/share/tavrik/help/en");

    EXPECT_EQ(ShowHelpTopic(help, "contents"), root / "cache/tavrik/runhelp.html");
    // Here the link is an absolute file URL, with the space written as %20 and the two bytes of
    // the accented letter as %C3%A9; the temporary root is joined unencoded.
    EXPECT_EQ(
        ReadFile(root / "cache/tavrik/runhelp.html"),
        "url=file://" + root.Path() + "/my%20progs/usr%C3%A9/share/tavrik/help/en/contents.html");
    EXPECT_FALSE(Exists(help + "/runhelp.html"));
}

TEST_F(HelpPageFixture, AMissingTemplateLeavesTheOlderPage) {
    SetProgramFolder(root / "out");
    const std::string help = root / "out/help/en";
    WriteFile(help + "/runhelp.html", "older");
    // Without template.html the call throws, and the runhelp.html already there stays as it was.
    EXPECT_THROW(ShowHelpTopic(help, "contents"), TavrikError);
    EXPECT_EQ(ReadFile(help + "/runhelp.html"), "older");
}

}  // namespace
}  // namespace tavrik
