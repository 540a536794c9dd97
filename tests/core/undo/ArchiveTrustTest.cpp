// Archives are trusted only when ours: a crafted or foreign archive touches nothing, and even one
// sealed with our own key cannot add mode bits, grow a file past what it holds or move a file
// between folders. Our links folders are known by what they are, never by their name.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <future>

#include "CraftedArchive.h"
#include "TestFiles.h"
#include "platform/SafeFile.h"
#include "platform/SafeFileWriter.h"
#include "undo/ArchiveFormat.h"
#include "undo/ArchiveLinks.h"
#include "undo/ArchiveRestore.h"
#include "undo/UndoArchive.h"

namespace tavrik {
namespace {

using namespace test;

UserSecret OtherUsersKey() {
    UserSecret key;
    key.fill(0x5a);
    return key;
}

mode_t ModeOf(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// The text of the error the call throws ("" when it throws none).
std::string ErrorOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const UndoArchiveError& e) {
        return e.what();
    }
    return {};
}

// Archives no one but this user wrote: every one is refused before anything is touched, by
// PlanRestore, ListUndoArchive and an undo with --force alike.
TEST(ArchiveTrustTest, ArchivesThatAreNotOursAreRefusedBeforeAnythingIsTouched) {
    TempDir dir;
    WriteFile(dir / "site/page.htm", "the page");
    WriteFile(dir / "elsewhere/victim.txt", "keep me");
    WriteWholeArchive(dir / "ours.dat", {dir / "site/page.htm"}, 1);
    RecordAfterRunState(dir / "ours.dat", {});
    const std::string ours = ReadFile(dir / "ours.dat");

    // Our archive with its base folder moved elsewhere, its CRC made right again.
    std::string moved = ours;
    const std::string site = dir / "site", other = dir / "elsw";
    const std::size_t at = moved.find(site);
    ASSERT_NE(at, std::string::npos);
    moved.replace(at, other.size(), other);
    const std::size_t baseEnd = 8 + 5 + site.size() + 5;
    const std::string baseRecord = moved.substr(8, baseEnd - 8);
    moved.replace(baseEnd, 4, U32(Crc(baseRecord)));
    WriteFile(dir / "elsw/page.htm", "someone else's page");

    // The same archive in the previous version's format (no tags).
    std::string older = CraftArchive(dir / "elsewhere", {{"victim.txt", "evil"}});
    older.replace(7, 1, "3");
    older.resize(older.size() - 32);

    struct Row {
        const char* name;
        std::string bytes;
        std::string error = archive::kUntrusted;
    };
    const Row rows[] = {
        {"base folder / with another user's key",
         CraftArchive("/", {{(dir / "elsewhere/victim.txt").substr(1), "evil"}}, OtherUsersKey())},
        {"base folder elsewhere with another user's key",
         CraftArchive(dir / "elsewhere", {{"victim.txt", "evil"}}, OtherUsersKey())},
        {"our archive, base folder changed", moved},
        {"an archive of the previous version", older},
        // Cut short where its tag would be, it cannot be told from a damaged one.
        {"no tag at all", std::string(older).replace(7, 1, "4"), "Cannot read archive"},
    };
    for (const Row& r : rows) {
        const std::string archive = dir / "crafted.dat";
        WriteFile(archive, r.bytes);
        EXPECT_EQ(ErrorOf([&] { PlanRestore(archive); }), r.error) << r.name;
        EXPECT_EQ(ErrorOf([&] { ListUndoArchive(archive); }), r.error) << r.name;
        EXPECT_EQ(ErrorOf([&] { RestoreUndoArchive(archive, true); }), r.error) << r.name;
        EXPECT_EQ(ReadFile(dir / "elsewhere/victim.txt"), "keep me") << r.name;
        EXPECT_EQ(ReadFile(dir / "elsw/page.htm"), "someone else's page") << r.name;
    }
}

// A byte changed anywhere in an archive of ours, its CRCs made right again where it has them,
// still fails the tags: an undo without --force touches nothing.
TEST(ArchiveTrustTest, AnyChangedByteIsRefused) {
    TempDir dir;
    WriteFile(dir / "a.txt", "first file");
    WriteFile(dir / "b.txt", "second");
    WriteWholeArchive(dir / "1.dat", {dir / "a.txt", dir / "b.txt"}, 0);
    WriteFile(dir / "a.txt", "after the run");
    RecordAfterRunState(dir / "1.dat", {});
    const std::string good = ReadFile(dir / "1.dat");
    for (std::size_t i = 8; i < good.size(); ++i) {
        std::string bad = good;
        bad[i] = static_cast<char>(bad[i] ^ 0x04);
        WriteFile(dir / "bad.dat", bad);
        const std::string error = ErrorOf([&] { RestoreUndoArchive(dir / "bad.dat"); });
        EXPECT_FALSE(error.empty()) << "byte " << i;
        EXPECT_EQ(ReadFile(dir / "a.txt"), "after the run") << "byte " << i;
        EXPECT_EQ(ReadFile(dir / "b.txt"), "second") << "byte " << i;
    }
    EXPECT_TRUE(RestoreUndoArchive(dir / "1.dat").empty());
    EXPECT_EQ(ReadFile(dir / "a.txt"), "first file");
}

// Sealed with our own key, a crafted archive still cannot do more than our writer ever does.
TEST(ArchiveTrustTest, OurOwnKeyDoesNotLetAnArchiveAddBitsGrowFilesOrMoveThem) {
    TempDir dir;
    WriteFile(dir / "site/page.htm", "page");
    WriteFile(dir / "site/sub/x.txt", "x");
    WriteFile(dir / "site/tune.mp3", "0123456789");

    // Mode bits: a new file gets no execute bit, an existing one no bit it lacks now.
    for (uint32_t claimed : {0755u, 04755u, 06777u}) {
        ::unlink((dir / "site/new.sh").c_str());
        ASSERT_EQ(chmod((dir / "site/page.htm").c_str(), 0644), 0);
        WriteFile(dir / "m.dat", CraftArchive(dir / "site", {{"new.sh", "#!/bin/sh\n", claimed},
                                                             {"page.htm", "old", claimed}}));
        RestoreUndoArchive(dir / "m.dat", /*force=*/true);
        EXPECT_EQ(ModeOf(dir / "site/new.sh"), claimed & 0666) << std::oct << claimed;
        EXPECT_EQ(ModeOf(dir / "site/page.htm"), 0644u) << std::oct << claimed;
    }

    // A tail record claiming a 10 TB file holds 4 bytes: the file is not grown.
    std::string tail = CraftedHeader(dir / "site", 1, 4) +
                       CraftedTailEntry("tune.mp3", uint64_t{10} << 40, "TAIL");
    WriteFile(dir / "t.dat", Sealed(tail, 1));
    const std::vector<RestoreConflict> left = RestoreUndoArchive(dir / "t.dat", /*force=*/true);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].path, dir / "site/tune.mp3");
    EXPECT_EQ(ReadFile(dir / "site/tune.mp3"), "0123456789");
    EXPECT_FALSE(PlanRestore(dir / "t.dat").conflicts.empty());

    // A rename record moving a file to another folder is refused before any rename.
    struct stat st;
    ASSERT_EQ(stat((dir / "site/page.htm").c_str(), &st), 0);
    for (const auto& [from, to] :
         {std::pair{"sub/page.htm", "page.htm"}, std::pair{"page.htm", "sub/page.htm"}}) {
        std::string names = Sealed(CraftedHeader(dir / "site", 2), 0);
        names += Chained(names, CraftedRename(from, to, st.st_ino));
        WriteFile(dir / "r.dat", names);
        EXPECT_EQ(ErrorOf([&] { RestoreUndoArchive(dir / "r.dat", true); }), "Cannot read archive")
            << from;
        EXPECT_TRUE(Exists(dir / "site/page.htm"));
        EXPECT_FALSE(Exists(dir / "site/sub/page.htm"));
    }
    // Within one folder it is one of ours.
    std::string names = Sealed(CraftedHeader(dir / "site", 2), 0);
    names += Chained(names, CraftedRename("old.htm", "page.htm", st.st_ino));
    WriteFile(dir / "r.dat", names);
    EXPECT_TRUE(RestoreUndoArchive(dir / "r.dat", true).empty());
    EXPECT_EQ(ReadFile(dir / "site/old.htm"), "old");
}

