#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace tavrik {

// What went wrong with an archive; `what()` is the user's text, `path` the file concerned.
class BackupError : public std::runtime_error {
public:
    BackupError(const std::string& text, std::string path)
        : std::runtime_error(text), path_(std::move(path)) {}
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

// One file held by an archive.
struct BackupEntry {
    std::string path;
    int64_t modifiedSeconds = 0;
    int64_t modifiedNanoseconds = 0;
    uint32_t mode = 0;
    uint64_t size = 0;
};

// Writes every existing file of `files` (in that order) with its full path, last-write time,
// mode bits and zlib-compressed content, each with a checksum. Content zlib cannot shrink is
// stored as it is. Throws BackupError with "Cannot write to archive", "Cannot read file" or
// "Compression error"; the archive then holds the files written before the failure.
void WriteBackupArchive(const std::string& archivePath, const std::vector<std::string>& files,
                        int compressionLevel);

// Checks the whole archive first (checksums, sizes, end marker); a damaged archive throws
// "Cannot read archive" before anything is overwritten. Then writes every file back at its
// path, creating folders, with its mode bits and last-write time. A file that cannot be
// replaced throws "Overwriting file failed"; files restored before it stay restored.
void RestoreBackupArchive(const std::string& archivePath);

// The entries of a sound archive (throws "Cannot read archive" otherwise).
std::vector<BackupEntry> ListBackupArchive(const std::string& archivePath);

// The zlib level undo archives are written with.
inline constexpr int kUndoCompressionLevel = 1;

}  // namespace tavrik
