// Writing an archive: the files it holds, the archive under its temporary name, and copied
// entries, compressed on two threads; the whole snapshot is made of nothing else, so it is here.
#include "undo/ArchiveWriter.h"

#include <dirent.h>
#include <fcntl.h>
#include <libdeflate.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <thread>
#include <unordered_map>
#include <unordered_set>

#include "platform/FdIo.h"
#include "platform/NoFollowPath.h"
#include "platform/SafeFile.h"
#include "platform/Temporaries.h"
#include "undo/UndoArchive.h"

namespace tavrik {

using namespace archive;

namespace {

// A byte buffer that grows without filling new space with zeros: the archive writer resizes its
// buffers for every file, and zero-filling a megabyte per small page would cost more than
// compressing the page.
class RawBuffer {
public:
    char* data() { return data_.get(); }
    size_t size() const { return size_; }
    void resize(size_t n) {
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
std::string EntryHeader(const std::string& relative, const struct stat& st, uint64_t size,
                        bool compressed, uint64_t stored, uint32_t crc) {
    std::string header;
    header.reserve(relative.size() + 64);
    PutFileHead(header, 'F', relative, st, size);
    header += static_cast<char>(compressed ? 1 : 0);
    PutU64(header, stored);
    PutU32(header, crc);
    PutU32(header, Crc(header.data(), header.size()));
    return header;
}

// One file made ready for the archive: small files as their whole record in memory, larger ones
// are streamed when their turn comes.
struct PreparedEntry {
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

    PreparedEntry Prepare(const std::string& path, const std::string& relative) {
        PreparedEntry e;
        struct stat st;
        if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return e;  // left out
        if (static_cast<uint64_t>(st.st_size) >= kChunk) {
            e.state = PreparedEntry::Large;
            return e;
        }
        Fd in(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
        if (in.fd < 0 || ::fstat(in.fd, &st) != 0 || !S_ISREG(st.st_mode)) {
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
            out_.resize(size - size / 16);
            packed =
                libdeflate_zlib_compress(compressor_, in_.data(), size, out_.data(), out_.size());
        }
        const bool compressed = packed > 0;
        const uint32_t crc = Crc(in_.data(), size);
        e.record = EntryHeader(relative, st, size, compressed, compressed ? packed : size, crc);
        e.record.append(compressed ? out_.data() : in_.data(), compressed ? packed : size);
        e.state = PreparedEntry::Ready;
        return e;
    }

private:
    libdeflate_compressor* compressor_;
    RawBuffer in_, out_;
};

// Streams a large file into the archive at its end through zlib; throws UndoArchiveError, naming
// the file for its own errors and no path for the archive's.
void AppendLargeEntry(int archive, const std::string& path, const std::string& relative,
                      int level) {
    Fd in(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    struct stat st;
    if (in.fd < 0 || ::fstat(in.fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        throw UndoArchiveError(kCannotReadFile, path);
    }
    RawBuffer chunk, out;
    chunk.resize(kChunk);
    ssize_t got = ReadFull(in.fd, chunk.data(), kChunk);
    if (got < 0) throw UndoArchiveError(kCannotReadFile, path);
    chunk.resize(static_cast<size_t>(got));

    // Decide on a sample whether deflate pays for this file.
    bool compress = false;
    if (level > 0) {
        const size_t sample = std::min<size_t>(chunk.size(), 65536);
        libdeflate_compressor* c = libdeflate_alloc_compressor(level);
        if (!c) throw UndoArchiveError(kCompression, path);
        out.resize(sample - sample / 16);
        compress = sample > 0 &&
                   libdeflate_zlib_compress(c, chunk.data(), sample, out.data(), out.size()) > 0;
        libdeflate_free_compressor(c);
    }
    z_stream z{};
    if (compress && deflateInit(&z, level) != Z_OK) throw UndoArchiveError(kCompression, path);
    std::unique_ptr<z_stream, int (*)(z_stream*)> guard(compress ? &z : nullptr, deflateEnd);

    // The header goes first with zero sizes and is rewritten once they are known.
    const off_t headerPos = ::lseek(archive, 0, SEEK_END);
    const std::string blank = EntryHeader(relative, st, 0, compress, 0, 0);
    if (headerPos < 0 || !WriteAll(archive, blank.data(), blank.size())) {
        throw UndoArchiveError(kCannotWrite, {});
    }
    uint64_t size = 0, stored = 0;
    uint32_t crc = 0;
    out.resize(kChunk);
    while (true) {
        const bool last = chunk.size() < kChunk;
        size += chunk.size();
        crc = Crc(chunk.data(), chunk.size(), crc);
        if (!compress) {
            if (!WriteAll(archive, chunk.data(), chunk.size()))
                throw UndoArchiveError(kCannotWrite, {});
            stored += chunk.size();
        } else {
            z.next_in = reinterpret_cast<Bytef*>(chunk.data());
            z.avail_in = static_cast<uInt>(chunk.size());
            int rc;
            do {
                z.next_out = reinterpret_cast<Bytef*>(out.data());
                z.avail_out = static_cast<uInt>(out.size());
                rc = deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
                if (rc == Z_STREAM_ERROR) throw UndoArchiveError(kCompression, path);
                const size_t produced = out.size() - z.avail_out;
                if (!WriteAll(archive, out.data(), produced))
                    throw UndoArchiveError(kCannotWrite, {});
                stored += produced;
            } while (z.avail_out == 0 || (last && rc != Z_STREAM_END));
        }
        if (last) break;
        chunk.resize(kChunk);
        got = ReadFull(in.fd, chunk.data(), kChunk);
        if (got < 0) throw UndoArchiveError(kCannotReadFile, path);
        chunk.resize(static_cast<size_t>(got));
    }
    const std::string header = EntryHeader(relative, st, size, compress, stored, crc);
    if (!PWriteAll(archive, header.data(), header.size(), headerPos)) {
        throw UndoArchiveError(kCannotWrite, {});
    }
}

}  // namespace

namespace archive {

std::vector<Source> FilesToArchive(const std::string& archivePath,
                                   const std::vector<std::string>& files) {
    const std::string archive = CanonicalPath(archivePath);
    struct stat archiveStat;
    const bool archiveExists = ::stat(archivePath.c_str(), &archiveStat) == 0;
    std::vector<Source> out;
    std::unordered_set<std::string> seen;
    // Most files share a few folders: each folder is resolved once, and a file that is no
    // link needs nothing more (resolving every path cost a dozen calls per file).
    std::unordered_map<std::string, std::string> resolvedFolders;
    auto resolve = [&](const std::string& file, bool link) {
        const std::size_t slash = file.find_last_of('/');
        if (link || slash == std::string::npos || slash == 0) return CanonicalPath(file);
        const std::string folder = file.substr(0, slash);
        auto found = resolvedFolders.find(folder);
        if (found == resolvedFolders.end()) {
            found = resolvedFolders.emplace(folder, CanonicalPath(folder)).first;
        }
        if (found->second.empty()) return std::string();
        return (found->second == "/" ? "" : found->second) + file.substr(slash);
    };
    for (const std::string& file : files) {
        struct stat st;
        // lstat first: a regular file that is no link has its status already.
        bool link = true, exists = ::lstat(file.c_str(), &st) == 0;
        if (exists && S_ISREG(st.st_mode)) {
            link = false;
        } else {
            exists = ::stat(file.c_str(), &st) == 0;
        }
        const bool sameFile = exists ? archiveExists && st.st_dev == archiveStat.st_dev &&
                                           st.st_ino == archiveStat.st_ino
                                     : !archive.empty() && CanonicalPath(file) == archive;
        if (sameFile) {
            throw UndoArchiveError("The undo archive cannot be one of the files to process",
                                   archivePath);
        }
        if (!exists || !S_ISREG(st.st_mode)) continue;  // files that do not exist are left out
        std::string resolved = resolve(file, link);
        if (resolved.empty()) throw UndoArchiveError(kCannotReadFile, file);
        if (seen.insert(resolved).second) out.push_back({file, std::move(resolved), st});
    }
    return out;
}

std::string CommonFolder(const std::vector<Source>& files) {
    if (files.empty()) return "/";
    std::string common = FolderOf(files.front().resolved);
    for (const Source& source : files) {
        const std::string& f = source.resolved;
        while (common != "/" &&
               !(f.size() > common.size() && f.compare(0, common.size(), common) == 0 &&
                 f[common.size()] == '/')) {
            common = FolderOf(common);
        }
    }
    return common;
}

namespace {

// A new file beside `path` under a hidden name of our own (TemporaryNameBeside, as every
// temporary file of ours); throws "Cannot write to archive".
int CreateTempBeside(const std::string& path, std::string& temp) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp = TemporaryNameBeside(path);
        const int fd = ::open(temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        // Locked while it lives, as every temporary of ours: the recovery of another run or
        // undo removes it only once its writer is gone.
        if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0) return fd;
        if (fd >= 0) {
            ::close(fd);
            ::unlink(temp.c_str());
            break;
        }
        if (errno != EEXIST) break;
    }
    throw UndoArchiveError(kCannotWrite, path);
}

// Removes the temporaries killed snapshots left beside the archive `path`: our temporary names
// for it that hold a file of this user starting as an archive does and that no live writer
// holds (each holds an flock on its own). Nothing else is touched.
void RemoveAbandonedTemps(const std::string& path) {
    const std::string folder = FolderOf(path), name = path.substr(path.find_last_of('/') + 1);
    Fd at(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    DIR* dir = at.fd < 0 ? nullptr : ::fdopendir(::dup(at.fd));
    if (!dir) return;
    while (const dirent* item = ::readdir(dir)) {
        const std::optional<TemporaryName> parsed = ParseTemporaryName(item->d_name);
        if (!parsed || parsed->complete || parsed->target != name) continue;
        Fd temp(::openat(at.fd, item->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        struct stat st;
        char magic[kMagicStem];
        if (temp.fd >= 0 && ::fstat(temp.fd, &st) == 0 && S_ISREG(st.st_mode) &&
            st.st_uid == ::geteuid() && ::flock(temp.fd, LOCK_EX | LOCK_NB) == 0 &&
            ::pread(temp.fd, magic, sizeof magic, 0) == static_cast<ssize_t>(sizeof magic) &&
            std::memcmp(magic, kMagic, sizeof magic) == 0) {
            ::unlinkat(at.fd, item->d_name, 0);
        }
    }
    ::closedir(dir);
}

}  // namespace

NewArchive::NewArchive(const std::string& archivePath, const ArchiveHeader& header)
    : path_(archivePath), key_(ArchiveKey()) {
    RemoveAbandonedTemps(archivePath);
    fd_ = CreateTempBeside(archivePath, temp_);
    Write(HeaderRecords(header));
}

NewArchive::~NewArchive() {
    if (fd_ >= 0) ::close(fd_);
    if (!temp_.empty()) ::unlink(temp_.c_str());
}

void NewArchive::Write(const std::string& bytes) {
    if (!WriteAll(fd_, bytes.data(), bytes.size())) throw UndoArchiveError(kCannotWrite, path_);
}

void NewArchive::Finish(uint32_t count) {
    std::string end = "E";
    PutU32(end, count);
    PutU32(end, Crc(end.data(), end.size()));
    if (::lseek(fd_, 0, SEEK_END) < 0) throw UndoArchiveError(kCannotWrite, path_);
    Write(end);
    // The tag is taken over the file as written (large entries had their headers rewritten in
    // place), read back from the page cache.
    const off_t size = ::lseek(fd_, 0, SEEK_END);
    if (size < 0 || !SealArchive(fd_, static_cast<uint64_t>(size), key_) || ::fdatasync(fd_) != 0) {
        throw UndoArchiveError(kCannotWrite, path_);
    }
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0 || ::rename(temp_.c_str(), path_.c_str()) != 0) {
        throw UndoArchiveError(kCannotWrite, path_);
    }
    temp_.clear();
}

}  // namespace archive

namespace archive {

bool AppendCopiedEntry(NewArchive& out, const Source& source, const std::string& relative,
                       int compressionLevel) {
    EntryPreparer preparer(compressionLevel);
    PreparedEntry e = preparer.Prepare(source.resolved, relative);
    if (e.state == PreparedEntry::Missing) return false;
    if (e.state == PreparedEntry::Unreadable) throw UndoArchiveError(kCannotReadFile, source.given);
    if (e.state == PreparedEntry::Ready) {
        out.Write(e.record);
        return true;
    }
    try {
        AppendLargeEntry(out.Fd(), source.resolved, relative, compressionLevel);
    } catch (const UndoArchiveError& error) {
        throw UndoArchiveError(error.what(), error.Path().empty() ? out.Path() : source.given);
    }
    return true;
}

}  // namespace archive

void WriteWholeArchive(const std::string& archivePath, const std::vector<std::string>& files,
                       int compressionLevel) {
    const std::vector<Source> sources = FilesToArchive(archivePath, files);
    const std::string base = CommonFolder(sources);
    const size_t skip = base == "/" ? 1 : base.size() + 1;
    // Until it is finished, a failure removes the temporary file; an older archive stays.
    NewArchive out(archivePath, {SnapshotKind::Whole, 0, base});

    // Files are made ready in batches, on two threads (the machine's cores), and written in
    // queue order: compressing is most of a snapshot's time and the run waits for it.
    constexpr size_t kBatch = 128;
    EntryPreparer mine(compressionLevel), helper(compressionLevel);
    std::vector<PreparedEntry> batch;
    uint32_t count = 0;
    for (size_t first = 0; first < sources.size(); first += kBatch) {
        const size_t n = std::min(kBatch, sources.size() - first);
        batch.assign(n, PreparedEntry{});
        auto prepare = [&](EntryPreparer& preparer, size_t from) {
            for (size_t i = from; i < n; i += 2) {
                const std::string& path = sources[first + i].resolved;
                batch[i] = preparer.Prepare(path, path.substr(skip));
            }
        };
        std::thread other([&] { prepare(helper, 1); });
        prepare(mine, 0);
        other.join();
        for (size_t i = 0; i < n; ++i) {
            const std::string& path = sources[first + i].resolved;
            const std::string& given = sources[first + i].given;
            PreparedEntry& e = batch[i];
            if (e.state == PreparedEntry::Missing) continue;  // gone since: left out
            if (e.state == PreparedEntry::Unreadable)
                throw UndoArchiveError(kCannotReadFile, given);
            if (e.state == PreparedEntry::Ready) {
                out.Write(e.record);
            } else {
                try {
                    AppendLargeEntry(out.Fd(), path, path.substr(skip), compressionLevel);
                } catch (const UndoArchiveError& error) {
                    // Errors of the archive name the archive, errors of the file the file.
                    throw UndoArchiveError(error.what(),
                                           error.Path().empty() ? archivePath : given);
                }
            }
            ++count;
        }
    }
    out.Finish(count);
}

}  // namespace tavrik
