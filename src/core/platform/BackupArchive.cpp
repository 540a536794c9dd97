/*
 * Writes, lists and restores an undo archive of whole files in the layout below, throwing
 * BackupError with the path concerned on any failure. WriteBackupArchive prepares files in batches
 * on two threads with EntryPreparer: files under 1 MiB become complete records in memory. Larger
 * ones are streamed through zlib by AppendLargeEntry, and an 'E' trailer counts the entries
 * written. ArchiveReader walks the archive, checking each header CRC, content size and CRC, and
 * the trailer count. Restoring walks twice, first only checking, then writing each file through a
 * SafeFileWriter.
 */
#include "platform/BackupArchive.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <libdeflate.h>
#include <zlib.h>

#include <cerrno>
#include <cstring>
#include <algorithm>
#include <memory>
#include <thread>

#include "platform/FdIo.h"
#include "platform/SafeFile.h"
#include "platform/SafeFileWriter.h"

namespace tavrik {

// Archive layout, all numbers little-endian:
//   "TVKUNDO1"
//   per file: 'F', u32 path length, path, i64 seconds, i64 nanoseconds, u32 mode, u64 size,
//             u8 method (0 stored, 1 zlib), u64 stored length, u32 CRC-32 of the content,
//             u32 CRC-32 of this header, then the stored bytes
//   end:      'E', u32 number of files, u32 CRC-32 of the 'E' and the count
namespace {

constexpr char kMagic[8] = {'T', 'V', 'K', 'U', 'N', 'D', 'O', '1'};
// 1 MiB: files below it are prepared in memory; it is also the read, stream and inflate buffer
// size.
constexpr size_t kChunk = 1 << 20;
constexpr const char* kCannotWrite = "Cannot write to archive";
constexpr const char* kCannotReadFile = "Cannot read file";
constexpr const char* kCompression = "Compression error";
constexpr const char* kCannotReadArchive = "Cannot read archive";
constexpr const char* kOverwriteFailed = "Overwriting file failed";

BackupError OverwriteFailed(const SafeFileWriter& writer, const std::string& path) {
    // Produces text such as "Overwriting file failed (REASON)".
    return BackupError(std::string(kOverwriteFailed) + " (" + writer.Reason() + ")", path);
}

void PutU32(std::string& s, uint32_t v) {
    // Least significant byte first: 0x01020304 appends 04 03 02 01.
    for (int i = 0; i < 4; ++i) s += static_cast<char>((v >> (8 * i)) & 0xff);
}
void PutU64(std::string& s, uint64_t v) {
    for (int i = 0; i < 8; ++i) s += static_cast<char>((v >> (8 * i)) & 0xff);
}
uint32_t GetU32(const unsigned char* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint64_t GetU64(const unsigned char* p) { return uint64_t(GetU32(p)) | uint64_t(GetU32(p + 4)) << 32; }

// A crc of 0 starts a new CRC; passing an earlier result continues it. crc32 takes a uInt length,
// so large buffers go in 1 GiB parts.
uint32_t Crc(const void* data, size_t n, uint32_t crc = 0) {
    const auto* p = static_cast<const Bytef*>(data);
    while (n > 0) {
        uInt part = n > (1u << 30) ? (1u << 30) : static_cast<uInt>(n);
        crc = static_cast<uint32_t>(crc32(crc, p, part));
        p += part;
        n -= part;
    }
    return crc;
}

// A byte buffer that grows without filling new space with zeros: the archive writer resizes its
// buffers for every file, and zero-filling a megabyte per small page would cost more than
// compressing the page.
class RawBuffer {
public:
    char* data() { return data_.get(); }
    size_t size() const { return size_; }
    void resize(size_t n) {
        // Grows only past the capacity, copying the current bytes; new bytes stay uninitialised
        // and shrinking keeps the storage.
        if (n > capacity_) {
            std::unique_ptr<char[]> bigger(new char[n]);
            if (size_ > 0) std::memcpy(bigger.get(), data_.get(), size_);
            data_ = std::move(bigger);
            capacity_ = n;
        }
        size_ = n;
    }
    void swap(RawBuffer& other) {
        std::swap(data_, other.data_);
        std::swap(size_, other.size_);
        std::swap(capacity_, other.capacity_);
    }

private:
    std::unique_ptr<char[]> data_;
    size_t size_ = 0, capacity_ = 0;
};

// The header of one entry, with its own checksum at the end.
std::string EntryHeader(const std::string& path, const struct stat& st, uint64_t size,
                        bool compressed, uint64_t stored, uint32_t crc) {
    std::string header;
    // Fixed fields take 49 bytes plus the path: a 10-byte path gives a 59-byte header.
    header.reserve(path.size() + 64);
    header += 'F';
    PutU32(header, static_cast<uint32_t>(path.size()));
    header += path;
    PutU64(header, static_cast<uint64_t>(st.st_mtim.tv_sec));
    PutU64(header, static_cast<uint64_t>(st.st_mtim.tv_nsec));
    // Keeps permission, setuid, setgid and sticky bits, dropping the file type.
    PutU32(header, static_cast<uint32_t>(st.st_mode & 07777));
    PutU64(header, size);
    header += static_cast<char>(compressed ? 1 : 0);
    PutU64(header, stored);
    PutU32(header, crc);
    // The header CRC covers every byte before it, including the 'F' tag.
    PutU32(header, Crc(header.data(), header.size()));
    return header;
}

// One file made ready for the archive: small files as their whole record in memory, larger ones
// are streamed when their turn comes.
struct PreparedEntry {
    // Missing: stat failed or not a regular file. Large: streamed at write time. Unreadable: open,
    // fstat or read failed, which fails the whole archive.
    enum { Missing, Ready, Large, Unreadable } state = Missing;
    std::string record;
};

// Makes small files ready: reads each whole and compresses it with libdeflate, which writes the
// zlib format about twice as fast as zlib itself. Content that does not shrink by a sixteenth
// (audio, JPEG and other compressed data) is stored as it is, without a second attempt.
class EntryPreparer {
public:
    explicit EntryPreparer(int level)
        : compressor_(level > 0 ? libdeflate_alloc_compressor(level) : nullptr) {}
    ~EntryPreparer() {
        if (compressor_) libdeflate_free_compressor(compressor_);
    }
    EntryPreparer(const EntryPreparer&) = delete;
    EntryPreparer& operator=(const EntryPreparer&) = delete;

    PreparedEntry Prepare(const std::string& path) {
        PreparedEntry e;
        struct stat st;
        // stat follows symbolic links, so a link to a regular file is archived as that file.
        if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return e;  // left out
        if (static_cast<uint64_t>(st.st_size) >= kChunk) {
            e.state = PreparedEntry::Large;
            return e;
        }
        Fd in(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
        // fstat refreshes st from the opened file, so the header's time and mode describe what is
        // read.
        if (in.fd < 0 || ::fstat(in.fd, &st) != 0) {
            e.state = PreparedEntry::Unreadable;
            return e;
        }
        in_.resize(kChunk);
        ssize_t got = ReadFull(in.fd, in_.data(), kChunk);
        if (got < 0) {
            e.state = PreparedEntry::Unreadable;
            return e;
        }
        if (static_cast<size_t>(got) == kChunk) {  // it grew since the stat: stream it
            e.state = PreparedEntry::Large;
            return e;
        }
        const size_t size = static_cast<size_t>(got);
        size_t packed = 0;
        if (compressor_ && size > 0) {
            // libdeflate returns 0 when the output does not fit, so 1600 bytes must pack into 1600
            // - 100 = 1500 bytes or are stored.
            out_.resize(size - size / 16);
            packed = libdeflate_zlib_compress(compressor_, in_.data(), size, out_.data(),
                                              out_.size());
        }
        const bool compressed = packed > 0;
        const uint32_t crc = Crc(in_.data(), size);
        // The content CRC is over the uncompressed bytes; the stored length is the packed or the
        // plain size.
        e.record = EntryHeader(path, st, size, compressed, compressed ? packed : size, crc);
        e.record.append(compressed ? out_.data() : in_.data(), compressed ? packed : size);
        e.state = PreparedEntry::Ready;
        return e;
    }

private:
    libdeflate_compressor* compressor_;
    // Each preparer owns its compressor and buffers, so two threads need two preparers.
    RawBuffer in_, out_;
};

// Streams a large file into the archive at its end through zlib; throws BackupError.
void AppendLargeEntry(int archive, const std::string& path, int level) {
    Fd in(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat st;
    if (in.fd < 0 || ::fstat(in.fd, &st) != 0) throw BackupError(kCannotReadFile, path);
    RawBuffer chunk, out;
    chunk.resize(kChunk);
    ssize_t got = ReadFull(in.fd, chunk.data(), kChunk);
    if (got < 0) throw BackupError(kCannotReadFile, path);
    chunk.resize(static_cast<size_t>(got));

    // Decide on a sample whether deflate pays for this file.
    bool compress = false;
    if (level > 0) {
        // The first 64 KiB decides, by the same sixteenth rule: 65536 must pack into 61440 bytes.
        // A file emptied since the stat gives a sample of 0 and is stored.
        const size_t sample = std::min<size_t>(chunk.size(), 65536);
        libdeflate_compressor* c = libdeflate_alloc_compressor(level);
        if (!c) throw BackupError(kCompression, path);
        out.resize(sample - sample / 16);
        compress = sample > 0 &&
                   libdeflate_zlib_compress(c, chunk.data(), sample, out.data(), out.size()) > 0;
        libdeflate_free_compressor(c);
    }
    z_stream z{};
    if (compress && deflateInit(&z, level) != Z_OK) throw BackupError(kCompression, path);
    // A null pointer skips deflateEnd, so it only runs when deflateInit was called.
    std::unique_ptr<z_stream, int (*)(z_stream*)> guard(compress ? &z : nullptr, deflateEnd);

    // The header goes first with zero sizes and is rewritten once they are known.
    const off_t headerPos = ::lseek(archive, 0, SEEK_END);
    const std::string blank = EntryHeader(path, st, 0, compress, 0, 0);
    if (headerPos < 0 || !WriteAll(archive, blank.data(), blank.size())) {
        throw BackupError(kCannotWrite, path);
    }
    uint64_t size = 0, stored = 0;
    uint32_t crc = 0;
    out.resize(kChunk);
    while (true) {
        // A short read marks the last chunk; a file of exactly 2 MiB ends with an empty third
        // chunk, which still receives Z_FINISH.
        const bool last = chunk.size() < kChunk;
        size += chunk.size();
        // Size and CRC count the bytes actually read, not the stat size.
        crc = Crc(chunk.data(), chunk.size(), crc);
        if (!compress) {
            if (!WriteAll(archive, chunk.data(), chunk.size())) throw BackupError(kCannotWrite, path);
            stored += chunk.size();
        } else {
            z.next_in = reinterpret_cast<Bytef*>(chunk.data());
            z.avail_in = static_cast<uInt>(chunk.size());
            int rc;
            do {
                z.next_out = reinterpret_cast<Bytef*>(out.data());
                z.avail_out = static_cast<uInt>(out.size());
                // Z_NO_FLUSH lets zlib hold input back; only the last chunk finishes the stream.
                rc = deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
                if (rc == Z_STREAM_ERROR) throw BackupError(kCompression, path);
                const size_t produced = out.size() - z.avail_out;
                if (!WriteAll(archive, out.data(), produced)) throw BackupError(kCannotWrite, path);
                stored += produced;
            } while (z.avail_out == 0 || (last && rc != Z_STREAM_END));
        }
        if (last) break;
        chunk.resize(kChunk);
        got = ReadFull(in.fd, chunk.data(), kChunk);
        if (got < 0) throw BackupError(kCannotReadFile, path);
        chunk.resize(static_cast<size_t>(got));
    }
    const std::string header = EntryHeader(path, st, size, compress, stored, crc);
    // Written at headerPos without moving the file offset.
    if (!PWriteAll(archive, header.data(), header.size(), headerPos)) {
        throw BackupError(kCannotWrite, path);
    }
}

// Reads an archive entry by entry; with a writer, restores each file, else only checks.
class ArchiveReader {
public:
    explicit ArchiveReader(const std::string& archivePath) : archivePath_(archivePath) {}

    std::vector<BackupEntry> Walk(bool restore) {
        Fd in(::open(archivePath_.c_str(), O_RDONLY | O_CLOEXEC));
        if (in.fd < 0) throw BackupError(kCannotReadArchive, archivePath_);
        // Borrowed from in, so fd_ is valid only during this call.
        fd_ = in.fd;
        char magic[8];
        if (ReadFull(fd_, magic, 8) != 8 || std::memcmp(magic, kMagic, 8) != 0) Damaged();
        std::vector<BackupEntry> entries;
        while (true) {
            unsigned char tag;
            if (ReadFull(fd_, &tag, 1) != 1) Damaged();
            if (tag == 'E') {
                unsigned char tail[8];
                if (ReadFull(fd_, tail, 8) != 8) Damaged();
                unsigned char check[5] = {'E', tail[0], tail[1], tail[2], tail[3]};
                // The count must equal the entries read, and the CRC covers 'E' and the four count
                // bytes.
                if (GetU32(tail) != entries.size() || GetU32(tail + 4) != Crc(check, 5)) Damaged();
                if (ReadFull(fd_, &tag, 1) != 0) Damaged();  // nothing may follow the end
                return entries;
            }
            if (tag != 'F') Damaged();
            entries.push_back(ReadEntry(restore));
        }
    }

private:
    [[noreturn]] void Damaged() { throw BackupError(kCannotReadArchive, archivePath_); }

    BackupEntry ReadEntry(bool restore) {
        unsigned char lenBytes[4];
        if (ReadFull(fd_, lenBytes, 4) != 4) Damaged();
        const uint32_t pathLen = GetU32(lenBytes);
        // Bounds the allocation below; an empty path is refused.
        if (pathLen == 0 || pathLen > 65536) Damaged();
        std::string header;
        header += 'F';
        header.append(reinterpret_cast<char*>(lenBytes), 4);
        // The path plus 45 bytes of fixed fields: time, mode, size, method, stored length, content
        // CRC and header CRC.
        std::string rest(pathLen + 8 + 8 + 4 + 8 + 1 + 8 + 4 + 4, '\0');
        if (ReadFull(fd_, rest.data(), rest.size()) != static_cast<ssize_t>(rest.size())) {
            Damaged();
        }
        // Rebuilds the checked bytes: tag, length and everything but the trailing header CRC.
        header += rest.substr(0, rest.size() - 4);
        const auto* p = reinterpret_cast<const unsigned char*>(rest.data());
        BackupEntry e;
        e.path.assign(rest.data(), pathLen);
        p += pathLen;
        // After the path: seconds at 0, nanoseconds 8, mode 16, size 20, method 28, stored length
        // 29, content CRC 37, header CRC 41.
        e.modifiedSeconds = static_cast<int64_t>(GetU64(p));
        e.modifiedNanoseconds = static_cast<int64_t>(GetU64(p + 8));
        e.mode = GetU32(p + 16);
        e.size = GetU64(p + 20);
        const unsigned method = p[28];
        const uint64_t stored = GetU64(p + 29);
        const uint32_t crc = GetU32(p + 37);
        if (GetU32(p + 41) != Crc(header.data(), header.size()) || method > 1 ||
            e.path[0] != '/' || e.path.find('\0') != std::string::npos) {
            Damaged();
        }
        std::unique_ptr<SafeFileWriter> writer;
        if (restore) {
            // Created before the content is read; Commit happens only once size and CRC have
            // matched.
            writer = std::make_unique<SafeFileWriter>(e.path, /*createFolders=*/true);
            if (!writer->Ok()) throw OverwriteFailed(*writer, e.path);
        }
        uint64_t produced = 0;
        uint32_t gotCrc = 0;
        auto emit = [&](const char* data, size_t n) {
            produced += n;
            // Fails as soon as the output exceeds the recorded size, before writing the excess.
            if (produced > e.size) Damaged();
            gotCrc = Crc(data, n, gotCrc);
            if (writer && !writer->Append(data, n)) throw OverwriteFailed(*writer, e.path);
        };
        std::string in(kChunk, '\0');
        uint64_t left = stored;
        if (method == 0) {
            while (left > 0) {
                size_t n = left < kChunk ? static_cast<size_t>(left) : kChunk;
                if (ReadFull(fd_, in.data(), n) != static_cast<ssize_t>(n)) Damaged();
                emit(in.data(), n);
                left -= n;
            }
        } else {
            z_stream z{};
            if (inflateInit(&z) != Z_OK) Damaged();
            std::unique_ptr<z_stream, int (*)(z_stream*)> guard(&z, inflateEnd);
            std::string out(kChunk, '\0');
            int rc = Z_OK;
            while (rc != Z_STREAM_END) {
                if (z.avail_in == 0) {
                    // Stored bytes running out before the stream ends means truncated data.
                    if (left == 0) Damaged();
                    size_t n = left < kChunk ? static_cast<size_t>(left) : kChunk;
                    if (ReadFull(fd_, in.data(), n) != static_cast<ssize_t>(n)) Damaged();
                    left -= n;
                    z.next_in = reinterpret_cast<Bytef*>(in.data());
                    z.avail_in = static_cast<uInt>(n);
                }
                z.next_out = reinterpret_cast<Bytef*>(out.data());
                z.avail_out = static_cast<uInt>(out.size());
                rc = inflate(&z, Z_NO_FLUSH);
                if (rc != Z_OK && rc != Z_STREAM_END) Damaged();
                emit(out.data(), out.size() - z.avail_out);
            }
            // Stored bytes must be used exactly: leftovers after the stream ends are damage.
            if (left != 0 || z.avail_in != 0) Damaged();
        }
        if (produced != e.size || gotCrc != crc) Damaged();
        if (writer) {
            timespec times[2];
            times[0].tv_sec = 0;
            // utimensat order: access time left as is, modification time set to the recorded one.
            times[0].tv_nsec = UTIME_OMIT;
            times[1].tv_sec = static_cast<time_t>(e.modifiedSeconds);
            times[1].tv_nsec = static_cast<long>(e.modifiedNanoseconds);
            if (!writer->Commit(e.mode, times)) throw OverwriteFailed(*writer, e.path);
        }
        return e;
    }

    std::string archivePath_;
    int fd_ = -1;
};

}  // namespace

void WriteBackupArchive(const std::string& archivePath, const std::vector<std::string>& files,
                        int compressionLevel) {
    // O_TRUNC discards any earlier content at this path; the archive is created owner-only (0600).
    Fd out(::open(archivePath.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
    if (out.fd < 0) throw BackupError(kCannotWrite, archivePath);
    if (!WriteAll(out.fd, kMagic, sizeof kMagic)) throw BackupError(kCannotWrite, archivePath);
    uint32_t count = 0;
    // Appends the trailer at the current end with the number of entries written so far.
    auto writeEnd = [&] {
        std::string end;
        end += 'E';
        PutU32(end, count);
        PutU32(end, Crc(end.data(), end.size()));
        return ::lseek(out.fd, 0, SEEK_END) >= 0 && WriteAll(out.fd, end.data(), end.size());
    };
    // On a failure the archive keeps what was written before the failing file, restorable.
    auto fail = [&](const char* text, const std::string& path) {
        // The trailer's own failure is ignored here; the original error is the one thrown.
        writeEnd();
        throw BackupError(text, path);
    };

    // Files are made ready in batches, on two threads (the machine's cores), and written in
    // queue order: compressing is most of a snapshot's time and the run waits for it.
    constexpr size_t kBatch = 128;
    EntryPreparer mine(compressionLevel), helper(compressionLevel);
    std::vector<PreparedEntry> batch;
    for (size_t first = 0; first < files.size(); first += kBatch) {
        // 300 files give batches of 128, 128 and 44.
        const size_t n = std::min(kBatch, files.size() - first);
        batch.assign(n, PreparedEntry{});
        // The helper fills odd slots and this thread even ones, each slot written by one thread
        // only; batch is sized before the thread starts.
        std::thread other([&] {
            for (size_t i = 1; i < n; i += 2) batch[i] = helper.Prepare(files[first + i]);
        });
        for (size_t i = 0; i < n; i += 2) batch[i] = mine.Prepare(files[first + i]);
        other.join();
        for (size_t i = 0; i < n; ++i) {
            const std::string& path = files[first + i];
            PreparedEntry& e = batch[i];
            if (e.state == PreparedEntry::Missing) continue;  // files that do not exist are left out
            if (e.state == PreparedEntry::Unreadable) fail(kCannotReadFile, path);
            // Recorded so a partly written entry can be cut off, leaving the archive ending at its
            // last whole entry.
            const off_t before = ::lseek(out.fd, 0, SEEK_END);
            if (before < 0) fail(kCannotWrite, archivePath);
            if (e.state == PreparedEntry::Ready) {
                if (!WriteAll(out.fd, e.record.data(), e.record.size())) {
                    (void)!::ftruncate(out.fd, before);
                    fail(kCannotWrite, path);
                }
            } else {
                try {
                    AppendLargeEntry(out.fd, path, compressionLevel);
                } catch (const BackupError& error) {
                    (void)!::ftruncate(out.fd, before);
                    // Keeps the streaming error's text, reported against this file.
                    fail(error.what(), path);
                }
            }
            // Counts only entries actually written, which is the count the reader checks against
            // the trailer.
            ++count;
        }
    }
    if (!writeEnd()) throw BackupError(kCannotWrite, archivePath);
    // Close errors are reported as write failures; the descriptor is cleared in both outcomes
    // after this explicit close.
    if (::close(out.fd) != 0) {
        out.fd = -1;
        throw BackupError(kCannotWrite, archivePath);
    }
    out.fd = -1;
}

void RestoreBackupArchive(const std::string& archivePath) {
    ArchiveReader(archivePath).Walk(false);  // a damaged archive overwrites nothing
    // The second walk repeats every check while writing each file.
    ArchiveReader(archivePath).Walk(true);
}

std::vector<BackupEntry> ListBackupArchive(const std::string& archivePath) {
    // Only checks; entries carry path, time, mode and size, with the other BackupEntry fields left
    // at their defaults.
    return ArchiveReader(archivePath).Walk(false);
}

}  // namespace tavrik