// A key file others could read or replace is not used: no archive is written or trusted.
TEST(ArchiveTrustTest, KeyFileOthersCouldReadOrReplaceIsRefused) {
    TempDir dir;
    WriteFile(dir / "a.txt", "a");
    WriteWholeArchive(dir / "1.dat", {dir / "a.txt"}, 1);  // with the test's key
    struct Row {
        const char* name;
        std::function<void(const std::string&)> make;
    };
    const Row rows[] = {
        {"mode 0644",
         [](const std::string& key) {
             WriteFile(key, std::string(32, 'k'));
             chmod(key.c_str(), 0644);
         }},
        {"mode 0620",
         [](const std::string& key) {
             WriteFile(key, std::string(32, 'k'));
             chmod(key.c_str(), 0620);
         }},
        {"16 bytes",
         [](const std::string& key) {
             WriteFile(key, std::string(16, 'k'));
             chmod(key.c_str(), 0600);
         }},
        {"a symbolic link",
         [&](const std::string& key) {
             WriteFile(dir / "real.key", std::string(32, 'k'));
             chmod((dir / "real.key").c_str(), 0600);
             ASSERT_EQ(symlink((dir / "real.key").c_str(), key.c_str()), 0);
         }},
        {"a folder", [](const std::string& key) { std::filesystem::create_directories(key); }},
        {"a pipe", [](const std::string& key) { ASSERT_EQ(mkfifo(key.c_str(), 0600), 0); }},
    };
    for (const Row& r : rows) {
        TempDir data;
        ScopedEnv env("XDG_DATA_HOME", data.Path());
        const std::string key = data / "tavrik/undo.key";
        std::filesystem::create_directories(data / "tavrik");
        r.make(key);
        try {
            WriteWholeArchive(dir / "2.dat", {dir / "a.txt"}, 1);
            ADD_FAILURE() << r.name;
        } catch (const UndoArchiveError& e) {
            EXPECT_STREQ(e.what(), archive::kKeyRefused) << r.name;
            EXPECT_EQ(e.Path(), key) << r.name;
        }
        EXPECT_FALSE(Exists(dir / "2.dat")) << r.name;
        EXPECT_EQ(ErrorOf([&] { PlanRestore(dir / "1.dat"); }), archive::kKeyRefused) << r.name;
    }
    // A new data folder gets a new private key of 32 bytes, and archives it seals verify.
    TempDir data;
    ScopedEnv env("XDG_DATA_HOME", data.Path());
    WriteWholeArchive(dir / "2.dat", {dir / "a.txt"}, 1);
    EXPECT_EQ(ModeOf(data / "tavrik/undo.key"), 0600u);
    EXPECT_EQ(ReadFile(data / "tavrik/undo.key").size(), 32u);
    EXPECT_EQ(ListUndoArchive(dir / "2.dat").size(), 1u);
    EXPECT_EQ(ErrorOf([&] { PlanRestore(dir / "1.dat"); }), archive::kUntrusted);
}

