/*
 * Checks ReadOggComments on tone files built at test time. The first test expects the comments
 * back in stream order, split at the first equals sign only when the part before it is a valid
 * name, and the file's bytes unchanged afterwards. The second expects a missing file, a non-Ogg
 * file and a cut-short file each to throw a TavrikError whose text starts with "Cannot open
 * <path>: " and then gives a reason.
 */
#include "audio/OggCommentReader.h"

#include <gtest/gtest.h>

#include "OggFixtures.h"
#include "TestFiles.h"
#include "base/Errors.h"

namespace tavrik {
namespace {

using test::ReadFile;
using test::TempDir;
using test::WriteFile;

// Half a second keeps the encoded file small; the comments go into its comment header in the order
// given.
std::string Tone(std::vector<std::string> comments) {
    test::ToneOptions o;
    o.seconds = 0.5;
    o.comments = std::move(comments);
    return test::EncodeTone(o);
}

TEST(ReadOggCommentsTest, ListsTheCommentsAsTheEditParsesThemAndLeavesTheFile) {
    TempDir dir;
    const std::string path = dir / "song.ogg";
    const std::string bytes = Tone({"TITLE=Intro", "artist=Caf\xc3\xa9", "no equals", "a~b=1"});
    WriteFile(path, bytes);
    const TStrComments comments = ReadOggComments(path);
    ASSERT_EQ(comments.size(), 4u);
    EXPECT_EQ(comments[0].Name, "TITLE");
    EXPECT_EQ(comments[0].Value, "Intro");
    EXPECT_EQ(comments[1].Name, "artist");
    EXPECT_EQ(comments[1].Value, "Caf\xc3\xa9");
    EXPECT_EQ(comments[2].Name, "");
    EXPECT_EQ(comments[2].Value, "no equals");
    EXPECT_EQ(comments[3].Name, "");  // "~" is no name byte
    EXPECT_EQ(comments[3].Value, "a~b=1");
    EXPECT_EQ(ReadFile(path), bytes);
}

TEST(ReadOggCommentsTest, FailuresNameTheFileAndTheReason) {
    TempDir dir;
    const std::string tone = Tone({});
    const struct {
        const char* name;
        std::string bytes;  // empty: the file is not made
    } cases[] = {
        {"missing.ogg", ""},
        {"song.mp3", std::string("\xff\xfb") + std::string(300, 'x')},
        {"cut.ogg", tone.substr(0, 60)},
    };
    for (const auto& c : cases) {
        const std::string path = dir / c.name;
        // The missing-file case has no bytes, so nothing is written there and the open has to
        // fail.
        if (!c.bytes.empty()) WriteFile(path, c.bytes);
        try {
            ReadOggComments(path);
            ADD_FAILURE() << c.name << " was read";
        } catch (const TavrikError& e) {
            const std::string text = e.what();
            // rfind from position 0 can match only at the start, so this is a prefix test; the
            // next check makes sure some reason follows the colon.
            EXPECT_EQ(text.rfind("Cannot open " + path + ": ", 0), 0u) << text;
            EXPECT_GT(text.size(), ("Cannot open " + path + ": ").size()) << text;
        }
    }
}

}  // namespace
}  // namespace tavrik
