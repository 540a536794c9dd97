#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <functional>
#include <array>
#include <optional>
#include <string>

#include "platform/FileStamp.h"

namespace tavrik {

// The CRC-32 of the bytes a caller read (the content a commit replaces, under the stamp it
// checks) and of the bytes it wrote, with their number.
struct KnownContent {
    uint32_t oldChecksum = 0;
    uint32_t newChecksum = 0;
    uint64_t newSize = 0;
    // The ContentDigest of the new content when its caller made one (on its worker), so that the
    // state recorded after the run need not read the file again.
    std::optional<std::array<unsigned char, 32>> newDigest;
};

// Writes a file's new content so that the file is never left half-written: the content goes
// to a hidden, unique temporary file in the same folder (see Temporaries.h) that replaces the
// original on Commit, keeping its permission bits, owner and group where allowed, and extended
// attributes (ACLs among them). A symbolic link is followed (the link stays a link). A file
// with several hard links keeps them shared: the complete, synced temporary is copied over it
// in place, and when that copy fails or is interrupted the complete copy stays, named in the
// failure and finished by the next run over the folder. A read-only file is refused; a file
// that did not exist is never put over one that appeared meanwhile; a file changed or deleted
// since it was read (`expected`, else since the writer was made) is left alone. Without Commit
// nothing changes.
class SafeFileWriter {
public:
    explicit SafeFileWriter(const std::string& path, bool createFolders = false,
                            const FileStamp* expected = nullptr);
    // The same for a path that is no symbolic link and was read with status `asRead` (see
    // ReadRegularFile): that status stands for the file's, so the writer asks for none.
    SafeFileWriter(const std::string& path, const struct stat& asRead);
    ~SafeFileWriter();
    SafeFileWriter(const SafeFileWriter&) = delete;
    SafeFileWriter& operator=(const SafeFileWriter&) = delete;

    // False when the file cannot be written (read-only, no rights in the folder).
    bool Ok() const { return ok_; }
    bool Append(const char* data, size_t size);
    // Appends the whole new content of a commit to come later, doing ahead, on the calling
    // thread, the disk work a commit would otherwise wait for: the sync where the file system
    // needs one before the rename (see RenameDurability.h; always, with `alwaysSync`, for
    // content that is to outlive the deletion of another file), and the start of the writes
    // to disk (ext4 starts them at the rename, on the committing thread). False on a failure.
    bool WriteAhead(const char* data, size_t size, bool alwaysSync = false);
    // Replaces the file. `mode` sets the permission bits (default: the original's, or those
    // of a new file); `times` (access, modification) sets the file times.
    bool Commit(std::optional<mode_t> mode = std::nullopt, const timespec* times = nullptr);

    // After a failure: a message naming the file, the system's reason, and where the complete
    // new content is kept when the file itself may be incomplete.
    const std::string& Failure() const { return failure_; }
    // The reason alone ("No space left on device"), for messages worded by the caller.
    const std::string& Reason() const { return reason_; }
    [[noreturn]] void ThrowFailure() const;
    // What the caller knows of the content it replaces and puts in place, handed to the
    // ReplaceHook so it need not read the file.
    void SetKnownContent(const KnownContent& known) { known_ = known; }

private:
    void Open(bool createFolders, bool mustExist);
    bool Fail(int error);
    bool Fail(const std::string& message, const std::string& reason,
              const std::string& outcome = "");
    bool StillTheFileRead(struct stat& now);
    // Puts the new content on disk when the file system might otherwise, after a crash right
    // after the rename, show an empty file in place of the old one; nothing on one that keeps
    // the order itself, or for a new file. Once per writer: Commit does it when WriteAhead did
    // not.
    bool SyncBeforeRename();
    bool SyncData();
    bool KeepAttributes(std::optional<mode_t> mode, const timespec* times);
    bool CopyIntoLinkedFile(const struct stat& now, std::optional<mode_t> mode,
                            const timespec* times);
    // Before a copy in place of `newSize` bytes: shows the replace hook, if any, a copy of the
    // old content under the file's status `now`; false when it cannot be made or is refused.
    bool SnapshotBeforeCopyIn(const struct stat& now, off_t newSize);

    // Declared first: the constructor fills them while it resolves target_.
    struct stat original_ {};
    bool exists_ = false;
    std::string path_;
    std::string target_;
    std::string temp_;
    std::optional<FileStamp> expected_;
    std::optional<KnownContent> known_;
    std::string failure_;
    std::string reason_;
    int fd_ = -1;
    bool ok_ = false;
    bool synced_ = false;
    uint64_t written_ = 0;
};

// Told just before a commit renames new content over an existing file (whose old content then
// lives on in its inode; files rewritten in place are not told): `path` is the file replaced,
// `st` its status, `known` what the writer was told of the old and new content (or null). A
// non-empty answer stops that commit with it as the reason, the file unchanged. The undo store
// links the old inode into its archive here.
using ReplaceHook = std::function<std::string(const std::string& path, const struct stat& st,
                                              const KnownContent* known)>;
// Sets the hook of the whole process (empty: none); returns the one it replaces.
ReplaceHook SetReplaceHook(ReplaceHook hook);
// Tells the hook that the file `path` (status `st`) is about to be deleted by the run (a
// conversion that replaces its source), as if it were replaced; its answer as for a commit.
std::string AskBeforeDeleting(const std::string& path, const struct stat& st);

}  // namespace tavrik
