/*
 * Drives the tavrik-batch program end to end through Batch, which runs it inside a temporary
 * folder and returns its exit status along with its combined output; each test then inspects the
 * folder's files. The expected exit codes follow a pattern: 0 for success, 2 for usage errors that
 * change nothing, and 1 for a run or undo that stopped or left something undone. The undo tests
 * chain calls: one run writes an archive with --undo-archive, the files are then edited, renamed
 * or damaged, and a later undo call must restore them, refuse, or list what it cannot restore.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include "BatchRunner.h"
#include "Operations.h"
#include "TestFiles.h"
#include "engine/OperationTable.h"
#include "undo/UndoArchive.h"

namespace tavrik {
namespace {

using test::Exists;
using test::ReadFile;
using test::ShellQuote;
using test::TempDir;
using test::WriteFile;

using test::Batch;

// The --list output must name every row of the operation table, each command followed by two
// spaces and a bracket. The row count is pinned at 38, so adding or removing an operation needs
// this number updated.
TEST(BatchCliTest, ListsEveryOperationOfTheTable) {
    std::string out;
    ASSERT_EQ(Batch("/", "--list", &out), 0);
    int rows = 0;
    for (const Operation& op : Operations().Rows()) {
        EXPECT_NE(out.find(op.command + "  ["), std::string::npos) << op.command;
        ++rows;
    }
    EXPECT_EQ(rows, 38);
}

TEST(BatchCliTest, HelpDescribesKeysWithDefaults) {
    std::string out;
    // Help for one operation lists each key with its type and default. An unknown operation name
    // is a usage error with exit 2, not a run failure.
    ASSERT_EQ(Batch("/", "help change-file-extensions", &out), 0);
    EXPECT_NE(out.find("MASK  (text, default *.*)"), std::string::npos) << out;
    EXPECT_NE(out.find("EXTENSION"), std::string::npos);
    EXPECT_EQ(Batch("/", "help no-such-operation", &out), 2);
}

TEST(BatchCliTest, RenamingOperationsEndToEnd) {
    TempDir dir;
    // Each file's content is its own name, so after renames ReadFile shows which original file now
    // sits under which name.
    for (const char* n : {"Band - Song.mp3", "notes.txt", "Old.TXT", "keep.htm", "notes.md"}) {
        WriteFile(dir / n, n);
    }
    std::string out;
    // The '--' ends keys and options, so the quoted name with spaces is taken as one file. The two
    // parts around " - " swap, and the run prints a progress line because --quiet is absent.
    ASSERT_EQ(Batch(dir.Path(), "swop-filename-components -- 'Band - Song.mp3'", &out), 0) << out;
    EXPECT_TRUE(Exists(dir / "Song - Band.mp3"));
    EXPECT_NE(out.find("[1,1]Swopping filename components..."), std::string::npos) << out;

    // notes.md exists already: notes.txt stays, Old.TXT is renamed, keep.htm is not selected.
    ASSERT_EQ(
        Batch(dir.Path(),
              "change-file-extensions MASK='*.txt' EXTENSION=md notes.txt Old.TXT keep.htm", &out),
        0)
        << out;
    EXPECT_EQ(ReadFile(dir / "notes.txt"), "notes.txt");
    EXPECT_EQ(ReadFile(dir / "notes.md"), "notes.md");
    EXPECT_EQ(ReadFile(dir / "Old.md"), "Old.TXT");
    EXPECT_TRUE(Exists(dir / "keep.htm"));

    // Old.md is named twice and keep.htm with a ./ prefix; the run must still succeed with exit 0
    // and print nothing under --quiet.
    ASSERT_EQ(Batch(dir.Path(), "--quiet uppercase-filenames -- Old.md ./keep.htm Old.md", &out),
              0);
    EXPECT_EQ(out, "");
    EXPECT_TRUE(Exists(dir / "OLD.MD"));
    EXPECT_TRUE(Exists(dir / "KEEP.HTM"));
    ASSERT_EQ(Batch(dir.Path(), "lowercase-filenames KEEP.HTM"), 0);
    EXPECT_TRUE(Exists(dir / "keep.htm"));
}

// Every case is a usage error. It must exit 2 with its message and leave "a - b.txt" with its
// content "x", so errors are found before any file is touched.
TEST(BatchCliTest, UsageErrorsExitWithTwoAndChangeNothing) {
    TempDir dir;
    WriteFile(dir / "a - b.txt", "x");
    struct Case {
        const char* name;
        const char* args;
        const char* message;
    };
    const Case cases[] = {
        {"EmptyExtension", "change-file-extensions EXTENSION= -- 'a - b.txt'",
         "The new extension is empty"},
        {"EmptySeparator", "swop-filename-components SEPARATOR= -- 'a - b.txt'",
         "The separator character is empty"},
        {"UnknownKey", "swop-filename-components SEPERATOR=x -- 'a - b.txt'", "has no key"},
        {"UnknownOperation", "frobnicate -- 'a - b.txt'", "no operation named 'frobnicate'"},
        {"NoFiles", "lowercase-filenames", "no files given"},
        {"NoOperation", "--quiet", "no operation given"},
        {"UnknownOption", "--fast lowercase-filenames x", "unknown option --fast"},
        {"InvalidMask", "change-file-extensions MASK='[a' EXTENSION=x -- 'a - b.txt'",
         "'[a' is an invalid mask at (1)"},
    };
    for (const Case& c : cases) {
        std::string out;
        EXPECT_EQ(Batch(dir.Path(), c.args, &out), 2) << c.name << ": " << out;
        EXPECT_NE(out.find(c.message), std::string::npos) << c.name << ": " << out;
        EXPECT_EQ(ReadFile(dir / "a - b.txt"), "x") << c.name;
    }
    EXPECT_FALSE(Exists(dir / "u.dat"));
}

// a.mp3 has no 128-byte tag at its end, while b.mp3 and c.mp3 end in one starting with "TAG".
// b.mp3 is made read-only so removing its tag fails, and the run must exit 1 and name b.mp3 in its
// stop message.
TEST(BatchCliTest, AFailingFileStopsTheRunAndIsNamed) {
    TempDir dir;
    WriteFile(dir / "a.mp3", std::string(1000, 'x'));
    const std::string tagged = std::string(1000, 'y') + "TAG" + std::string(125, ' ');
    WriteFile(dir / "b.mp3", tagged);
    WriteFile(dir / "c.mp3", tagged);
    chmod((dir / "b.mp3").c_str(), 0444);
    std::string out;
    EXPECT_EQ(Batch(dir.Path(), "remove-id3-tags a.mp3 b.mp3 c.mp3", &out), 1);
    EXPECT_NE(out.find("stopped at " + dir / "b.mp3" + ": "), std::string::npos) << out;
    EXPECT_EQ(ReadFile(dir / "c.mp3"), tagged);  // files after the failing one are not touched
}

TEST(BatchCliTest, MultiLineKeyGivenOnTheLineIsOneLineOfText) {
    TempDir dir;
    // The CRLF ending checks that only the matched text changes and the line break is kept.
    WriteFile(dir / "p.htm", "a harbor view, a harbor\r\n");
    std::string out;
    // The shell quoting hands "FIND=harbor view," over as one argument and keeps the double quotes
    // inside REPLACE as literal text. Only the first "harbor" is followed by " view,", so the
    // second one stays as it is.
    ASSERT_EQ(Batch(dir.Path(), "--quiet find-replace 'FIND=harbor view,' 'REPLACE=\"port\"' p.htm",
                    &out),
              0)
        << out;
    EXPECT_EQ(ReadFile(dir / "p.htm"), "a \"port\" a harbor\r\n");
}

TEST(BatchCliTest, UndoRestoresAnArchiveAndRefusesADamagedOne) {
    TempDir dir;
    WriteFile(dir / "page.htm", "<b>original</b>\n");
    // A mode and a modification time taken before the change let the restore be checked for
    // metadata as well as bytes.
    chmod((dir / "page.htm").c_str(), 0640);
    WriteWholeArchive(dir / "run.dat", {dir / "page.htm"}, kUndoCompressionLevel);
    struct stat before;
    ASSERT_EQ(stat((dir / "page.htm").c_str(), &before), 0);
    WriteFile(dir / "page.htm", "changed\r\n");
    // The after-run state is recorded once page.htm already holds "changed", so the later undo of
    // run.dat sees the file as the run left it and does not need --force.
    RecordAfterRunState(dir / "run.dat", {});

    std::string damaged = ReadFile(dir / "run.dat");
    // Cut inside the end record (which the state section follows).
    const std::size_t end = damaged.rfind(std::string("E\x01\0\0\0", 5));
    ASSERT_NE(end, std::string::npos);
    WriteFile(dir / "cut.dat", damaged.substr(0, end + 5));
    std::string out;
    // The damaged copy must fail with exit 1 before restoring anything.
    EXPECT_EQ(Batch(dir.Path(), "undo cut.dat", &out), 1);
    EXPECT_NE(out.find("Cannot read archive"), std::string::npos) << out;
    EXPECT_EQ(ReadFile(dir / "page.htm"), "changed\r\n");

    ASSERT_EQ(Batch(dir.Path(), "undo run.dat", &out), 0) << out;
    EXPECT_EQ(ReadFile(dir / "page.htm"), "<b>original</b>\n");
    struct stat after;
    ASSERT_EQ(stat((dir / "page.htm").c_str(), &after), 0);
    // Undo must restore the recorded modification time to the nanosecond, along with the
    // permission bits 0640.
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    EXPECT_EQ(after.st_mode & 07777, 0640u);
}

// An archive named like a queued file would replace that file with the snapshot (and the run
// would then rewrite the archive): refused before anything is written.
TEST(BatchCliTest, UndoArchiveThatIsAQueuedFileIsRefused) {
    // Each archive name below either is a queued file, reaches one through ./ or a symbolic link,
    // or is a queued name with no file yet (c.html). All must exit 2 with b.html unchanged and
    // c.html never created.
    TempDir dir;
    WriteFile(dir / "a.html", "<b>a</b>\r\n");
    WriteFile(dir / "b.html", "<b>b</b>\r\n");
    ASSERT_EQ(symlink("a.html", (dir / "link.dat").c_str()), 0);
    for (const char* archive : {"a.html", "./a.html", "link.dat", "c.html"}) {
        std::string out;
        EXPECT_EQ(Batch(dir.Path(),
                        std::string("--undo-archive ") + archive +
                            " remove-tag TAG=b -- a.html b.html c.html",
                        &out),
                  2)
            << archive << ": " << out;
        EXPECT_NE(out.find("is one of the files to process"), std::string::npos) << out;
        EXPECT_EQ(ReadFile(dir / "a.html"), "<b>a</b>\r\n") << archive;
        EXPECT_EQ(ReadFile(dir / "b.html"), "<b>b</b>\r\n") << archive;
        EXPECT_FALSE(Exists(dir / "c.html")) << archive;
    }
}

// Work saved after a run is not overwritten by undo unless asked: the files are listed, exit 1,
// nothing restored; --force restores every file.
TEST(BatchCliTest, UndoListsFilesChangedSinceTheRunAndRestoresOnlyWithForce) {
    TempDir dir;
    WriteFile(dir / "a.html", "<b>a</b>\r\n");
    WriteFile(dir / "b.html", "<b>b</b>\r\n");
    std::string out;
    // remove-tag TAG=b strips the <b> tags, so a.html becomes "a\r\n". The archive run.dat records
    // both files as they were before the run.
    ASSERT_EQ(
        Batch(dir.Path(), "--quiet --undo-archive run.dat remove-tag TAG=b -- a.html b.html", &out),
        0)
        << out;
    WriteFile(dir / "b.html", "edited after the run\r\n");

    // Only b.html is listed as changed since the run. The exit is 1 and even the unchanged a.html
    // stays as the run left it, so undo without --force restores all or nothing.
    EXPECT_EQ(Batch(dir.Path(), "undo run.dat", &out), 1);
    EXPECT_NE(out.find(dir / "b.html" + ": changed since the run\n"), std::string::npos) << out;
    EXPECT_EQ(out.find(dir / "a.html" + ":"), std::string::npos) << out;
    EXPECT_EQ(ReadFile(dir / "a.html"), "a\r\n");  // nothing restored
    EXPECT_EQ(ReadFile(dir / "b.html"), "edited after the run\r\n");

    // --force restores every file, including b.html with the edit made after the run.
    ASSERT_EQ(Batch(dir.Path(), "undo --force run.dat", &out), 0) << out;
    EXPECT_EQ(ReadFile(dir / "a.html"), "<b>a</b>\r\n");
    EXPECT_EQ(ReadFile(dir / "b.html"), "<b>b</b>\r\n");
}

// Renaming runs keep the old names in the archive: undo renames back, newest first; a name
// taken since the run is named and left (exit 1), the others come back; once it is free, a
// second undo finishes.
TEST(BatchCliTest, UndoRenamesBackAndLeavesANameTakenSinceTheRun) {
    TempDir dir;
    WriteFile(dir / "Band - Song.MP3", "song");
    WriteFile(dir / "Other - Tune.MP3", "tune");
    std::string out;
    const std::string files = " -- 'Band - Song.MP3' 'Other - Tune.MP3'";
    // Two chained renaming runs: names.dat records the swop, and case.dat the lowercasing of the
    // swopped names.
    ASSERT_EQ(Batch(dir.Path(), "--quiet --undo-archive names.dat swop-filename-components" + files,
                    &out),
              0)
        << out;
    ASSERT_EQ(Batch(dir.Path(),
                    "--quiet --undo-archive case.dat lowercase-filenames -- 'Song - Band.MP3' "
                    "'Tune - Other.MP3'",
                    &out),
              0)
        << out;
    ASSERT_TRUE(Exists(dir / "song - band.mp3"));
    // A renaming run stores names rather than contents, so its archive stays under 300 bytes.
    EXPECT_LT(ReadFile(dir / "case.dat").size(), 300u);

    // case.dat is undone first, bringing back "Song - Band.MP3" and "Tune - Other.MP3", the names
    // that names.dat expects to rename back.
    ASSERT_EQ(Batch(dir.Path(), "undo case.dat", &out), 0) << out;
    // A new file under the original name blocks that one rename. The undo must exit 1, name it,
    // and still rename the other file back.
    WriteFile(dir / "Band - Song.MP3", "made after the run");
    EXPECT_EQ(Batch(dir.Path(), "undo names.dat", &out), 1);
    EXPECT_NE(out.find(dir / "Band - Song.MP3: name taken since the run\n"), std::string::npos)
        << out;
    EXPECT_EQ(ReadFile(dir / "Other - Tune.MP3"), "tune");
    EXPECT_EQ(ReadFile(dir / "Song - Band.MP3"), "song");
    EXPECT_EQ(ReadFile(dir / "Band - Song.MP3"), "made after the run");

    ASSERT_EQ(unlink((dir / "Band - Song.MP3").c_str()), 0);
    // With the name free again, a second undo of the same archive finishes the remaining rename
    // and exits 0.
    ASSERT_EQ(Batch(dir.Path(), "undo names.dat", &out), 0) << out;
    EXPECT_EQ(ReadFile(dir / "Band - Song.MP3"), "song");
    EXPECT_EQ(ReadFile(dir / "Other - Tune.MP3"), "tune");
    EXPECT_FALSE(Exists(dir / "Song - Band.MP3"));
}

// ID3 edits change only a file's end: the archive keeps the ends, and undo restores every
// file byte for byte with its time.
TEST(BatchCliTest, UndoOfAnID3EditRestoresFromTheFilesEnds) {
    TempDir dir;
    std::string audio(200000, '\0');
    // The bytes vary with their position, so the byte-for-byte comparison after undo would catch
    // any shifted or lost data.
    for (size_t i = 0; i < audio.size(); ++i) audio[i] = static_cast<char>(i * 7);
    audio.replace(0, 2, "\xff\xfb");  // an MPEG frame header
    std::string tagged = audio + "TAG";
    // b.mp3 ends in a 128-byte block starting with "TAG" and padded with spaces, while a.mp3 has
    // none and gains one from the edit.
    tagged.resize(audio.size() + 128, ' ');
    WriteFile(dir / "a.mp3", audio);
    WriteFile(dir / "b.mp3", tagged);
    // UTIME_OMIT leaves the access time as it is and sets the modification time to second
    // 1000000000, nanosecond 5, which undo must bring back exactly.
    const timespec times[2] = {{0, UTIME_OMIT}, {1000000000, 5}};
    for (const char* name : {"a.mp3", "b.mp3"}) {
        ASSERT_EQ(utimensat(AT_FDCWD, (dir / name).c_str(), times, 0), 0);
    }
    std::string out;
    ASSERT_EQ(
        Batch(dir.Path(),
              "--quiet --undo-archive u.dat edit-id3-tags ARTIST_VALUE=Someone -- a.mp3 b.mp3",
              &out),
        0)
        << out;
    ASSERT_NE(ReadFile(dir / "a.mp3"), audio);
    // Although each file is 200000 bytes, the archive stays under 1000 bytes because it keeps only
    // the files' ends.
    EXPECT_LT(ReadFile(dir / "u.dat").size(), 1000u);
    ASSERT_EQ(Batch(dir.Path(), "undo u.dat", &out), 0) << out;
    EXPECT_EQ(ReadFile(dir / "a.mp3"), audio);
    EXPECT_EQ(ReadFile(dir / "b.mp3"), tagged);
    struct stat st;
    ASSERT_EQ(stat((dir / "a.mp3").c_str(), &st), 0);
    EXPECT_EQ(st.st_mtim.tv_sec, 1000000000);
    EXPECT_EQ(st.st_mtim.tv_nsec, 5);
}

// An archive edited to point outside the run's folder, with setuid bits, as the first archive
// format allowed: refused, the file it aims at untouched.
TEST(BatchCliTest, UndoRefusesAnArchiveAimedOutsideItsFolder) {
    TempDir dir;
    WriteFile(dir / "victim/important.txt", "keep me");
    // The forged archive is built by hand in the byte layout these helpers write:
    // little-endian-as-stored integers and zlib CRC-32 checksums.
    auto u32 = [](uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); };
    auto u64 = [](uint64_t v) { return std::string(reinterpret_cast<const char*>(&v), 8); };
    auto crc = [](const std::string& s) {
        return static_cast<uint32_t>(
            crc32(0, reinterpret_cast<const Bytef*>(s.data()), static_cast<uInt>(s.size())));
    };
    const std::string path = dir / "site/../victim/important.txt", content = "evil";
    // The same record is tried under both magic strings, so each archive format must refuse it.
    for (const std::string magic : {"TVKUNDO1", "TVKUNDO2"}) {
        // The file record carries the path that climbs out through "..", the mode 04755 with the
        // setuid bit, and the content size and checksum. It is followed by its own checksum, the
        // content and an end record.
        std::string h = "F" + u32(static_cast<uint32_t>(path.size())) + path + u64(0) + u64(0) +
                        u32(04755) + u64(content.size()) + std::string(1, '\0') +
                        u64(content.size()) + u32(crc(content));
        const std::string end = "E" + u32(1);
        WriteFile(dir / "evil.dat", magic + h + u32(crc(h)) + content + end + u32(crc(end)));
        std::string out;
        // --force is given, so the refusal cannot come from the files-changed check. Either of the
        // two messages below counts as a refusal.
        EXPECT_EQ(Batch(dir.Path(), "undo --force evil.dat", &out), 1) << out;
        // Damaged, or (an older version, no tag) not vouched for by the user's key.
        EXPECT_TRUE(out.find("Cannot read archive") != std::string::npos ||
                    out.find("written by another user or changed since: not restored") !=
                        std::string::npos)
            << out;
        EXPECT_EQ(ReadFile(dir / "victim/important.txt"), "keep me");
        struct stat st;
        ASSERT_EQ(stat((dir / "victim/important.txt").c_str(), &st), 0);
        // The target must keep its content and gain no setuid, setgid or sticky bits.
        EXPECT_EQ(st.st_mode & 07000, 0u);
    }
}

}  // namespace
}  // namespace tavrik