// A link, a file or a pipe where a folder of links belongs is refused by name and nothing is
// removed, neither where it points nor beside it.
TEST(ArchiveTrustTest, LinksFolderThatIsNotOursIsRefusedAndNothingRemoved) {
    const std::string stages[] = {".links", ".links.new", ".links.old"};
    const char* shapes[] = {"a link to the site", "a file", "a pipe"};
    for (const std::string& stage : stages) {
        for (const std::string shape : shapes) {
            TempDir dir;
            WriteFile(dir / "site/index.htm", "home");
            WriteFile(dir / "site/0", "a file named as a link");
            const std::string archive = dir / "site/undo.dat";
            const std::string planted = archive + stage;
            if (shape == "a link to the site") {
                ASSERT_EQ(symlink(".", planted.c_str()), 0);
            } else if (shape == "a file") {
                WriteFile(planted, "a file");
            } else {
                ASSERT_EQ(mkfifo(planted.c_str(), 0600), 0);
            }
            const std::string what = stage + ": " + shape;
            for (SnapshotKind kind : {SnapshotKind::Linked, SnapshotKind::Whole}) {
                SnapshotRequest request;
                request.kind = kind;
                try {
                    WriteSnapshotArchive(archive, {dir / "site/index.htm"}, request);
                    ADD_FAILURE() << what;
                } catch (const UndoArchiveError& e) {
                    EXPECT_STREQ(e.what(), archive::kNotLinkFolder) << what;
                    EXPECT_EQ(e.Path(), planted) << what;
                }
            }
            RemoveUndoArchive(archive);
            WaitForDiscardedLinks();
            EXPECT_EQ(ReadFile(dir / "site/index.htm"), "home") << what;
            EXPECT_EQ(ReadFile(dir / "site/0"), "a file named as a link") << what;
            struct stat st;
            EXPECT_EQ(lstat(planted.c_str(), &st), 0) << what;
        }
    }
}

