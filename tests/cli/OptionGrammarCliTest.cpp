/*
 * Exercises the batch program's command-line grammar. It covers misspelled or misplaced options
 * and option values, and output paths that lead to pipes, devices, folders or broken links. It
 * also covers existing undo archives, options written after the operation, --files-from lists, the
 * JSON report and the accounting of missing paths. Site builds one folder holding a page and each
 * awkward kind of path. Tests run Batch there, or the program itself through RunCommand for the
 * JSON report, then check exit status, messages and untouched files; python3 parses the report.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "BatchRunner.h"
#include "TestFiles.h"

namespace tavrik {
namespace {

using test::Batch;
using test::Exists;
using test::ReadFile;
using test::RunCommand;
using test::ShellQuote;
using test::TempDir;
using test::WriteFile;

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

const char kPage[] = "hello\r\n";

// A folder with a page to change and the odd things an output path may lead to.
struct Site {
    TempDir dir;
    // Besides the page and an archive from an earlier run, builds a folder, a named pipe, a link
    // to /dev/null and a link to a missing target. A failed mkfifo or symlink is reported as a
    // failure, but the test goes on.
    Site() {
        WriteFile(dir / "a.htm", kPage);
        WriteFile(dir / "old.dat", "an archive of an earlier run");
        std::filesystem::create_directory(dir / "sub");
        EXPECT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
        EXPECT_EQ(symlink("/dev/null", (dir / "null.json").c_str()), 0);
        EXPECT_EQ(symlink("nowhere/x", (dir / "dangling").c_str()), 0);
    }
};

// Every refusal exits 2 before the run: the page, the pipe and the link stay as they were.
TEST(OptionGrammarCliTest, RefusedCommandLinesChangeNothing) {
    struct Case {
        const char* args;
        const char* message;
    };
    // Misspelled long options get a suggestion, and an unknown bundle such as -nz is reported
    // whole. --report and --undo-archive refuse a pipe, a device, a link to a device, a folder and
    // a dangling link. An existing archive is refused even in a dry run.
    const Case cases[] = {
        {"find-replace FIND=hello REPLACE=bye --dry-rn -- a.htm",
         "tavrik-batch: unknown option --dry-rn; did you mean --dry-run?\n"},
        {"find-replace FIND=hello REPLACE=bye a.htm --qiuet",
         "tavrik-batch: unknown option --qiuet; did you mean --quiet?\n"},
        {"find-replace FIND=hello REPLACE=bye --report=r.json -x a.htm",
         "tavrik-batch: unknown option -x\n"},
        {"find-replace -nz FIND=hello REPLACE=bye a.htm", "unknown option -nz"},
        {"find-replace FIND=hello REPLACE=bye --dry-run=1 a.htm", "--dry-run takes no value"},
        {"find-replace FIND=hello REPLACE=bye --force a.htm", "--force applies to undo only"},
        {"undo --dry-run old.dat", "--dry-run does not apply to undo"},
        {"find-replace FIND=hello REPLACE=bye -0 a.htm", "--null applies to --files-from only"},
        {"rotate-180 --max-pixels 0 a.htm", "--max-pixels takes a whole number above 0, not '0'"},
        {"rotate-180 --memory-limit 2X a.htm",
         "--memory-limit takes a size such as 512M or 2G, not '2X'"},
        {"rotate-180 a.htm --memory-limit", "--memory-limit needs a value"},
        {"--report fifo find-replace FIND=hello REPLACE=bye a.htm",
         "tavrik-batch: --report fifo: is a named pipe; nothing was changed\n"},
        {"find-replace FIND=hello REPLACE=bye a.htm --report null.json",
         "--report null.json: is a link to a device"},
        {"--report sub find-replace FIND=hello REPLACE=bye a.htm", "--report sub: is a folder"},
        {"--report dangling find-replace FIND=hello REPLACE=bye a.htm", "is a link to nothing"},
        {"remove-tag TAG=b --undo-archive fifo a.htm", "--undo-archive fifo: is a named pipe"},
        {"--undo-archive null.json remove-tag TAG=b a.htm",
         "--undo-archive null.json: is a link to a device"},
        {"--undo-archive /dev/null remove-tag TAG=b a.htm", "/dev/null: is a device"},
        {"--undo-archive sub remove-tag TAG=b a.htm", "--undo-archive sub: is a folder"},
        {"--undo-archive old.dat find-replace FIND=hello REPLACE=bye a.htm",
         "tavrik-batch: undo archive old.dat exists: undo it, remove it, or name another\n"},
        {"--dry-run --undo-archive old.dat find-replace FIND=hello REPLACE=bye a.htm",
         "undo archive old.dat exists"},
    };
    // One Site serves every case, so anything a case wrote would show up in the checks of all
    // later cases.
    Site site;
    for (const Case& c : cases) {
        std::string out;
        EXPECT_EQ(Batch(site.dir.Path(), c.args, &out), 2) << c.args << "\n" << out;
        EXPECT_TRUE(Contains(out, c.message)) << c.args << "\n" << out;
        EXPECT_EQ(ReadFile(site.dir / "a.htm"), kPage) << c.args;
        EXPECT_EQ(ReadFile(site.dir / "old.dat"), "an archive of an earlier run") << c.args;
        struct stat st;
        // lstat looks at the path itself, not at what a link leads to. These checks confirm the
        // pipe is still a pipe and null.json is still a link, not a file written in its place.
        ASSERT_EQ(lstat((site.dir / "fifo").c_str(), &st), 0);
        EXPECT_TRUE(S_ISFIFO(st.st_mode)) << c.args;
        ASSERT_EQ(lstat((site.dir / "null.json").c_str(), &st), 0);
        EXPECT_TRUE(S_ISLNK(st.st_mode)) << c.args;
        // r.json is named by the -x case. The report must not be created even though
        // --report=r.json comes before the bad option.
        EXPECT_FALSE(Exists(site.dir / "r.json")) << c.args;
    }
    struct stat null;
    // stat follows through to the device itself, which must still be a character device after the
    // runs aimed at it.
    ASSERT_EQ(stat("/dev/null", &null), 0);
    EXPECT_TRUE(S_ISCHR(null.st_mode));
}

// Options written after the operation, and the short forms, take effect.
TEST(OptionGrammarCliTest, OptionsAfterTheOperationAndShortFormsTakeEffect) {
    Site site;
    const std::string page = site.dir / "a.htm";
    std::string out;
    // -n after the file names still makes a dry run: the diff of the change is printed and the
    // page keeps its text.
    ASSERT_EQ(Batch(site.dir.Path(), "find-replace FIND=hello REPLACE=bye a.htm -n", &out), 0);
    EXPECT_TRUE(Contains(out, "-hello\n+bye\n")) << out;
    EXPECT_EQ(ReadFile(page), kPage);

    // -q keeps the output empty even while an archive is written.
    ASSERT_EQ(Batch(site.dir.Path(),
                    "find-replace FIND=hello REPLACE=bye a.htm --undo-archive u.dat -q", &out),
              0);
    EXPECT_EQ(out, "");
    EXPECT_EQ(ReadFile(page), "bye\r\n");
    ASSERT_EQ(Batch(site.dir.Path(), "undo u.dat -q", &out), 0) << out;
    EXPECT_EQ(ReadFile(page), kPage);

    // a.htm is named twice, and -q and -v are bundled. The output is a single changed line for the
    // page, so the repeated name gives no second line. --memory-limit takes its value after =, and
    // --max-pixels takes it after a space.
    ASSERT_EQ(Batch(site.dir.Path(),
                    "-qv find-replace FIND=hello REPLACE=bye a.htm a.htm --memory-limit=512M "
                    "--max-pixels 1000000",
                    &out),
              0);
    EXPECT_EQ(out, page + ": changed\n");

    // After "--" a word that looks like an option is a file.
    WriteFile(site.dir / "-n", kPage);
    // The file named -n follows "--", so it is changed rather than read as the dry-run option.
    ASSERT_EQ(Batch(site.dir.Path(), "-q find-replace FIND=hello REPLACE=bye -- -n", &out), 0);
    EXPECT_EQ(ReadFile(site.dir / "-n"), "bye\r\n");
}

// --replace-archive lets a second run write over the first run's archive; undo then restores
// the second run.
TEST(OptionGrammarCliTest, ReplaceArchiveAllowsAnExistingArchive) {
    Site site;
    std::string out;
    ASSERT_EQ(Batch(site.dir.Path(),
                    "-q --undo-archive u.dat find-replace FIND=hello REPLACE=bye a.htm", &out),
              0);
    // Without --replace-archive, the existing u.dat makes the second run exit 2, and the page
    // keeps bye.
    EXPECT_EQ(Batch(site.dir.Path(),
                    "-q --undo-archive u.dat find-replace FIND=bye REPLACE=ciao a.htm", &out),
              2);
    EXPECT_EQ(ReadFile(site.dir / "a.htm"), "bye\r\n");
    ASSERT_EQ(Batch(site.dir.Path(),
                    "-q --undo-archive u.dat --replace-archive find-replace FIND=bye REPLACE=ciao "
                    "a.htm",
                    &out),
              0)
        << out;
    ASSERT_EQ(Batch(site.dir.Path(), "-q undo u.dat", &out), 0) << out;
    // Undo gives back bye, the state before the second run, so the archive now holds the second
    // run alone.
    EXPECT_EQ(ReadFile(site.dir / "a.htm"), "bye\r\n");
}

// "--report -" writes the JSON document alone to standard output.
TEST(OptionGrammarCliTest, ReportToStandardOutputIsJsonAlone) {
    Site site;
    WriteFile(site.dir / "same.htm", "nothing\r\n");
    // Runs the program directly in a subshell that changes into the site folder. Standard error
    // goes to err.txt and standard output to out.json, so the two streams can be checked apart.
    const std::string command = "(cd " + ShellQuote(site.dir.Path()) + " && " + TAVRIK_BATCH_PATH +
                                " find-replace FIND=hello REPLACE=bye --report - -v a.htm "
                                "same.htm gone.htm 2>err.txt >out.json)";
    // Exits 1 because gone.htm does not exist, while a.htm changes and same.htm has no hello to
    // replace.
    EXPECT_EQ(RunCommand(command), 1);
    const std::string json = ReadFile(site.dir / "out.json");
    // python3 must parse the whole file as JSON, so any other line on standard output makes it
    // fail. It prints the counts and each file's status in order.
    const std::string check =
        "python3 -c 'import json,sys; d=json.load(open(sys.argv[1])); "
        "print(d[\"counts\"], [f[\"status\"] for f in d[\"files\"]])' " +
        ShellQuote(site.dir / "out.json");
    std::string parsed;
    ASSERT_EQ(RunCommand(check, &parsed), 0) << json << parsed;
    EXPECT_EQ(parsed,
              "{'changed': 1, 'unchanged': 1, 'skipped': 1, 'failed': 0} "
              "['changed', 'unchanged', 'skipped']\n");
    // The per-file lines from -v and the summary still go to standard error.
    const std::string err = ReadFile(site.dir / "err.txt");
    EXPECT_TRUE(Contains(err, "tavrik-batch: gone.htm: not found\n")) << err;
    EXPECT_TRUE(Contains(err, site.dir / "a.htm" + ": changed\n")) << err;
    EXPECT_TRUE(Contains(err, "1 changed, 1 unchanged, 1 skipped, 0 failed\n")) << err;
    // The - after --report means standard output, so no file by that name is made.
    EXPECT_FALSE(Exists(site.dir / "-"));
}

// A list of any length runs as one batch with one archive: NUL-ended names may hold a line end
// or start with a dash; line lists and the command line's files add up.
TEST(OptionGrammarCliTest, FilesFromListsRunAsOneBatch) {
    TempDir dir;
    // These names hold a line end, look like options, or are plain.
    const std::string names[] = {"new\nline.htm", "-n", "--dry-run.htm", "plain.htm"};
    for (const std::string& name : names) WriteFile(dir / name, kPage);
    WriteFile(dir / "listed.htm", kPage);
    WriteFile(dir / "given.htm", kPage);
    WriteFile(dir / "list.txt", "listed.htm\n\n");
    std::string nul;
    // Every name, the last one included, is ended by a NUL byte.
    for (const std::string& name : names) nul += name + '\0';
    WriteFile(dir / "names.bin", nul);

    std::string out;
    // The NUL list arrives on standard input through the shell's redirection, while given.htm
    // comes from the command line.
    const std::string run =
        "find-replace FIND=hello REPLACE=bye --files-from - --null --undo-archive u.dat -v "
        "given.htm < names.bin";
    ASSERT_EQ(Batch(dir.Path(), run, &out), 0) << out;
    for (const std::string& name : names) {
        EXPECT_EQ(ReadFile(dir / name), "bye\r\n") << name;
        EXPECT_TRUE(Contains(out, dir / name + ": changed\n")) << name << "\n" << out;
    }
    EXPECT_EQ(ReadFile(dir / "given.htm"), "bye\r\n");
    // given.htm, named on the command line, is reported before plain.htm, the last name of the
    // list.
    EXPECT_LT(out.find(dir / "given.htm"), out.find(dir / "plain.htm")) << out;

    // One undo restores every file of the run, listed or given, since they share one archive.
    ASSERT_EQ(Batch(dir.Path(), "-q undo u.dat", &out), 0) << out;
    for (const std::string& name : names) EXPECT_EQ(ReadFile(dir / name), kPage) << name;
    EXPECT_EQ(ReadFile(dir / "given.htm"), kPage);

    // Without --null a list has a name a line; empty lines are no names.
    ASSERT_EQ(
        Batch(dir.Path(), "-q find-replace FIND=hello REPLACE=bye --files-from list.txt", &out), 0)
        << out;
    // The run exits 0 despite the list's blank line, and listed.htm is changed.
    EXPECT_EQ(ReadFile(dir / "listed.htm"), "bye\r\n");

    // A missing list is refused with exit 2, and the message names it.
    EXPECT_EQ(Batch(dir.Path(), "find-replace FIND=a REPLACE=b --files-from none.txt", &out), 2);
    EXPECT_TRUE(Contains(out, "none.txt")) << out;
}

// Every named path is accounted for: a missing one or a folder without --recursive is named on
// standard error and counted, the others are done, and the exit status says it.
TEST(OptionGrammarCliTest, MissingFilesAndFoldersAreNamedAndCounted) {
    Site site;
    struct Case {
        const char* args;
        const char* lines;
    };
    // The cases share one Site. The first case changes a.htm to bye and the second renames it to
    // A.HTM, which the checks after the loop rely on.
    const Case cases[] = {
        {"find-replace FIND=hello REPLACE=bye gone.htm a.htm",
         "tavrik-batch: gone.htm: not found\n"},
        {"uppercase-filenames sub a.htm", "tavrik-batch: sub: is a folder (use --recursive)\n"},
        {"remove-id3-tags dangling",
         "tavrik-batch: dangling: not found\n0 changed, 0 unchanged, 1 skipped, 0 failed\n"},
    };
    for (const Case& c : cases) {
        std::string out;
        // Each run still does its other files but exits 1 for the skipped path. The summary counts
        // that path as skipped, not failed.
        EXPECT_EQ(Batch(site.dir.Path(), c.args, &out), 1) << c.args << "\n" << out;
        EXPECT_TRUE(Contains(out, c.lines)) << c.args << "\n" << out;
        EXPECT_TRUE(Contains(out, "1 skipped, 0 failed\n")) << c.args << "\n" << out;
    }
    EXPECT_EQ(ReadFile(site.dir / "A.HTM"), "bye\r\n");
    EXPECT_TRUE(std::filesystem::is_directory(site.dir / "sub"));
    // A folder named without --recursive keeps its name.
    EXPECT_FALSE(Exists(site.dir / "SUB"));
}

// A name that is not UTF-8 is written with U+FFFD in "path" and whole in "path_bytes".
TEST(OptionGrammarCliTest, ReportKeepsNamesThatAreNotUtf8) {
    TempDir dir;
    // The name holds a byte that cannot stand alone in UTF-8.
    const std::string name = "caf\xe9.htm";
    WriteFile(dir / name, kPage);
    std::string out;
    ASSERT_EQ(
        Batch(dir.Path(),
              "-q --report r.json find-replace FIND=hello REPLACE=bye " + ShellQuote(name), &out),
        0)
        << out;
    // Checks three things for the report's first file. path ends with the name, with U+FFFD in
    // place of the bad byte. path_bytes decodes from base64 to the exact original bytes.
    // new_path_bytes equals path_bytes, since find-replace does not rename.
    const std::string check =
        "python3 -c 'import json,sys,base64; f=json.load(open(sys.argv[1]))[\"files\"][0]; "
        "print(f[\"path\"].endswith(\"caf\\ufffd.htm\"), "
        "base64.b64decode(f[\"path_bytes\"]).endswith(b\"caf\\xe9.htm\"), "
        "base64.b64decode(f[\"new_path_bytes\"]) == base64.b64decode(f[\"path_bytes\"]))' " +
        ShellQuote(dir / "r.json");
    std::string parsed;
    ASSERT_EQ(RunCommand(check, &parsed), 0) << ReadFile(dir / "r.json") << parsed;
    EXPECT_EQ(parsed, "True True True\n") << ReadFile(dir / "r.json");
}

}  // namespace
}  // namespace tavrik
