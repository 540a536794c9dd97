#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/FileStamp.h"

namespace tavrik {

// True when `path` names an existing regular file (links are followed). Folders, pipes and
// devices are not files a pass may read or rewrite.
bool RegularFileExists(const std::string& path);

// The file's size (a link followed), or -1 when the path names no file.
std::int64_t SizeOfFile(const std::string& path);

// Reads the whole file; throws "Cannot open file %s: reason" when it cannot be read.
std::string ReadFileBytes(const std::string& path);

// What a read learnt about the file, so that a writer replacing it needs no stat of its own.
struct ReadStatus {
    struct stat status {};  // the file's, as it was read
    bool viaLink = false;   // the path is a symbolic link to it
};

// Reads the whole file into `bytes` when `path` names a regular file (one open, no separate
// existence check); false, with nothing read, when there is none or it is a folder, pipe or
// device. Throws "Cannot open file %s: reason" when the file is there but cannot be read, or
// reading fails part-way. `stamp`, when given, receives what identifies the content read;
// `read` receives the file's status.
bool ReadRegularFile(const std::string& path, std::string& bytes, FileStamp* stamp = nullptr,
                     ReadStatus* read = nullptr);

// Replaces the file's content without ever leaving it half-written: the new content goes to a
// temporary file in the same folder which is renamed over the original, keeping its permission
// bits (and owner, group and extended attributes where allowed). A symbolic link is followed and
// stays a link; a file with several hard links keeps them shared (see SafeFileWriter). A file
// that does not exist yet is created. With `expected` (the stamp of the read), a file changed or
// deleted since is left alone. Throws "Cannot create file %s: reason" on failure, leaving the
// original as it was, or naming the complete copy of the new content where it may not be.
void WriteFileSafely(const std::string& path, std::string_view content,
                     const FileStamp* expected = nullptr);

// New content complete in a temporary beside its file, not in place yet: what WriteFileSafely
// does in two steps, so that the writing can be done ahead (on another thread) and the
// replacing in order. The constructor writes (throwing as WriteFileSafely does) and, where the
// file system needs it to survive a crash right after the rename, syncs; with `durable`, it
// always syncs (content that is to outlive the deletion of another file). Commit puts the
// content in place (the checks of WriteFileSafely are made then, against the file as it was
// when the content was staged). Dropped uncommitted, it leaves no trace.
class StagedContent {
public:
    StagedContent(const std::string& path, std::string_view content, bool durable = false);
    ~StagedContent();
    StagedContent(const StagedContent&) = delete;
    StagedContent& operator=(const StagedContent&) = delete;

    void Commit();

private:
    std::unique_ptr<class SafeFileWriter> writer_;
};

// Syncs a folder, so that the names made in it are on disk; false (errno set) on failure.
bool SyncFolder(const std::string& folder);

// Renames without ever replacing an existing file. False when the target exists or the rename
// fails for any other reason; nothing is changed then.
bool RenameNoReplace(const std::string& from, const std::string& to);

// Folder part of a path ("/a/b" for "/a/b/c.txt"; "/" for "/c.txt"; "." for a bare name).
std::string FolderOf(const std::string& path);

// The path made absolute against the working folder, without resolving links.
std::string AbsolutePath(const std::string& path);
// The same against a given folder (for many paths: the working folder asked once).
std::string AbsolutePath(const std::string& path, const std::string& base);
// The working folder.
std::string WorkingFolder();

}  // namespace tavrik
