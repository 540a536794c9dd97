#include "platform/BackupArchive.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <cstring>
#include <memory>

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
constexpr size_t kChunk = 1 << 20;
constexpr const char* kCannotWrite = "Cannot write to archive";
constexpr const char* kCannotReadFile = "Cannot read file";
constexpr const char* kCompression = "Compression error";
constexpr const char* kCannotReadArchive = "Cannot read archive";
constexpr const char* kOverwriteFailed = "Overwriting file failed";

struct Fd {
    int fd = -1;
    explicit Fd(int f) : fd(f) {}
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
};

void PutU32(std::string& s, uint32_t v) {
    for (int i = 0; i < 4; ++i) s += static_cast<char>((v >> (8 * i)) & 0xff);
}
void PutU64(std::string& s, uint64_t v) {
    for (int i = 0; i < 8; ++i) s += static_cast<char>((v >> (8 * i)) & 0xff);
}
uint32_t GetU32(const unsigned char* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint64_t GetU64(const unsigned char* p) { return uint64_t(GetU32(p)) | uint64_t(GetU32(p + 4)) << 32; }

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

bool WriteAll(int fd, const void* data, size_t n) {
    const char* p = static_cast<const char*>(data);
    while (n > 0) {
        ssize_t w = ::write(fd, p, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

bool PWriteAll(int fd, const void* data, size_t n, off_t at) {
    const char* p = static_cast<const char*>(data);
    while (n > 0) {
        ssize_t w = ::pwrite(fd, p, n, at);
        if (w < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += w;
        at += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

// Reads up to n bytes; fewer only at the end of the file.
ssize_t ReadFull(int fd, void* data, size_t n) {
    char* p = static_cast<char*>(data);
    size_t got = 0;
    while (got < n) {
        ssize_t r = ::read(fd, p + got, n - got);
        if (r < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        if (r == 0) break;
        got += static_cast<size_t>(r);
    }
    return static_cast<ssize_t>(got);
}

// Whether deflate is worth it: audio, JPEG and other compressed data hardly shrink, and
// compressing them would only cost time.
bool WorthCompressing(const std::string& sample, int level) {
    if (sample.size() < 512) return true;
    uLongf bound = compressBound(sample.size());
    std::unique_ptr<Bytef[]> out(new Bytef[bound]);
    if (compress2(out.get(), &bound, reinterpret_cast<const Bytef*>(sample.data()), sample.size(),
                  level) != Z_OK) {
        return true;
    }
    return bound < sample.size() * 0.92;
}

// Appends one file to the archive at its end; throws BackupError.
void AppendEntry(int archive, const std::string& path, int level) {
    Fd in(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat st;
    if (in.fd < 0 || ::fstat(in.fd, &st) != 0) throw BackupError(kCannotReadFile, path);
    std::string first(kChunk, '\0');
    ssize_t got = ReadFull(in.fd, first.data(), kChunk);
    if (got < 0) throw BackupError(kCannotReadFile, path);
    first.resize(static_cast<size_t>(got));
    const bool compress = level != 0 && WorthCompressing(first.substr(0, 65536), level);

    std::string header;
    header += 'F';
    PutU32(header, static_cast<uint32_t>(path.size()));
    header += path;
    PutU64(header, static_cast<uint64_t>(st.st_mtim.tv_sec));
    PutU64(header, static_cast<uint64_t>(st.st_mtim.tv_nsec));
    PutU32(header, static_cast<uint32_t>(st.st_mode & 07777));
    const size_t sizeAt = header.size();
    PutU64(header, 0);  // content size, patched below
    header += static_cast<char>(compress ? 1 : 0);
    const size_t storedAt = header.size();
    PutU64(header, 0);  // stored length, patched below
    PutU32(header, 0);  // content CRC, patched below
    const off_t headerPos = ::lseek(archive, 0, SEEK_END);
    if (headerPos < 0 || !WriteAll(archive, header.data(), header.size()) ||
        !WriteAll(archive, "\0\0\0\0", 4)) {
        throw BackupError(kCannotWrite, path);
    }

    uint64_t size = 0, stored = 0;
    uint32_t crc = 0;
    z_stream z{};
    if (compress && deflateInit(&z, level) != Z_OK) throw BackupError(kCompression, path);
    std::unique_ptr<z_stream, void (*)(z_stream*)> zGuard(compress ? &z : nullptr,
                                                         [](z_stream* s) { deflateEnd(s); });
    std::string outBuf(compress ? kChunk : 0, '\0');
    std::string chunk = std::move(first);
    while (true) {
        const bool last = chunk.size() < kChunk;
        size += chunk.size();
        crc = Crc(chunk.data(), chunk.size(), crc);
        if (!compress) {
            if (!WriteAll(archive, chunk.data(), chunk.size())) throw BackupError(kCannotWrite, path);
            stored += chunk.size();
        } else {
            z.next_in = reinterpret_cast<Bytef*>(chunk.data());
            z.avail_in = static_cast<uInt>(chunk.size());
            int rc;
            do {
                z.next_out = reinterpret_cast<Bytef*>(outBuf.data());
                z.avail_out = static_cast<uInt>(outBuf.size());
                rc = deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
                if (rc == Z_STREAM_ERROR) throw BackupError(kCompression, path);
                size_t produced = outBuf.size() - z.avail_out;
                if (!WriteAll(archive, outBuf.data(), produced)) {
                    throw BackupError(kCannotWrite, path);
                }
                stored += produced;
            } while (z.avail_out == 0 || (last && rc != Z_STREAM_END));
        }
        if (last) break;
        chunk.resize(kChunk);
        got = ReadFull(in.fd, chunk.data(), kChunk);
        if (got < 0) throw BackupError(kCannotReadFile, path);
        chunk.resize(static_cast<size_t>(got));
    }

    // Patch the sizes and checksums into the header now that they are known.
    std::string patched = header;
    std::string tmp;
    PutU64(tmp, size);
    patched.replace(sizeAt, 8, tmp);
    tmp.clear();
    PutU64(tmp, stored);
    PutU32(tmp, crc);
    patched.replace(storedAt, 12, tmp);
    tmp.clear();
    PutU32(tmp, Crc(patched.data(), patched.size()));
    patched += tmp;
    if (!PWriteAll(archive, patched.data(), patched.size(), headerPos)) {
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
        if (pathLen == 0 || pathLen > 65536) Damaged();
        std::string header;
        header += 'F';
        header.append(reinterpret_cast<char*>(lenBytes), 4);
        std::string rest(pathLen + 8 + 8 + 4 + 8 + 1 + 8 + 4 + 4, '\0');
        if (ReadFull(fd_, rest.data(), rest.size()) != static_cast<ssize_t>(rest.size())) {
            Damaged();
        }
        header += rest.substr(0, rest.size() - 4);
        const auto* p = reinterpret_cast<const unsigned char*>(rest.data());
        BackupEntry e;
        e.path.assign(rest.data(), pathLen);
        p += pathLen;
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
            writer = std::make_unique<SafeFileWriter>(e.path, /*createFolders=*/true);
            if (!writer->Ok()) throw BackupError(kOverwriteFailed, e.path);
        }
        uint64_t produced = 0;
        uint32_t gotCrc = 0;
        auto emit = [&](const char* data, size_t n) {
            produced += n;
            if (produced > e.size) Damaged();
            gotCrc = Crc(data, n, gotCrc);
            if (writer && !writer->Append(data, n)) throw BackupError(kOverwriteFailed, e.path);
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
            if (left != 0 || z.avail_in != 0) Damaged();
        }
        if (produced != e.size || gotCrc != crc) Damaged();
        if (writer) {
            timespec times[2];
            times[0].tv_sec = 0;
            times[0].tv_nsec = UTIME_OMIT;
            times[1].tv_sec = static_cast<time_t>(e.modifiedSeconds);
            times[1].tv_nsec = static_cast<long>(e.modifiedNanoseconds);
            if (!writer->Commit(e.mode, times)) throw BackupError(kOverwriteFailed, e.path);
        }
        return e;
    }

    std::string archivePath_;
    int fd_ = -1;
};

}  // namespace

void WriteBackupArchive(const std::string& archivePath, const std::vector<std::string>& files,
                        int compressionLevel) {
    Fd out(::open(archivePath.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
    if (out.fd < 0) throw BackupError(kCannotWrite, archivePath);
    if (!WriteAll(out.fd, kMagic, sizeof kMagic)) throw BackupError(kCannotWrite, archivePath);
    uint32_t count = 0;
    auto writeEnd = [&] {
        std::string end;
        end += 'E';
        PutU32(end, count);
        PutU32(end, Crc(end.data(), end.size()));
        return ::lseek(out.fd, 0, SEEK_END) >= 0 && WriteAll(out.fd, end.data(), end.size());
    };
    for (const auto& path : files) {
        if (!RegularFileExists(path)) continue;  // files that do not exist are left out
        const off_t before = ::lseek(out.fd, 0, SEEK_END);
        try {
            AppendEntry(out.fd, path, compressionLevel);
        } catch (const BackupError&) {
            // Keep what was archived before this file restorable.
            if (before >= 0 && ::ftruncate(out.fd, before) == 0) writeEnd();
            throw;
        }
        ++count;
    }
    if (!writeEnd()) throw BackupError(kCannotWrite, archivePath);
    if (::close(out.fd) != 0) {
        out.fd = -1;
        throw BackupError(kCannotWrite, archivePath);
    }
    out.fd = -1;
}

void RestoreBackupArchive(const std::string& archivePath) {
    ArchiveReader(archivePath).Walk(false);  // a damaged archive overwrites nothing
    ArchiveReader(archivePath).Walk(true);
}

std::vector<BackupEntry> ListBackupArchive(const std::string& archivePath) {
    return ArchiveReader(archivePath).Walk(false);
}

}  // namespace tavrik
