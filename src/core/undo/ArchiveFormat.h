#pragma once

// The undo archive's layout, shared by its writer, reader and restorer. All numbers are
// little-endian; "tag" is 32 bytes of keyed BLAKE2b with the user's secret (see ArchiveMac.h):
//   "TVKUNDO4" (archives of earlier versions carry no tag and are refused as untrusted)
//   base:   'B', u32 length, the absolute resolved folder every path lies under,
//           u8 kind (0 whole, 1 tail, 2 names, 3 linked), u32 tail bytes (tail kind, else 0),
//           u32 CRC-32 of this record
//   per file of the whole kind:
//           'F', u32 path length, path relative to the base, i64 seconds, i64 nanoseconds,
//           u32 mode, u64 size, u8 method (0 stored, 1 zlib), u64 stored length,
//           u32 CRC-32 of the content, u32 CRC-32 of this header, then the stored bytes
//   per file of the linked kind, either an 'F' entry (a copy: a file with other hard links, or
//   on another file system than the archive) or, to be linked just before the run replaces it:
//           'P', u32 path length, relative path, i64 seconds, i64 nanoseconds, u32 mode,
//           u64 size, u64 device, u64 inode, u32 CRC-32 of the record
//   per file of the tail kind:
//           'T', u32 path length, relative path, i64 seconds, i64 nanoseconds, u32 mode,
//           u64 size, u32 tail length (the size or the tail bytes, whichever is less), the
//           file's last bytes, u32 CRC-32 of the record
//   end:    'E', u32 number of files, u32 CRC-32 of the 'E' and the count, the tag of every
//           byte before it
//   Each record below ends with the tag of the previous record's tag and its own bytes.
//   renames (names kind; appended one by one while the run goes):
//           'R', u32 length, old path relative to the base, u32 length, new relative path (in
//           the same folder), u64 the file's inode number, u32 CRC-32 of the record, tag
//   links (linked kind; appended while the run goes, a few thousand at a time, and when it
//   ends, for the files linked into the folder LinkStoreOf(archive) under their entry's number,
//   counted from 0 over all entries):
//           'K', u32 entry number, u32 CRC-32 of the linked content, u32 CRC-32 of the record,
//           tag
//   A link whose record is missing (a run killed before writing it) is taken as the entry's
//   content only while it is the very inode the 'P' record names, of the same size and time.
//   after the run (optional, added once the run is over):
//           'S', u32 count, per file: u32 path length, absolute path, u8 exists, u64 size,
//           i64 seconds, i64 nanoseconds, 32-byte SHA-256 of the content (for the tail kind,
//           of its last tail bytes); u32 CRC-32 of the section, tag
// Nothing may follow. A section after the run that is cut short (its CRC does not hold: a run
// killed while writing it) counts as missing: undo then treats every file as changed. A record
// whose CRC holds and whose tag does not was not written by us: the archive is refused. A
// rename record that does not hold, cut short or not, is a damaged archive (renames are not
// compared before undo, so nothing else would catch it).

#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <vector>

#include "undo/ArchiveMac.h"
#include "undo/ArchiveRecords.h"
#include "undo/SnapshotRequest.h"

namespace tavrik::archive {

inline constexpr char kMagic[8] = {'T', 'V', 'K', 'U', 'N', 'D', 'O', '4'};
// The first bytes every version of the archive starts with ("TVKUNDO" and a digit).
inline constexpr std::size_t kMagicStem = 7;
inline constexpr std::size_t kChunk = 1 << 20;
inline constexpr std::size_t kMaxPath = 65536;
inline constexpr std::uint32_t kMaxTail = 65536;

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
// The head every file record starts with: its tag, the path (relative to the base folder), the
// file's modification time and mode as `st` gives them, and its size.
void PutFileHead(std::string& s, char tag, const std::string& relative, const struct stat& st,
                 uint64_t size);

// Receives each file's content while the archive is read.
class IEntrySink {
public:
    virtual ~IEntrySink() = default;
    virtual void Begin(const ArchiveEntry& entry) = 0;
    virtual void Data(const char* data, std::size_t n) = 0;
    // Called once the entry's checksum has been verified.
    virtual void End(const ArchiveEntry& entry) = 0;
};

// The state of the file `name` in the folder open as `folder` (or AT_FDCWD), recorded as `path`;
// a symbolic link is not followed (it counts as no file), the content's digest read through,
// or with `tailBytes` only the digest of that many last bytes (all a tail snapshot restores).
FileState FileStateAt(int folder, const std::string& name, const std::string& path,
                      uint32_t tailBytes = 0);

// The first records of an archive: its kind and its base folder.
struct ArchiveHeader {
    SnapshotKind kind = SnapshotKind::Whole;
    uint32_t tailBytes = 0;
    std::string base;
};
// The magic and base records of a new archive.
std::string HeaderRecords(const ArchiveHeader& header);
// Reads the header of the archive open as `fd` from its start; throws "Cannot read archive".
ArchiveHeader ReadHeader(int fd, const std::string& path);

// The archive at `path` opened for reading, without blocking on a pipe or a device: anything but
// a regular file throws "Cannot read archive". Undo reads it through this one descriptor, so
// the archive verified is the archive restored.
int OpenArchive(const std::string& path);
// Seals an archive written up to `end` (its end record included): appends the tag of those
// bytes. False when the file cannot be read or written.
bool SealArchive(int fd, uint64_t end, const UserSecret& key);
// The section after the run for these states, chained after the tag `previous`.
std::string AfterRunSection(const std::vector<FileState>& states, const UserSecret& key,
                            const Tag& previous);

// An archive as read.
struct ArchiveContents {
    ArchiveHeader header;
    std::vector<ArchiveEntry> entries;
    std::vector<RenameRecord> renames;  // in the order they were made
    bool afterRunRecorded = false;
    std::vector<FileState> afterRun;
    uint64_t endOfEntries = 0;  // offset just after the end record and its tag
    uint64_t endOfRenames = 0;  // offset just after the last complete rename record
    bool trusted = false;       // every tag held (only known when asked to verify)
};

// How an archive is read.
struct ReadOptions {
    // Inflate and check every entry's content (and pass it to `sink` if given); without, only
    // the headers are read (for the archive's own writer).
    bool contents = false;
    IEntrySink* sink = nullptr;
    // Check every tag with the user's key and refuse (kUntrusted) an archive they do not hold.
    bool verify = false;
};

// Reads the archive open as `fd` (named `path` in errors) from its start. Throws
// UndoArchiveError("Cannot read archive") when anything does not hold and, when verifying,
// kUntrusted naming the archive when a tag does not. The tag over the entries is known only at
// their end: a sink sees entries of an archive not verified yet, so undo verifies in a first
// pass without sink and restores in a second over the same descriptor.
ArchiveContents ReadArchive(int fd, const std::string& path, const ReadOptions& options);
// The same, opening the archive at `path` (OpenArchive); `contents` verifies the tags too.
ArchiveContents ReadArchive(const std::string& path, bool contents, IEntrySink* sink = nullptr);

}  // namespace tavrik::archive
