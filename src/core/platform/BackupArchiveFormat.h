#pragma once

// The undo archive's layout, shared by its writer, reader and restorer. All numbers are
// little-endian:
//   "TVKUNDO2"
//   base:   'B', u32 length, the absolute resolved folder every path lies under,
//           u32 CRC-32 of this record
//   per file: 'F', u32 path length, path relative to the base, i64 seconds, i64 nanoseconds,
//             u32 mode, u64 size, u8 method (0 stored, 1 zlib), u64 stored length,
//             u32 CRC-32 of the content, u32 CRC-32 of this header, then the stored bytes
//   end:    'E', u32 number of files, u32 CRC-32 of the 'E' and the count
//   after the run (optional, added once the run is over):
//           'S', u32 count, per file: u32 path length, absolute path, u8 exists, u64 size,
//           i64 seconds, i64 nanoseconds, u32 CRC-32 of the content; u32 CRC-32 of the section
// Nothing may follow. A section after the run that is cut short or damaged (a run killed while
// writing it) counts as missing: undo then treats every file as changed.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/BackupArchive.h"

namespace tavrik::archive {

inline constexpr char kMagic[8] = {'T', 'V', 'K', 'U', 'N', 'D', 'O', '2'};
inline constexpr std::size_t kChunk = 1 << 20;
inline constexpr std::size_t kMaxPath = 65536;

inline constexpr const char* kCannotWrite = "Cannot write to archive";
inline constexpr const char* kCannotReadFile = "Cannot read file";
inline constexpr const char* kCompression = "Compression error";
inline constexpr const char* kCannotReadArchive = "Cannot read archive";
inline constexpr const char* kOverwriteFailed = "Overwriting file failed";

void PutU32(std::string& s, uint32_t v);
void PutU64(std::string& s, uint64_t v);
uint32_t GetU32(const unsigned char* p);
uint64_t GetU64(const unsigned char* p);
uint32_t Crc(const void* data, std::size_t n, uint32_t crc = 0);

// Receives each file's content while the archive is read.
class IEntrySink {
public:
    virtual ~IEntrySink() = default;
    virtual void Begin(const BackupEntry& entry) = 0;
    virtual void Data(const char* data, std::size_t n) = 0;
    // Called once the entry's checksum has been verified.
    virtual void End(const BackupEntry& entry) = 0;
};

// The state of the file `name` in the folder open as `folder` (or AT_FDCWD), recorded as `path`;
// a symbolic link is not followed (it counts as no file), the content's checksum read through.
FileState FileStateAt(int folder, const std::string& name, const std::string& path);

// An archive as read.
struct ArchiveContents {
    std::string base;
    std::vector<BackupEntry> entries;
    bool afterRunRecorded = false;
    std::vector<FileState> afterRun;
    uint64_t endOfEntries = 0;  // offset just after the end record
};

// Reads the archive at `path`. With `contents`, every entry's content is inflated and checked
// (and passed to `sink` if given); without, only the headers are read (for the archive's own
// writer). Throws BackupError("Cannot read archive") when anything does not hold.
ArchiveContents ReadArchive(const std::string& path, bool contents, IEntrySink* sink = nullptr);

}  // namespace tavrik::archive
