/*
 * Checks the operation table as a whole, rather than what any one operation does. Each row from
 * Operations().Rows() must have a unique command, a callback bound for its pass kind, a title and
 * help text, well-formed keys with acceptable defaults, and defaults that, together with
 * kRequiredLines, form a block that PreparedBlock accepts. Further tests fix the toolbar order of
 * each mode and the exact messages PreparedBlock gives for integer and choice values out of range.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "Operations.h"
#include "base/Errors.h"
#include "engine/OperationTable.h"

namespace tavrik {
namespace {

// The lines a row needs beyond its defaults before it accepts a block: the keys that have no
// sensible default.
const std::map<std::string, std::string> kRequiredLines = {
    {"remove-tag", "TAG=font\r\n"},
    {"add-stylesheet-link", "LOCATION=style.css\r\n"},
    {"resize", "WIDTH=10\r\nHEIGHT=10\r\n"},
    {"convert-image-format", "FORMAT=PNG\r\n"},
    {"slideshow", "KIND=WEBSITE\r\nTARGET_DIR=/tmp/show\r\n"},
    {"change-file-extensions", "EXTENSION=md\r\n"},
};

// Returns true when the callback that matches the pass kind is set. Other pass kinds have no
// callback to check, so they count as running.
bool Runs(const Operation& op) {
    switch (op.pass) {
        case PassKind::Text:
            return static_cast<bool>(op.textCallback);
        case PassKind::File:
            return static_cast<bool>(op.fileCallback);
        case PassKind::Generator:
            return static_cast<bool>(op.generate);
        default:
            return true;  // the renaming passes of the queue
    }
}

TEST(OperationRows, EveryRowFollowsTheRowRules) {
    std::set<std::string> commands;
    for (const Operation& op : Operations().Rows()) {
        SCOPED_TRACE(op.command);
        // insert().second is false when the command is already in the set.
        EXPECT_TRUE(commands.insert(op.command).second) << "command named twice";
        EXPECT_TRUE(Runs(op)) << "no callback bound";
        EXPECT_TRUE(op.Available());
        EXPECT_FALSE(op.title.empty());
        EXPECT_FALSE(op.help.empty());
        for (const OperationKey& key : op.keys) {
            SCOPED_TRACE(key.name);
            EXPECT_FALSE(key.help.empty());
            // FindKey is expected to return this exact key. A different address means an earlier
            // key has the same name.
            EXPECT_EQ(op.FindKey(key.name), &key) << "key named twice";
            if (key.type == KeyType::Choice) EXPECT_FALSE(key.choices.empty());
            // A minimum below the maximum guarantees the range holds more than one value.
            if (key.type == KeyType::Integer) EXPECT_LT(key.minimum, key.maximum) << "no range";
            // An empty string from KeyValueProblem means the default passes the key's own check.
            EXPECT_EQ(KeyValueProblem(key, key.defaultValue), "");
        }
        // The defaults, with the keys that have none, make a block the run accepts.
        auto required = kRequiredLines.find(op.command);
        // Commands without required lines are built from their defaults alone.
        const std::string lines = required == kRequiredLines.end() ? "" : required->second;
        EXPECT_NO_THROW(PreparedBlock(op, BuildBlock(op, lines)));
    }
    // This reverse check catches entries in kRequiredLines whose command is no longer in the
    // table.
    for (const auto& [command, lines] : kRequiredLines) {
        EXPECT_TRUE(commands.count(command)) << command;
    }
}

TEST(OperationRows, EachModeKeepsItsToolbarOrder) {
    auto commands = [](FileMode mode) {
        std::vector<std::string> out;
        // The vector comparison below fails on a change of order as well as of membership.
        for (const Operation* op : Operations().RowsOfMode(mode)) out.push_back(op->command);
        return out;
    };
    EXPECT_EQ(commands(FileMode::Images),
              (std::vector<std::string>{
                  "flip-vertical", "flip-horizontal", "rotate-90-cw", "rotate-90-ccw", "rotate-180",
                  "resize", "invert", "convert-image-format", "slideshow", "soft-shadow", "clip"}));
    EXPECT_EQ(commands(FileMode::Audio),
              (std::vector<std::string>{"swop-filename-components", "edit-id3-tags",
                                        "remove-id3-tags", "edit-ogg-comments"}));
    EXPECT_EQ(commands(FileMode::Generic),
              (std::vector<std::string>{"change-file-extensions", "lowercase-filenames",
                                        "uppercase-filenames"}));
}

// Number and choice keys are checked before the run, naming the key and its range; the
// operation's own reader still names text that is no number.
TEST(OperationRows, NumberAndChoiceKeysAreRefusedOutsideTheirRange) {
    struct Case {
        const char* command;
        const char* lines;
        const char* message;  // empty: accepted
    };
    // Worked cases. WIDTH's minimum is -1, so -1 is accepted. -2147483648 and 999999999999 are
    // reported as they were given, not wrapped. Lowercase "levels" is matched to LEVELS, and the
    // message uses the upper-case name. "abc" gets the reader's own message.
    const Case cases[] = {
        {"resize", "WIDTH=-5\r\nHEIGHT=4\r\n", "WIDTH must lie between -1 and 65535, not -5."},
        {"resize", "WIDTH=-2147483648\r\nHEIGHT=4\r\n",
         "WIDTH must lie between -1 and 65535, not -2147483648."},
        {"resize", "WIDTH=4\r\nHEIGHT=4\r\nWIDTH_UNIT=7\r\n",
         "WIDTH_UNIT must lie between 0 and 1, not 7."},
        {"resize", "WIDTH=-1\r\nHEIGHT=4\r\n", ""},
        {"resize", "WIDTH=abc\r\nHEIGHT=4\r\n", "'abc' is not a valid integer value"},
        {"decrease-reference-level", "LEVELS=999999999999\r\n",
         "LEVELS must lie between 0 and 100, not 999999999999."},
        {"decrease-reference-level", "levels=101\r\n",
         "LEVELS must lie between 0 and 100, not 101."},
        {"decrease-reference-level", "LEVELS=100\r\n", ""},
        {"conditional-replace", "RELATION=5\r\n", "RELATION must lie between 0 and 4, not 5."},
        {"convert-image-format", "FORMAT=JPG\r\nQUALITY=0\r\n",
         "QUALITY must lie between 1 and 100, not 0."},
        {"clip", "PIXELS=-1\r\n", "PIXELS must lie between 0 and 65535, not -1."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.command) + " " + c.lines);
        const Operation* op = Operations().Find(c.command);
        ASSERT_NE(op, nullptr);
        const std::string block = BuildBlock(*op, c.lines);
        // An empty message means the block must be accepted, so the try block is skipped.
        if (*c.message == '\0') {
            EXPECT_NO_THROW(PreparedBlock(*op, block));
            continue;
        }
        try {
            PreparedBlock(*op, block);
            // ADD_FAILURE lets the remaining cases run, whereas FAIL would return from the test.
            ADD_FAILURE() << "accepted";
        } catch (const TavrikError& e) {
            // The message must match exactly, including the range and the final full stop.
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}

}  // namespace
}  // namespace tavrik
