#include "undo/ArchiveFormat.h"

#include <fcntl.h>
#include <libdeflate.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>

#include "platform/ContentDigest.h"
#include "platform/FdIo.h"
#include "platform/NoFollowPath.h"
#include "platform/SafeFile.h"

namespace tavrik::archive {

void PutU32(std::string& s, uint32_t v) {
    for (int i = 0; i < 4; ++i) s += static_cast<char>((v >> (8 * i)) & 0xff);
}
void PutU64(std::string& s, uint64_t v) {
    for (int i = 0; i < 8; ++i) s += static_cast<char>((v >> (8 * i)) & 0xff);
}
void PutFileHead(std::string& s, char tag, const std::string& relative, const struct stat& st,
                 uint64_t size) {
    s += tag;
    PutU32(s, static_cast<uint32_t>(relative.size()));
    s += relative;
    PutU64(s, static_cast<uint64_t>(st.st_mtim.tv_sec));
    PutU64(s, static_cast<uint64_t>(st.st_mtim.tv_nsec));
    PutU32(s, static_cast<uint32_t>(st.st_mode & 07777));
    PutU64(s, size);
}
uint32_t GetU32(const unsigned char* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint64_t GetU64(const unsigned char* p) {
    return uint64_t(GetU32(p)) | uint64_t(GetU32(p + 4)) << 32;
}

// libdeflate's CRC-32 (the same as zlib's) runs several times faster: undo checksums every
// byte a run replaces, once after the run and once before undo.
uint32_t Crc(const void* data, std::size_t n, uint32_t crc) {
    return libdeflate_crc32(crc, data, n);
}

FileState FileStateAt(int folder, const std::string& name, const std::string& path,
                      uint32_t tailBytes) {
    FileState s;
    s.path = path;
    // Only a regular file is opened: opening a device or a pipe can have effects of its own.
    // The status is not asked again of the file opened: one renamed in between would only give
    // a state that matches neither file, which undo takes for a change.
    struct stat st;
    if (::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) {
        return s;
    }
    Fd in(::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (in.fd < 0) return s;
    // One buffer for every file: a fresh 1 MB for each of thousands of small pages cost far
    // more (zeroing and page faults) than reading them.
    static thread_local std::string buffer(kChunk, '\0');
    ContentHasher hash;
    auto add = [&](std::size_t n) { hash.Update(buffer.data(), n); };
    uint64_t size = 0;
    if (tailBytes > 0) {
        const uint64_t length = static_cast<uint64_t>(st.st_size);
        const std::size_t n = static_cast<std::size_t>(std::min<uint64_t>(length, tailBytes));
        const off_t at = static_cast<off_t>(length - n);
        if (::pread(in.fd, buffer.data(), n, at) != static_cast<ssize_t>(n)) return s;
        add(n);
        size = length;
    } else {
        for (;;) {
            const ssize_t got = ReadFull(in.fd, buffer.data(), buffer.size());
            if (got < 0) return s;
            add(static_cast<std::size_t>(got));
            size += static_cast<uint64_t>(got);
            if (static_cast<std::size_t>(got) < buffer.size()) break;
        }
    }
    s.digest = hash.Final();
    s.exists = true;
    s.size = size;
    s.modifiedSeconds = st.st_mtim.tv_sec;
    s.modifiedNanoseconds = st.st_mtim.tv_nsec;
    return s;
}

std::string HeaderRecords(const ArchiveHeader& header) {
    std::string out(kMagic, sizeof kMagic);
    std::string record = "B";
    PutU32(record, static_cast<uint32_t>(header.base.size()));
    record += header.base;
    record += static_cast<char>(header.kind);
    PutU32(record, header.tailBytes);
    PutU32(record, Crc(record.data(), record.size()));
    return out + record;
}

namespace {

// True when the path is absolute and made of plain components only ("/" itself included).
bool IsCleanAbsolute(const std::string& path) {
    if (path.empty() || path[0] != '/') return false;
    if (path == "/") return true;
    std::size_t at = 1;
    while (at <= path.size()) {
        std::size_t end = path.find('/', at);
        if (end == std::string::npos) end = path.size();
        if (!IsPlainPathComponent(path.substr(at, end - at))) return false;
        at = end + 1;
    }
    return true;
}

// True when the path is relative and made of plain components only.
bool IsCleanRelative(const std::string& path) {
    return !path.empty() && path[0] != '/' && IsCleanAbsolute("/" + path);
}

bool ReadExact(int fd, void* data, std::size_t n, uint64_t& offset) {
    const ssize_t got = ReadFull(fd, data, n);
    if (got > 0) offset += static_cast<uint64_t>(got);
    return got == static_cast<ssize_t>(n);
}

// Reads the magic and the base record from `fd`; false when they do not hold. `older` tells an
// archive of an earlier version (no tags: nothing vouches for it).
bool ParseHeader(int fd, ArchiveHeader& header, uint64_t& offset, bool& older) {
    char magic[8];
    older = false;
    if (!ReadExact(fd, magic, 8, offset)) return false;
    if (std::memcmp(magic, kMagic, 8) != 0) {
        older = std::memcmp(magic, kMagic, kMagicStem) == 0 && magic[7] >= '2' && magic[7] < '4';
        return false;
    }
    unsigned char start[5];
    if (!ReadExact(fd, start, 5, offset) || start[0] != 'B') return false;
    const uint32_t n = GetU32(start + 1);
    if (n == 0 || n > kMaxPath) return false;
    std::string record(reinterpret_cast<char*>(start), 5);
    header.base.assign(n, '\0');
    if (!ReadExact(fd, header.base.data(), n, offset)) return false;
    record += header.base;
    unsigned char kind[5];
    if (!ReadExact(fd, kind, 5, offset) || kind[0] > 3) return false;
    record.append(reinterpret_cast<char*>(kind), 5);
    header.kind = static_cast<SnapshotKind>(kind[0]);
    header.tailBytes = GetU32(kind + 1);
    const bool tail = header.kind == SnapshotKind::Tail;
    if (tail != (header.tailBytes > 0) || header.tailBytes > kMaxTail) return false;
    unsigned char crc[4];
    if (!ReadExact(fd, crc, 4, offset) || GetU32(crc) != Crc(record.data(), record.size())) {
        return false;
    }
    return IsCleanAbsolute(header.base);
}

class Reader {
public:
    Reader(int fd, const std::string& path, const ReadOptions& options)
        : path_(path), contents_(options.contents), sink_(options.sink), fd_(fd) {
        // The key is asked for first: a key refused is said before anything else.
        if (options.verify) {
            key_ = ArchiveKey();
            mac_.emplace(*key_);
        }
    }

    ArchiveContents Read() {
        if (::lseek(fd_, 0, SEEK_SET) != 0) Damaged();
        bool older = false;
        if (!ParseHeader(fd_, out_.header, offset_, older)) {
            if (older && key_) Untrusted();
            Damaged();
        }
        if (mac_) {
            // The header was read straight from the file: its bytes are taken again for the tag.
            std::string head(static_cast<std::size_t>(offset_), '\0');
            if (::pread(fd_, head.data(), head.size(), 0) != static_cast<ssize_t>(head.size()))
                Damaged();
            mac_->Update(head.data(), head.size());
        }
        const bool tailKind = out_.header.kind == SnapshotKind::Tail;
        for (;;) {
            unsigned char tag;
            if (!Exact(&tag, 1)) Damaged();
            if (tag == 'E') break;
            const bool linkedKind = out_.header.kind == SnapshotKind::Linked;
            if (tag == 'F' && (out_.header.kind == SnapshotKind::Whole || linkedKind)) {
                ReadEntry();
            } else if (tag == 'P' && linkedKind) {
                ReadLinkEntry();
            } else if (tag == 'T' && tailKind) {
                ReadTailEntry();
            } else {
                Damaged();
            }
        }
        unsigned char tail[8];
        if (!Exact(tail, 8)) Damaged();
        unsigned char check[5] = {'E', tail[0], tail[1], tail[2], tail[3]};
        if (GetU32(tail) != out_.entries.size() || GetU32(tail + 4) != Crc(check, 5)) Damaged();
        std::optional<Tag> expected;
        if (mac_) expected = mac_->Current();
        mac_.reset();  // the records after this one carry tags of their own
        if (!Exact(lastTag_.data(), kTagSize)) Damaged();
        if (expected && !TagMatches(*expected, lastTag_.data())) Untrusted();
        out_.endOfEntries = offset_;
        ReadAfterRun();
        out_.trusted = key_.has_value();
        return std::move(out_);
    }

private:
    [[noreturn]] void Damaged() { throw UndoArchiveError(kCannotReadArchive, path_); }
    [[noreturn]] void Untrusted() { throw UndoArchiveError(kUntrusted, path_); }

    // Checks the tag after a record of `n` bytes at `record` (chained on the one before) when
    // verifying, and makes it the one the next record chains on.
    void ChainedTag(const unsigned char* record, std::size_t n) {
        const unsigned char* stored = record + n;
        if (key_ && !TagMatches(ChainTag(*key_, lastTag_, record, n), stored)) Untrusted();
        std::memcpy(lastTag_.data(), stored, kTagSize);
    }

    // Reads through a buffer of its own: headers are read field by field, and a call per field
    // of every entry cost more than the rest of reading a tail or names snapshot.
    bool Exact(void* data, std::size_t n) {
        auto* out = static_cast<char*>(data);
        while (n > 0) {
            if (pos_ == len_) {
                if (n >= sizeof buffer_) {
                    if (!ReadExact(fd_, out, n, offset_)) return false;
                    if (mac_) mac_->Update(out, n);
                    return true;
                }
                const ssize_t got = ReadFull(fd_, buffer_, sizeof buffer_);
                if (got <= 0) return false;
                pos_ = 0;
                len_ = static_cast<std::size_t>(got);
            }
            const std::size_t part = std::min(n, len_ - pos_);
            std::memcpy(out, buffer_ + pos_, part);
            if (mac_) mac_->Update(out, part);
            pos_ += part;
            offset_ += part;
            out += part;
            n -= part;
        }
        return true;
    }

    // Passes over `n` bytes of stored content (read through when they count for the tag).
    bool Skip(uint64_t n) {
        if (mac_) {
            Reserve(in_, n);
            while (n > 0) {
                const std::size_t part =
                    static_cast<std::size_t>(std::min<uint64_t>(n, in_.size()));
                if (!Exact(in_.data(), part)) return false;
                n -= part;
            }
            return true;
        }
        const std::size_t buffered = len_ - pos_;
        if (n <= buffered) {
            pos_ += static_cast<std::size_t>(n);
        } else {
            if (::lseek(fd_, static_cast<off_t>(n - buffered), SEEK_CUR) < 0) return false;
            pos_ = len_ = 0;
        }
        offset_ += n;
        return true;
    }

    // The entry's absolute path, from a relative path that must stay under the base.
    std::string UnderBase(const std::string& relative) {
        if (!IsCleanRelative(relative)) Damaged();
        const std::string& base = out_.header.base;
        return (base == "/" ? "" : base) + "/" + relative;
    }

    // A u32 length and that many bytes, appended to `record`; the bytes are returned.
    std::string LengthAndText(std::string& record, std::size_t max) {
        unsigned char len[4];
        if (!Exact(len, 4)) Damaged();
        const uint32_t n = GetU32(len);
        if (n == 0 || n > max) Damaged();
        std::string text(n, '\0');
        if (!Exact(text.data(), n)) Damaged();
        record.append(reinterpret_cast<char*>(len), 4);
        record += text;
        return text;
    }

    void ReadEntry() {
        std::string header = "F";
        const std::string relative = LengthAndText(header, kMaxPath);
        unsigned char rest[8 + 8 + 4 + 8 + 1 + 8 + 4 + 4];
        if (!Exact(rest, sizeof rest)) Damaged();
        header.append(reinterpret_cast<char*>(rest), sizeof rest - 4);
        const unsigned char* p = rest;
        ArchiveEntry e;
        e.modifiedSeconds = static_cast<int64_t>(GetU64(p));
        e.modifiedNanoseconds = static_cast<int64_t>(GetU64(p + 8));
        e.mode = GetU32(p + 16);
        e.size = GetU64(p + 20);
        const unsigned method = p[28];
        const uint64_t stored = GetU64(p + 29);
        const uint32_t crc = GetU32(p + 37);
        if (GetU32(p + 41) != Crc(header.data(), header.size()) || method > 1 ||
            e.modifiedNanoseconds < 0 || e.modifiedNanoseconds > 999999999) {
            Damaged();
        }
        e.path = UnderBase(relative);
        e.contentChecksum = crc;
        if (!contents_) {
            if (!Skip(stored)) Damaged();
            out_.entries.push_back(std::move(e));
            return;
        }
        if (sink_) sink_->Begin(e);
        uint64_t produced = 0;
        uint32_t gotCrc = 0;
        auto emit = [&](const char* data, std::size_t n) {
            produced += n;
            if (produced > e.size) Damaged();
            gotCrc = Crc(data, n, gotCrc);
            if (sink_) sink_->Data(data, n);
        };
        if (method == 0) {
            Stored(stored, emit);
        } else {
            Inflated(stored, e.size, emit);
        }
        if (produced != e.size || gotCrc != crc) Damaged();
        if (sink_) sink_->End(e);
        out_.entries.push_back(std::move(e));
    }

    void ReadLinkEntry() {
        std::string record = "P";
        const std::string relative = LengthAndText(record, kMaxPath);
        unsigned char fields[8 + 8 + 4 + 8 + 8 + 8 + 4];
        if (!Exact(fields, sizeof fields)) Damaged();
        record.append(reinterpret_cast<char*>(fields), sizeof fields - 4);
        ArchiveEntry e;
        e.linked = true;
        e.number = static_cast<uint32_t>(out_.entries.size());
        e.modifiedSeconds = static_cast<int64_t>(GetU64(fields));
        e.modifiedNanoseconds = static_cast<int64_t>(GetU64(fields + 8));
        e.mode = GetU32(fields + 16);
        e.size = GetU64(fields + 20);
        e.device = GetU64(fields + 28);
        e.inode = GetU64(fields + 36);
        if (GetU32(fields + 44) != Crc(record.data(), record.size()) || e.modifiedNanoseconds < 0 ||
            e.modifiedNanoseconds > 999999999) {
            Damaged();
        }
        e.path = UnderBase(relative);
        out_.entries.push_back(std::move(e));
    }

    void ReadTailEntry() {
        std::string record = "T";
        const std::string relative = LengthAndText(record, kMaxPath);
        unsigned char fields[8 + 8 + 4 + 8 + 4];
        if (!Exact(fields, sizeof fields)) Damaged();
        record.append(reinterpret_cast<char*>(fields), sizeof fields);
        ArchiveEntry e;
        e.tailOnly = true;
        e.modifiedSeconds = static_cast<int64_t>(GetU64(fields));
        e.modifiedNanoseconds = static_cast<int64_t>(GetU64(fields + 8));
        e.mode = GetU32(fields + 16);
        e.size = GetU64(fields + 20);
        const uint32_t length = GetU32(fields + 28);
        if (length != std::min<uint64_t>(e.size, out_.header.tailBytes)) Damaged();
        e.tail.assign(length, '\0');
        unsigned char crc[4];
        if (!Exact(e.tail.data(), length) || !Exact(crc, 4)) Damaged();
        record += e.tail;
        if (GetU32(crc) != Crc(record.data(), record.size()) || e.modifiedNanoseconds < 0 ||
            e.modifiedNanoseconds > 999999999) {
            Damaged();
        }
        e.path = UnderBase(relative);
        out_.entries.push_back(std::move(e));
    }

    // Grows a buffer to what an entry needs, at most one chunk: small entries, the common case,
    // then cost no megabyte of zero-filling each.
    static void Reserve(std::string& buffer, uint64_t wanted) {
        const std::size_t size = wanted < kChunk ? static_cast<std::size_t>(wanted) : kChunk;
        if (buffer.size() < size) buffer.resize(size);
    }

    template <class Emit>
    void Stored(uint64_t left, Emit& emit) {
        Reserve(in_, left);
        while (left > 0) {
            const std::size_t n = left < in_.size() ? static_cast<std::size_t>(left) : in_.size();
            if (!Exact(in_.data(), n)) Damaged();
            emit(in_.data(), n);
            left -= n;
        }
    }

    template <class Emit>
    void Inflated(uint64_t left, uint64_t size, Emit& emit) {
        Reserve(in_, left);
        // Room for the whole content and one byte more, so an overrun shows at once.
        Reserve(outBytes_, std::min<uint64_t>(size, kChunk) + 1);
        z_stream z{};
        if (inflateInit(&z) != Z_OK) Damaged();
        std::unique_ptr<z_stream, int (*)(z_stream*)> guard(&z, inflateEnd);
        int rc = Z_OK;
        while (rc != Z_STREAM_END) {
            if (z.avail_in == 0) {
                if (left == 0) Damaged();
                const std::size_t n =
                    left < in_.size() ? static_cast<std::size_t>(left) : in_.size();
                if (!Exact(in_.data(), n)) Damaged();
                left -= n;
                z.next_in = reinterpret_cast<Bytef*>(in_.data());
                z.avail_in = static_cast<uInt>(n);
            }
            z.next_out = reinterpret_cast<Bytef*>(outBytes_.data());
            z.avail_out = static_cast<uInt>(outBytes_.size());
            rc = inflate(&z, Z_NO_FLUSH);
            if (rc != Z_OK && rc != Z_STREAM_END) Damaged();
            emit(outBytes_.data(), outBytes_.size() - z.avail_out);
        }
        if (left != 0 || z.avail_in != 0) Damaged();
    }

    // The link and rename records at the start of `rest`; returns how many bytes they take. One
    // cut short cannot be told from a damaged one: the archive is refused.
    std::size_t ReadRenames(const std::string& rest) {
        const auto* p = reinterpret_cast<const unsigned char*>(rest.data());
        const std::size_t n = rest.size();
        std::size_t at = 0;
        while (at < n && rest[at] == 'K') {
            if (out_.header.kind != SnapshotKind::Linked || n - at < 13 + kTagSize) Damaged();
            const uint32_t number = GetU32(p + at + 1);
            if (GetU32(p + at + 9) != Crc(p + at, 9) || number >= out_.entries.size()) Damaged();
            ChainedTag(p + at, 13);
            ArchiveEntry& e = out_.entries[number];
            if (!e.linked || e.linkTaken) Damaged();
            e.linkTaken = true;
            e.linkedChecksum = GetU32(p + at + 5);
            at += 13 + kTagSize;
        }
        while (at < n && rest[at] == 'R') {
            if (out_.header.kind != SnapshotKind::Names) Damaged();
            std::size_t next = at + 1;
            std::string names[2];
            for (std::string& name : names) {
                if (n - next < 4) Damaged();
                const uint32_t len = GetU32(p + next);
                if (len == 0 || len > kMaxPath || n - next - 4 < len) Damaged();
                name.assign(rest.data() + next + 4, len);
                next += 4 + len;
            }
            if (n - next < 12 + kTagSize) Damaged();
            const uint64_t inode = GetU64(p + next);
            if (GetU32(p + next + 8) != Crc(p + at, next + 8 - at)) Damaged();
            ChainedTag(p + at, next + 12 - at);
            // A run renames a file within its folder: a record that moves one elsewhere is
            // none of ours.
            if (FolderOf(names[0]) != FolderOf(names[1])) Damaged();
            out_.renames.push_back({UnderBase(names[0]), UnderBase(names[1]), inode});
            at = next + 12 + kTagSize;
        }
        return at;
    }

    // The optional section after the end record. Cut short or damaged, it counts as missing;
    // anything but a section there is a damaged archive.
    void ReadAfterRun() {
        std::string rest(buffer_ + pos_, len_ - pos_);  // what the buffer holds already
        pos_ = len_;
        char buffer[65536];
        for (;;) {
            const ssize_t got = ReadFull(fd_, buffer, sizeof buffer);
            if (got < 0) Damaged();
            rest.append(buffer, static_cast<std::size_t>(got));
            if (got < static_cast<ssize_t>(sizeof buffer)) break;
            if (rest.size() > (uint64_t{1} << 30)) Damaged();
        }
        const std::size_t renames = ReadRenames(rest);
        out_.endOfRenames = out_.endOfEntries + renames;
        rest.erase(0, renames);
        if (rest.empty()) return;
        if (rest[0] != 'S') Damaged();
        const auto* p = reinterpret_cast<const unsigned char*>(rest.data());
        const std::size_t n = rest.size() >= kTagSize ? rest.size() - kTagSize : 0;
        if (n < 9 || GetU32(p + n - 4) != Crc(p, n - 4)) {
            // Cut short by a kill while it was written; in a names snapshot, whose section is one
            // small write, it is damage (a rename record's tag with one bit flipped reads 'S').
            if (out_.header.kind == SnapshotKind::Names) Damaged();
            return;
        }
        ChainedTag(p, n);
        std::size_t at = 5;
        const uint32_t count = GetU32(p + 1);
        std::vector<FileState> states;
        for (uint32_t i = 0; i < count; ++i) {
            if (n - 4 - at < 4) Damaged();
            const uint32_t len = GetU32(p + at);
            at += 4;
            if (len == 0 || len > kMaxPath ||
                n - 4 - at < len + 1 + 8 + 8 + 8 + sizeof(FileState::digest))
                Damaged();
            FileState s;
            s.path.assign(rest.data() + at, len);
            at += len;
            s.exists = p[at] != 0;
            s.size = GetU64(p + at + 1);
            s.modifiedSeconds = static_cast<int64_t>(GetU64(p + at + 9));
            s.modifiedNanoseconds = static_cast<int64_t>(GetU64(p + at + 17));
            std::memcpy(s.digest.data(), p + at + 25, s.digest.size());
            at += 25 + s.digest.size();
            if (!IsCleanAbsolute(s.path) || p[at - 25 - s.digest.size()] > 1) Damaged();
            states.push_back(std::move(s));
        }
        if (at != n - 4) Damaged();
        out_.afterRun = std::move(states);
        out_.afterRunRecorded = true;
    }

    std::string path_;
    bool contents_;
    IEntrySink* sink_;
    int fd_;
    std::optional<UserSecret> key_;  // when verifying
    std::optional<ArchiveMac> mac_;  // of the bytes up to the end record, when verifying
    Tag lastTag_{};                  // the tag the next record chains on
    uint64_t offset_ = 0;
    char buffer_[65536];
    std::size_t pos_ = 0, len_ = 0;
    ArchiveContents out_;
    std::string in_, outBytes_;
};

}  // namespace

ArchiveHeader ReadHeader(int fd, const std::string& path) {
    ArchiveHeader header;
    uint64_t offset = 0;
    bool older = false;
    if (::lseek(fd, 0, SEEK_SET) != 0 || !ParseHeader(fd, header, offset, older)) {
        throw UndoArchiveError(kCannotReadArchive, path);
    }
    return header;
}

int OpenArchive(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat st;
    if (fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) return fd;
    if (fd >= 0) ::close(fd);
    throw UndoArchiveError(kCannotReadArchive, path);
}

bool SealArchive(int fd, uint64_t end, const UserSecret& key) {
    Tag tag;
    return PrefixTag(fd, end, key, tag) &&
           PWriteAll(fd, tag.data(), tag.size(), static_cast<off_t>(end));
}

std::string AfterRunSection(const std::vector<FileState>& states, const UserSecret& key,
                            const Tag& previous) {
    std::string section = "S";
    PutU32(section, static_cast<uint32_t>(states.size()));
    for (const FileState& s : states) {
        PutU32(section, static_cast<uint32_t>(s.path.size()));
        section += s.path;
        section += static_cast<char>(s.exists ? 1 : 0);
        PutU64(section, s.size);
        PutU64(section, static_cast<uint64_t>(s.modifiedSeconds));
        PutU64(section, static_cast<uint64_t>(s.modifiedNanoseconds));
        section.append(reinterpret_cast<const char*>(s.digest.data()), s.digest.size());
    }
    PutU32(section, Crc(section.data(), section.size()));
    const Tag tag = ChainTag(key, previous, section.data(), section.size());
    section.append(reinterpret_cast<const char*>(tag.data()), tag.size());
    return section;
}

ArchiveContents ReadArchive(int fd, const std::string& path, const ReadOptions& options) {
    return Reader(fd, path, options).Read();
}

ArchiveContents ReadArchive(const std::string& path, bool contents, IEntrySink* sink) {
    Fd in(OpenArchive(path));
    return Reader(in.fd, path, {contents, sink, /*verify=*/contents}).Read();
}

}  // namespace tavrik::archive
