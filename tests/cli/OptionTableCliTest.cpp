#include <gtest/gtest.h>

#include <cctype>
#include <set>

#include "BatchOptions.h"
#include "BatchRunner.h"
#include "TestFiles.h"

namespace tavrik {
namespace {

using test::ReadFile;
using test::RunCommand;
using test::ShellQuote;
using test::TempDir;
using test::WriteFile;

const std::string kGenerated = std::string(TAVRIK_OUT_DIR) + "/../generated/";

std::string RoffName(std::string_view name) {
    std::string out;
    for (const char c : name) out += c == '-' ? std::string("\\-") : std::string(1, c);
    return out;
}

// The words of a shell script, split at blanks, quotes and case pattern bars.
std::set<std::string> ScriptWords(const std::string& script) {
    std::set<std::string> words;
    std::string word;
    for (const char c : script + ' ') {
        if (std::string_view(" \t\n\"'|()").find(c) == std::string_view::npos) {
            word += c;
        } else if (!word.empty()) {
            words.insert(word);
            word.clear();
        }
    }
    return words;
}

// --help, the manual page and the bash completion are made from the one table: each names
// every option, with its short form.
TEST(OptionTableCliTest, HelpManPageAndCompletionNameEveryOption) {
    std::string help;
    ASSERT_EQ(RunCommand(std::string(TAVRIK_BATCH_PATH) + " --help", &help), 0);
    const std::string man = ReadFile(kGenerated + "tavrik-batch.1");
    const std::set<std::string> completion =
        ScriptWords(ReadFile(kGenerated + "tavrik-batch.bash"));
    for (const BatchOption& o : BatchOptions()) {
        const std::string name(o.name);
        EXPECT_NE(help.find("  " + name), std::string::npos) << name << "\n" << help;
        EXPECT_NE(man.find(RoffName(name)), std::string::npos) << name;
        EXPECT_EQ(completion.count(name), 1u) << name;
        if (o.shortName == 0) continue;
        const std::string shortName = std::string("-") + o.shortName;
        EXPECT_NE(help.find(name + ", " + shortName), std::string::npos) << name;
        EXPECT_NE(man.find("\", \" " + RoffName(shortName)), std::string::npos) << name;
        EXPECT_EQ(completion.count(shortName), 1u) << name;
    }
    EXPECT_EQ(man.find("@OPTIONS@"), std::string::npos);
    EXPECT_EQ(man.find("cannot be previewed"), std::string::npos);  // every operation can
}

// The README describes the options in prose; it must still name each one of the table, so a new
// option cannot be left out of it.
TEST(OptionTableCliTest, ReadmeNamesEveryOption) {
    const std::string readme = ReadFile(std::string(TAVRIK_SOURCE_DIR) + "/README.md");
    for (const BatchOption& o : BatchOptions()) {
        const std::string name(o.name);
        bool named = false;
        for (std::size_t at = readme.find(name); at != std::string::npos && !named;
             at = readme.find(name, at + 1)) {
            const std::size_t end = at + name.size();
            // "--report" must not count as a mention of "--re".
            named = end == readme.size() ||
                    !(std::isalnum(static_cast<unsigned char>(readme[end])) || readme[end] == '-');
        }
        EXPECT_TRUE(named) << name;
    }
}

// The completion offers options after the operation too, and files after an option that
// takes one.
TEST(OptionTableCliTest, CompletionFollowsTheGrammar) {
    TempDir dir;
    WriteFile(dir / "run.dat", "");
    WriteFile(dir / "list.txt", "");
    WriteFile(dir / "script.sh",
              "source \"$1\"\n"
              "complete_line() {\n"
              "    COMP_LINE=$1; COMP_POINT=${#1}\n"
              "    read -ra COMP_WORDS <<<\"${1//=/ = }\"\n"
              "    [[ $1 == *[[:space:]=] ]] && COMP_WORDS+=(\"\")\n"
              "    COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); COMPREPLY=(); _tavrik_batch\n"
              "    echo \"${COMPREPLY[*]}\"\n"
              "}\n"
              "complete_line 'tavrik-batch remove-tag TAG=b --dry-r'\n"
              "complete_line 'tavrik-batch remove-tag --undo-archive ru'\n"
              "complete_line 'tavrik-batch --files-from li'\n"
              "complete_line 'tavrik-batch --jobs 2 remove-t'\n"
              "complete_line 'tavrik-batch --line-ends k'\n"
              "complete_line 'tavrik-batch remove-tag -- --dry'\n");
    std::string out;
    ASSERT_EQ(RunCommand("cd " + ShellQuote(dir.Path()) + " && bash script.sh " +
                             ShellQuote(kGenerated + "tavrik-batch.bash"),
                         &out),
              0)
        << out;
    EXPECT_EQ(out, "--dry-run\nrun.dat\nlist.txt\nremove-tag\nkeep\n\n");
}

}  // namespace
}  // namespace tavrik
