/*
 * Tests the path rewriters in files/Renaming. SwoppedPath swaps the parts of a base name around a
 * separator and joins them with " - ". ChangedExtensionPath replaces the extension, and
 * RecasedPath changes the case of the name only. SwopFileNameComponents does the swap on disk and
 * returns the path the file ends up with.
 */
#include "files/Renaming.h"

#include <gtest/gtest.h>

#include "TestFiles.h"

namespace tavrik {
namespace {

// One swap case. name becomes the test's suffix through the name generator at the end of the
// instantiation.
struct SwopCase {
    const char* name;
    const char* path;
    bool ignoreMany;
    const char* expected;
};

class SwopTest : public ::testing::TestWithParam<SwopCase> {};

TEST_P(SwopTest, SwapsTheHalvesOfTheBaseName) {
    const auto& c = GetParam();
    EXPECT_EQ(SwoppedPath(c.path, '-', c.ignoreMany), c.expected);
}

// These cases show that only the base name, without its extension, is split, and that parts are
// trimmed of spaces and control characters. With ignoreMany set, a name with more than one
// separator is left alone. Otherwise it is split at the first separator, so "Band - Song - Live"
// gives "Song - Live - Band". An empty left part leaves a trailing "Song - ".
INSTANTIATE_TEST_SUITE_P(
    Names, SwopTest,
    ::testing::Values(
        SwopCase{"Spaced", "/m/Band - Song.mp3", true, "/m/Song - Band.mp3"},
        SwopCase{"Tight", "/m/Band-Song.mp3", false, "/m/Song - Band.mp3"},
        SwopCase{"ManyIgnored", "/m/Band - Song - Live.mp3", true, "/m/Band - Song - Live.mp3"},
        SwopCase{"ManySwopped", "/m/Band - Song - Live.mp3", false, "/m/Song - Live - Band.mp3"},
        SwopCase{"NoSeparator", "/m/Song.mp3", false, "/m/Song.mp3"},
        SwopCase{"OnlyBaseNameCounts", "/Rock - Pop/Band - Song.mp3", true,
                 "/Rock - Pop/Song - Band.mp3"},
        SwopCase{"SeparatorInExtensionIgnored", "/m/Song.mp-3", true, "/m/Song.mp-3"},
        SwopCase{"EmptyLeftPart", "/m/-Song.mp3", true, "/m/Song - .mp3"},
        SwopCase{"ControlCharactersTrimmed", "/m/\tBand\t-\tSong.mp3", true,
                 "/m/Song - Band.mp3"}),
    [](const auto& info) { return std::string(info.param.name); });

// Only the last path component counts, so "a.b/readme" has no period and gets ".zip" appended. For
// ".hidden" the whole name is taken as the extension.
TEST(ExtensionRuleTest, ReplacesFromTheLastPeriodOfTheName) {
    struct Case {
        const char* path;
        const char* expected;
    };
    for (const auto& c : {Case{"/a/archive.tar.gz", "/a/archive.tar.zip"},
                          Case{"/a.b/readme", "/a.b/readme.zip"},
                          Case{"/a/.hidden", "/a/.zip"}, Case{"/a/x.", "/a/x.zip"}}) {
        EXPECT_EQ(ChangedExtensionPath(c.path, ".zip"), c.expected) << c.path;
    }
}

TEST(CaseRuleTest, RecasesNameButNotFolder) {
    struct Case {
        const char* path;
        bool lower;
        const char* expected;
    };
    // Folders keep their case. The name is recased as UTF-8, so "ß" becomes "SS" in upper case.
    // Invalid bytes pass through while the ASCII around them still changes.
    for (const auto& c : {
             Case{"/Data/Readme.Txt", false, "/Data/README.TXT"},
             Case{"/Data/Readme.Txt", true, "/Data/readme.txt"},
             Case{"/D/\xc3\x89t\xc3\xa9.txt", true, "/D/\xc3\xa9t\xc3\xa9.txt"},      // Été
             Case{"/D/\xc3\xa9t\xc3\xa9.txt", false, "/D/\xc3\x89T\xc3\x89.TXT"},     // ÉTÉ
             Case{"/D/Stra\xc3\x9f" "e.txt", false, "/D/STRASSE.TXT"},               // ß
             Case{"/D/\xd0\x9c\xd0\xb8\xd1\x80.txt", true, "/D/\xd0\xbc\xd0\xb8\xd1\x80.txt"},
             Case{"/D/bad\xff\xfe.TXT", true, "/D/bad\xff\xfe.txt"},  // invalid UTF-8 kept
         }) {
        EXPECT_EQ(RecasedPath(c.path, c.lower), c.expected) << c.path;
    }
}

TEST(SwopFileNameComponentsTest, RenamesOnDiskAndKeepsPathWhenTargetExists) {
    test::TempDir dir;
    test::WriteFile(dir / "A - B.mp3", "1");
    test::WriteFile(dir / "C - D.mp3", "2");
    test::WriteFile(dir / "D - C.mp3", "3");
    // The swap succeeds and the returned path names the renamed file, which keeps its content.
    EXPECT_EQ(SwopFileNameComponents(dir / "A - B.mp3", '-', true), dir / "B - A.mp3");
    EXPECT_EQ(test::ReadFile(dir / "B - A.mp3"), "1");
    // "D - C.mp3" already exists, so nothing is renamed. The original path comes back and the
    // existing file keeps its content.
    EXPECT_EQ(SwopFileNameComponents(dir / "C - D.mp3", '-', true), dir / "C - D.mp3");
    EXPECT_EQ(test::ReadFile(dir / "D - C.mp3"), "3");
}

}  // namespace
}  // namespace tavrik
