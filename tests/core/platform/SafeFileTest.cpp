/*
 * Tests of the file layer that rewrites files: WriteFileSafely and SafeFileWriter must leave no
 * temporary behind, keep extended attributes, and refuse to replace a file that changed, was
 * deleted, appeared meanwhile or is not a regular file. ReadRegularFile supplies the stamp and
 * status that a later write compares against. RenameNoReplace, the path helpers and IniFile's
 * case-insensitive sections and keys are checked as well.
 */
#include "platform/SafeFile.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <utility>

#include "TestFiles.h"
#include "base/Errors.h"
#include "platform/IniFile.h"
#include "platform/SafeFileWriter.h"

namespace tavrik {
namespace {

using test::Exists;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;

TEST(SafeFileTest, RewriteLeavesNoTemporaryFilesBehind) {
    TempDir dir;
    WriteFile(dir / "a.txt", "old");
    WriteFileSafely(dir / "a.txt", "new content");
    WriteFileSafely(dir / "b.txt", "created");
    EXPECT_EQ(ReadFile(dir / "a.txt"), "new content");
    EXPECT_EQ(ReadFile(dir / "b.txt"), "created");
    std::string out;
    // ls -A also lists dot-named entries, so a leftover hidden temporary would show up in out.
    test::RunCommand("ls -A " + test::ShellQuote(dir.Path()), &out);
    EXPECT_EQ(out, "a.txt\nb.txt\n");
}

TEST(SafeFileTest, FailureNamesTheFileAndKeepsTheOriginal) {
    TempDir dir;
    try {
        // Missing parent folders are not created; the message is "Cannot create file", the path,
        // and the system's error text.
        WriteFileSafely(dir / "no/such/folder/x.txt", "x");
        FAIL();
    } catch (const TavrikError& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot create file " + dir / "no/such/folder/x.txt" +
                                             ": No such file or directory");
    }
    EXPECT_THROW(ReadFileBytes(dir / "missing"), TavrikError);
}

TEST(SafeFileTest, RewriteKeepsExtendedAttributes) {
    TempDir dir;
    const std::string path = dir / "a.txt";
    WriteFile(path, "old");
    const char value[] = "blue";
    // The value is stored as 4 bytes without a terminating NUL; a file system that refuses user
    // attributes skips the test.
    if (::setxattr(path.c_str(), "user.tavrik.colour", value, 4, 0) != 0) {
        GTEST_SKIP() << "the file system takes no user attributes";
    }
    WriteFileSafely(path, "new");
    // Zeroed and larger than the value, so the 4 bytes read stay NUL-terminated for EXPECT_STREQ.
    char got[16] = {};
    EXPECT_EQ(::getxattr(path.c_str(), "user.tavrik.colour", got, sizeof got), 4);
    EXPECT_STREQ(got, "blue");
}

TEST(SafeFileTest, AFileChangedOrDeletedSinceItWasReadIsLeftAlone) {
    struct Case {
        const char* name;
        std::function<void(const std::string&)> meanwhile;
        const char* reason;
        const char* left;  // what the file holds afterwards; null: it is gone
    };
    const Case cases[] = {
        {"saved by another program", [](const std::string& p) { WriteFile(p, "theirs, longer"); },
         "another program changed it during the run; it was left as that program wrote it",
         "theirs, longer"},
        {"replaced by a rename",
         [](const std::string& p) {
             // The new file has the read's content and size, so the refusal must rest on more than
             // those two.
             WriteFile(p + ".x", "old");  // same size, another inode
             ::rename((p + ".x").c_str(), p.c_str());
         },
         "another program changed it during the run; it was left as that program wrote it", "old"},
        {"deleted", [](const std::string& p) { ::unlink(p.c_str()); },
         "it was deleted during the run; it was not created again", nullptr},
    };
    // The writer given the read's stamp, and the one given the read's status in its place,
    // which asks for no status of its own before the commit.
    using Write = std::function<void(const std::string&, const ReadStatus&, const FileStamp&)>;
    const std::pair<const char*, Write> writers[] = {
        {"stamp", [](const std::string& path, const ReadStatus&,
                     const FileStamp& stamp) { WriteFileSafely(path, "ours", &stamp); }},
        {"status as read",
         [](const std::string& path, const ReadStatus& read, const FileStamp&) {
             SafeFileWriter writer(path, read.status);
             // Append and Commit report failure by returning false; ThrowFailure raises the stored
             // failure as the TavrikError the loop expects.
             if (!writer.Append("ours", 4) || !writer.Commit()) writer.ThrowFailure();
         }},
    };
    for (const auto& [writerName, write] : writers) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(writerName) + ": " + c.name);
            TempDir dir;
            const std::string path = dir / "a.txt";
            WriteFile(path, "old");
            std::string read;
            FileStamp stamp;
            ReadStatus status;
            // The stamp and status are taken here, before meanwhile changes the file, so the write
            // compares against the file as it was read.
            ASSERT_TRUE(ReadRegularFile(path, read, &stamp, &status));
            EXPECT_FALSE(status.viaLink);
            c.meanwhile(path);
            try {
                write(path, status, stamp);
                ADD_FAILURE() << "the file was replaced";
            } catch (const TavrikError& e) {
                EXPECT_EQ(std::string(e.what()), "Cannot create file " + path + ": " + c.reason);
            }
            // In the deleted case the file must not be created again.
            EXPECT_EQ(Exists(path), c.left != nullptr);
            if (c.left) {
                EXPECT_EQ(ReadFile(path), c.left);
            }
            std::string out;
            test::RunCommand("ls -A " + test::ShellQuote(dir.Path()), &out);
            // Only the file itself, or nothing, may remain: the writer's temporary is gone in
            // every case.
            EXPECT_EQ(out, c.left ? "a.txt\n" : "");
        }
    }
}