// A folder of links of ours loses only the links: anything else put in it stays.
TEST(ArchiveTrustTest, DiscardingLinksRemovesOnlyTheLinks) {
    TempDir dir;
    WriteFile(dir / "a.htm", "a");
    SetReplaceHook(WriteLinkedArchive(dir / "1.dat", {dir / "a.htm"}, 1));
    WriteFileSafely(dir / "a.htm", "b");
    SetReplaceHook({});
    WriteFile(dir / "1.dat.links/notes.txt", "not a link");
    RemoveUndoArchive(dir / "1.dat");
    WaitForDiscardedLinks();
    EXPECT_EQ(ReadFile(dir / "1.dat.links.old/notes.txt"), "not a link");
    EXPECT_FALSE(Exists(dir / "1.dat.links.old/0"));
}

// A pipe put in place of a link is refused at once: undo never waits on it.
TEST(ArchiveTrustTest, PipeInTheLinksFolderIsRefusedWithoutWaiting) {
    TempDir dir;
    WriteFile(dir / "a.htm", "old");
    SetReplaceHook(WriteLinkedArchive(dir / "1.dat", {dir / "a.htm"}, 1));
    WriteFileSafely(dir / "a.htm", "new");
    SetReplaceHook({});
    RecordAfterRunState(dir / "1.dat", {dir / "a.htm"});
    const std::string link = dir / "1.dat.links/0";
    ASSERT_EQ(unlink(link.c_str()), 0);
    ASSERT_EQ(mkfifo(link.c_str(), 0600), 0);
    auto undo = std::async(std::launch::async, [&] {
        return ErrorOf([&] { RestoreUndoArchive(dir / "1.dat", /*force=*/true); });
    });
    if (undo.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
        ADD_FAILURE() << "undo waits on the pipe";
        // Lets the waiting reader go, so the test ends.
        const int writer = ::open(link.c_str(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0) ::close(writer);
    }
    EXPECT_EQ(undo.get(), "Cannot read archive");
    EXPECT_EQ(ReadFile(dir / "a.htm"), "new");
    // The archive itself as a pipe is refused as well.
    ASSERT_EQ(mkfifo((dir / "pipe.dat").c_str(), 0600), 0);
    EXPECT_EQ(ErrorOf([&] { PlanRestore(dir / "pipe.dat"); }), "Cannot read archive");
}

// --into: an archive, ours or not, restores under the folder named and nowhere else.
TEST(ArchiveTrustTest, RestoreIntoAFolderStaysUnderIt) {
    TempDir dir;
    WriteFile(dir / "site/page.htm", "current page");
    const std::string into = dir / "restored";
    std::filesystem::create_directories(into);
    const std::string foreign = CraftArchive(
        dir / "site", {{"page.htm", "old page", 0755}, {"sub/deep.txt", "deep"}}, OtherUsersKey());
    WriteFile(dir / "foreign.dat", foreign);
    RestoreOptions options;
    options.intoFolder = into;
    const RestorePlan plan = PlanRestore(dir / "foreign.dat", options);
    EXPECT_TRUE(plan.conflicts.empty());
    ASSERT_EQ(plan.entries.size(), 2u);
    EXPECT_EQ(plan.entries[0].path, into + "/page.htm");
    EXPECT_TRUE(RestoreUndoArchive(dir / "foreign.dat", options).empty());
    EXPECT_EQ(ReadFile(into + "/page.htm"), "old page");
    EXPECT_EQ(ModeOf(into + "/page.htm"), 0644u);
    EXPECT_EQ(ReadFile(into + "/sub/deep.txt"), "deep");
    EXPECT_EQ(ReadFile(dir / "site/page.htm"), "current page");

    // A file already there is a conflict; forced, it is replaced.
    EXPECT_EQ(ErrorOf([&] { RestoreUndoArchive(dir / "foreign.dat", options); }),
              "Files were changed after the run");
    options.force = true;
    EXPECT_TRUE(RestoreUndoArchive(dir / "foreign.dat", options).empty());

    // A link under the folder is not followed; ".." entries are refused as ever.
    TempDir second;
    ASSERT_EQ(symlink((dir / "site").c_str(), (second / "sub").c_str()), 0);
    options.intoFolder = second.Path();
    EXPECT_EQ(ErrorOf([&] { RestoreUndoArchive(dir / "foreign.dat", options); }),
              "Cannot restore through a symbolic link");
    EXPECT_FALSE(Exists(dir / "site/deep.txt"));
    WriteFile(dir / "escape.dat", CraftArchive(dir / "site", {{"../victim.txt", "evil"}}));
    options.intoFolder = into;
    EXPECT_EQ(ErrorOf([&] { RestoreUndoArchive(dir / "escape.dat", options); }),
              "Cannot read archive");
    EXPECT_FALSE(Exists(dir / "victim.txt"));
    options.intoFolder = dir / "site/page.htm";
    EXPECT_FALSE(ErrorOf([&] { RestoreUndoArchive(dir / "foreign.dat", options); }).empty());
}

}  // namespace
}  // namespace tavrik

namespace tavrik {
namespace {

// A snapshot killed while written leaves its temporary; the next snapshot at that path removes
// it, but not a file of that name that is no archive, nor one a live writer holds.
TEST(ArchiveTrustTest, TemporariesOfKilledSnapshotsAreRemovedAndNothingElse) {
    TempDir dir;
    WriteFile(dir / "a.txt", "a");
    const std::string left = dir / ".1.dat.tvk0123456789ab.tmp";
    const std::string planted = dir / ".1.dat.tvk0123456789ac.tmp";
    const std::string held = dir / ".1.dat.tvk0123456789ad.tmp";
    WriteFile(left, "TVKUNDO4 cut short by a kill");
    WriteFile(planted, "a page of the user's");
    WriteFile(held, "TVKUNDO4 being written");
    const int holder = ::open(held.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_EX), 0);
    WriteWholeArchive(dir / "1.dat", {dir / "a.txt"}, 1);
    EXPECT_FALSE(Exists(left));
    EXPECT_EQ(ReadFile(planted), "a page of the user's");
    EXPECT_TRUE(Exists(held));
    ::close(holder);
    EXPECT_EQ(ListUndoArchive(dir / "1.dat").size(), 1u);
}

}  // namespace
}  // namespace tavrik
