/*
 * Tests for writing, listing and restoring backup archives. Each test writes files into a
 * temporary folder, archives a list of paths with WriteBackupArchive, then checks the result
 * through ListBackupArchive and RestoreBackupArchive. The tests cover round trips of text, random,
 * empty and large content, and archives that are truncated, extended or have one bit flipped,
 * which must be refused before any file is overwritten. They also cover a file that cannot be read
 * while archiving and a restore that stops at a read-only file.
 */
#include "platform/BackupArchive.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <random>

#include "TestFiles.h"

namespace tavrik {
namespace {

using test::ReadFile;
using test::TempDir;
using test::WriteFile;

// Fills n bytes from a Mersenne Twister seeded with seed, keeping the low 8 bits of each draw, so
// the same seed gives the same bytes on every run.
std::string RandomBytes(size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::string s(n, '\0');
    for (auto& c : s) c = static_cast<char>(rng());
    return s;
}

TEST(BackupArchiveTest, RoundTripsTextBinaryEmptyAndLargeFiles) {
    TempDir dir;
    std::string text;
    // 50000 short, repetitive lines give text that compresses well, which the size bound below
    // relies on.
    for (int i = 0; i < 50000; ++i) text += "<p class=\"x\">line " + std::to_string(i) + "</p>\r\n";
    const std::vector<std::pair<std::string, std::string>> files = {
        {dir / "a.htm", text},
        {dir / "noise.mp3", RandomBytes(3 << 20, 7)},  // more than one read chunk, incompressible
        {dir / "empty.txt", ""},
        {dir / "sub/x.bin", std::string(1 << 20, '\0') + "tail"},
    };
    std::vector<std::string> paths;
    for (const auto& [p, c] : files) {
        WriteFile(p, c);
        paths.push_back(p);
    }
    // A path that does not exist is passed along; the listing of four entries shows it is left out
    // rather than stored.
    paths.push_back(dir / "never-existed");
    WriteBackupArchive(dir / "1.dat", paths, 1);
    // The bound allows the text under a third of its size, the 3 MiB of random bytes at their full
    // size, and 64 KiB for everything else, including the zero-filled file.
    EXPECT_LT(ReadFile(dir / "1.dat").size(), text.size() / 3 + (3u << 20) + (1u << 16));

    auto entries = ListBackupArchive(dir / "1.dat");
    // Entries come back in the order given, so index 1 is noise.mp3 with its whole 3 << 20 bytes.
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[1].path, dir / "noise.mp3");
    EXPECT_EQ(entries[1].size, 3u << 20);

    // Every file is overwritten first, so matching the original afterwards proves the restore
    // wrote it, including the one in the subfolder.
    for (const auto& [p, c] : files) WriteFile(p, "changed");
    RestoreBackupArchive(dir / "1.dat");
    for (const auto& [p, c] : files) EXPECT_EQ(ReadFile(p), c) << p;
}

// A damaged archive either is refused before anything is written or, where the damage falls on
// bits that deflate ignores, still restores exactly the archived content (both checksums hold).
TEST(BackupArchiveTest, DamageIsRefusedBeforeWritingOrRestoresExactContent) {
    TempDir dir;
    // a is 5003 bytes of mostly one letter, so most of the archive is compressed data where damage
    // can land.
    const std::string a = std::string(5000, 'a') + "end", b = "second file";
    WriteFile(dir / "a.txt", a);
    WriteFile(dir / "b.txt", b);
    WriteBackupArchive(dir / "1.dat", {dir / "a.txt", dir / "b.txt"}, 6);
    const std::string good = ReadFile(dir / "1.dat");
    // The known current content lets each check tell whether a restore wrote anything.
    auto resetFiles = [&] {
        WriteFile(dir / "a.txt", "current a");
        WriteFile(dir / "b.txt", "current b");
    };
    resetFiles();
    // Every third prefix length, from empty up to one byte short of the whole archive, must be
    // refused.
    for (size_t cut = 0; cut < good.size(); cut += 3) {
        WriteFile(dir / "bad.dat", good.substr(0, cut));
        EXPECT_THROW(RestoreBackupArchive(dir / "bad.dat"), BackupError) << "cut at " << cut;
    }
    // After all the truncated restores a.txt still holds its current content, so none of them
    // wrote partway.
    EXPECT_EQ(ReadFile(dir / "a.txt"), "current a");
    WriteFile(dir / "bad.dat", good + "x");
    EXPECT_THROW(RestoreBackupArchive(dir / "bad.dat"), BackupError);
    // The lowest bit of each byte is flipped in turn; a restore that succeeds must give back
    // exactly a and b, and one that fails must say "Cannot read archive" and leave both files as
    // they were.
    for (size_t i = 0; i < good.size(); ++i) {
        std::string bad = good;
        bad[i] ^= 0x01;
        WriteFile(dir / "bad.dat", bad);
        try {
            RestoreBackupArchive(dir / "bad.dat");
            EXPECT_EQ(ReadFile(dir / "a.txt"), a) << "flipped byte " << i;
            EXPECT_EQ(ReadFile(dir / "b.txt"), b) << "flipped byte " << i;
            // Put back so the next flipped byte starts from the known current content again.
            resetFiles();
        } catch (const BackupError& e) {
            EXPECT_STREQ(e.what(), "Cannot read archive");
            EXPECT_EQ(ReadFile(dir / "a.txt"), "current a") << "flipped byte " << i;
            EXPECT_EQ(ReadFile(dir / "b.txt"), "current b") << "flipped byte " << i;
        }
    }
}

TEST(BackupArchiveTest, UnreadableFileStopsTheArchiveButKeepsEarlierFilesRestorable) {
    TempDir dir;
    WriteFile(dir / "a.txt", "first");
    // A regular file that opens but fails to read, for root too: address 0 is never mapped.
    const std::string unreadable = "/proc/self/mem";
    try {
        // Archiving stops at the unreadable path, and the error carries that path.
        WriteBackupArchive(dir / "1.dat", {dir / "a.txt", unreadable}, 1);
        FAIL();
    } catch (const BackupError& e) {
        EXPECT_STREQ(e.what(), "Cannot read file");
        EXPECT_EQ(e.Path(), unreadable);
    }
    // Although writing threw, the archive on disk still lists the one file read before the
    // failure.
    EXPECT_EQ(ListBackupArchive(dir / "1.dat").size(), 1u);
}

TEST(BackupArchiveTest, ReplacingAReadOnlyFileFailsAndNamesIt) {
    TempDir dir;
    WriteFile(dir / "a.txt", "first");
    WriteFile(dir / "b.txt", "second");
    WriteBackupArchive(dir / "1.dat", {dir / "a.txt", dir / "b.txt"}, 1);
    WriteFile(dir / "a.txt", "changed a");
    WriteFile(dir / "b.txt", "changed b");
    // Only b.txt is made read-only, so the restore gets through a.txt and then fails on b.txt.
    chmod((dir / "b.txt").c_str(), 0444);
    try {
        RestoreBackupArchive(dir / "1.dat");
        FAIL();
    } catch (const BackupError& e) {
        EXPECT_STREQ(e.what(), "Overwriting file failed (Permission denied)");
        EXPECT_EQ(e.Path(), dir / "b.txt");
    }
    EXPECT_EQ(ReadFile(dir / "a.txt"), "first");  // restored before the failure
    EXPECT_EQ(ReadFile(dir / "b.txt"), "changed b");
}

}  // namespace
}  // namespace tavrik