TEST(SafeFileTest, AReadTellsWhetherThePathIsALink) {
    TempDir dir;
    WriteFile(dir / "file.txt", "content");
    ASSERT_EQ(::symlink("file.txt", (dir / "link.txt").c_str()), 0);
    // Reading through the link returns the target's content and a regular-file status, with only
    // viaLink telling the two paths apart.
    for (const auto& [name, viaLink] : {std::pair{"file.txt", false}, {"link.txt", true}}) {
        std::string bytes;
        ReadStatus read;
        ASSERT_TRUE(ReadRegularFile(dir / name, bytes, nullptr, &read));
        EXPECT_EQ(bytes, "content");
        EXPECT_EQ(read.viaLink, viaLink) << name;
        EXPECT_TRUE(S_ISREG(read.status.st_mode));
    }
}

// A file whose status gives no size (procfs) is read to its end all the same.
TEST(SafeFileTest, AFileWithoutAKnownSizeIsReadToItsEnd) {
    std::string bytes;
    ASSERT_TRUE(ReadRegularFile("/proc/self/status", bytes));
    EXPECT_NE(bytes.find("Name:"), std::string::npos);
    EXPECT_NE(bytes.find("Pid:"), std::string::npos);
}

// Only a regular file is rewritten: a pipe, a socket or a device in its place (or at the end
// of a link) is refused by name and left as it is, and reading it never waits for a writer.
TEST(SafeFileTest, PipesSocketsAndDevicesAreRefusedAndLeftAlone) {
    TempDir dir;
    ASSERT_EQ(::mkfifo((dir / "pipe.html").c_str(), 0600), 0);
    ASSERT_EQ(::symlink("pipe.html", (dir / "to-pipe.html").c_str()), 0);
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socketPath = dir / "socket.html";
    // strcpy below needs the path and its NUL to fit in sun_path.
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    std::strcpy(address.sun_path, socketPath.c_str());
    // Binding creates the socket file at socketPath, which is then treated as the file to rewrite.
    ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    const std::pair<std::string, const char*> cases[] = {
        {dir / "pipe.html", "a named pipe"},
        {dir / "to-pipe.html", "a named pipe"},
        {socketPath, "a socket"},
        {"/dev/null", "a device"},
    };
    for (const auto& [path, kind] : cases) {
        std::string bytes;
        EXPECT_FALSE(ReadRegularFile(path, bytes)) << path;
        try {
            WriteFileSafely(path, "new");
            ADD_FAILURE() << path << " was written";
        } catch (const TavrikError& e) {
            EXPECT_EQ(std::string(e.what()), "Cannot create file " + path + ": it is " + kind +
                                                 ", not a regular file; it is unchanged");
        }
    }
    ::close(sock);
    struct stat st;
    ASSERT_EQ(::lstat((dir / "pipe.html").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    ASSERT_EQ(::lstat(socketPath.c_str(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    // Names starting with '.' are skipped, which drops "." and ".."; the three left are the pipe,
    // the link and the socket.
    int entries = 0;
    if (DIR* d = ::opendir(dir.Path().c_str())) {
        while (dirent* e = ::readdir(d)) entries += e->d_name[0] != '.' ? 1 : 0;
        ::closedir(d);
    }
    EXPECT_EQ(entries, 3) << "no temporary left";
}

TEST(SafeFileTest, ANewFileNeverReplacesOneThatAppearedMeanwhile) {
    TempDir dir;
    const std::string path = dir / "new.png";
    // No file exists at path yet; one written after Append makes Commit fail with "File exists"
    // instead of being replaced.
    SafeFileWriter writer(path);
    ASSERT_TRUE(writer.Append("ours", 4));
    WriteFile(path, "theirs");
    EXPECT_FALSE(writer.Commit());
    EXPECT_EQ(writer.Failure(), "Cannot create file " + path + ": File exists");
    EXPECT_EQ(ReadFile(path), "theirs");
}

TEST(SafeFileTest, RenameNeverReplaces) {
    TempDir dir;
    WriteFile(dir / "a", "A");
    WriteFile(dir / "b", "B");
    // An existing target makes the rename fail and leaves both files as they were; a missing
    // source also fails.
    EXPECT_FALSE(RenameNoReplace(dir / "a", dir / "b"));
    EXPECT_EQ(ReadFile(dir / "a"), "A");
    EXPECT_EQ(ReadFile(dir / "b"), "B");
    EXPECT_TRUE(RenameNoReplace(dir / "a", dir / "c"));
    EXPECT_FALSE(Exists(dir / "a"));
    EXPECT_EQ(ReadFile(dir / "c"), "A");
    EXPECT_FALSE(RenameNoReplace(dir / "missing", dir / "d"));
}

TEST(SafeFileTest, PathHelpers) {
    EXPECT_EQ(FolderOf("/a/b/c.txt"), "/a/b");
    EXPECT_EQ(FolderOf("/c.txt"), "/");
    // A bare name has "." as its folder, and a file at the root has "/".
    EXPECT_EQ(FolderOf("c.txt"), ".");
    EXPECT_EQ(AbsolutePath("/x/./y"), "/x/./y");  // absolute paths are kept as given
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    // A relative path is joined to the working directory with its leading "./" dropped.
    EXPECT_EQ(AbsolutePath("./f.txt"), std::string(cwd) + "/f.txt");
}

TEST(IniFileTest, SectionsAndKeysIgnoreCaseAndWritesKeepOtherLines) {
    TempDir dir;
    IniFile ini(dir / "conf/t.ini");
    EXPECT_EQ(ini.Read("GENERAL", "X"), "");  // no file: empty
    ini.Write("GENERAL", "LASTFOLDER", "/home/me");
    ini.Write("OPTIONS", "UNDO", "5");
    ini.Write("general", "filemode", "W");
    // The key is matched regardless of case and its line is rewritten with this call's spelling,
    // while the section keeps the spelling it was first written with; a value may contain " = ".
    ini.Write("General", "LastFolder", "/srv/site = main");
    EXPECT_EQ(ini.Read("GENERAL", "LASTFOLDER"), "/srv/site = main");
    EXPECT_EQ(ini.Read("general", "FILEMODE"), "W");
    EXPECT_EQ(ini.Read("OPTIONS", "undo"), "5");
    EXPECT_EQ(ini.Read("OPTIONS", "FILEMODE"), "");
    // Sections are written in first-use order with a blank line between them.
    EXPECT_EQ(ReadFile(dir / "conf/t.ini"),
              "[GENERAL]\nLastFolder=/srv/site = main\nfilemode=W\n\n[OPTIONS]\nUNDO=5\n");
}

TEST(IniFileTest, ReadOnlyFileRaisesUnableToWrite) {
    TempDir dir;
    IniFile ini(dir / "t.ini");
    ini.Write("A", "B", "1");
    // With the file read-only, the next write must fail, and the earlier value must still read
    // back.
    chmod((dir / "t.ini").c_str(), 0444);
    try {
        ini.Write("A", "B", "2");
        FAIL();
    } catch (const TavrikError& e) {
        EXPECT_EQ(std::string(e.what()), "Unable to write to " + dir / "t.ini");
    }
    EXPECT_EQ(ini.Read("A", "B"), "1");
}

}  // namespace
}  // namespace tavrik
