/*
 * Builds, encodes and reads back the record a writer appends to a temporary before copying it over
 * a hard-linked file. The record is little-endian: magic, six 64-bit numbers, the name's length
 * and the name, then an FNV-1a checksum of all that, the record's total length and the magic
 * again, so a reader can find it from the file's end.
 */
#include "platform/CopyRecord.h"

#include <unistd.h>

#include <cstring>
#include <string_view>

#include "platform/FdIo.h"

namespace tavrik {

namespace {

constexpr std::string_view kMagic = "TVKCOPY1";
// The record's fixed fields: magic, six numbers, the name's length; then the name, a
// checksum of all that, the record's length and the magic again.
constexpr size_t kFixed = kMagic.size() + 6 * 8 + 4;
// The checksum, the record's length and the closing magic: 8 + 4 + 8 = 20 bytes; with kFixed at
// 60, a 5-byte name makes an 85-byte record.
constexpr size_t kTail = 8 + 4 + kMagic.size();
constexpr size_t kLongestName = 4096;

void PutU64(std::string& out, uint64_t v) {
    for (int i = 0; i < 8; ++i) out += static_cast<char>((v >> (8 * i)) & 0xff);
}
void PutU32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xff);
}
uint64_t GetU64(const char* p) {
    uint64_t v = 0;
    // Little-endian: the last byte is shifted in first and ends as the highest.
    for (int i = 7; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(p[i]);
    return v;
}
uint32_t GetU32(const char* p) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(p[i]);
    return v;
}

}  // namespace

CopyRecord CopyRecord::For(const struct stat& st, const std::string& name, uint64_t contentSize) {
    CopyRecord r;
    r.contentSize = contentSize;
    r.device = static_cast<uint64_t>(st.st_dev);
    r.inode = static_cast<uint64_t>(st.st_ino);
    r.size = static_cast<uint64_t>(st.st_size);
    r.modifiedSeconds = st.st_mtim.tv_sec;
    r.modifiedNanoseconds = st.st_mtim.tv_nsec;
    r.name = name;
    return r;
}

bool CopyRecord::IsTheFile(const struct stat& st) const {
    return static_cast<uint64_t>(st.st_dev) == device && static_cast<uint64_t>(st.st_ino) == inode;
}

std::string EncodeCopyRecord(const CopyRecord& r) {
    std::string out(kMagic);
    PutU64(out, r.contentSize);
    PutU64(out, r.device);
    PutU64(out, r.inode);
    PutU64(out, r.size);
    PutU64(out, static_cast<uint64_t>(r.modifiedSeconds));
    PutU64(out, static_cast<uint64_t>(r.modifiedNanoseconds));
    PutU32(out, static_cast<uint32_t>(r.name.size()));
    out += r.name;
    // The record guards against a temporary cut short or named like ours by chance, not against
    // its owner, who could write the file itself: FNV-1a is enough.
    PutU64(out, Fnv1a(out));
    // The length counts the whole record: what is built so far plus this field and the closing
    // magic; with a 5-byte name, 73 + 4 + 8 = 85.
    PutU32(out, static_cast<uint32_t>(out.size() + 4 + kMagic.size()));
    out += kMagic;
    return out;
}

std::optional<CopyRecord> ReadCopyRecord(int fd, off_t fileSize) {
    // Read backwards from the end: the tail gives the record's length, which must lie within the
    // bounds and the file; then the record is read whole, and its leading magic, name length and
    // checksum must all agree.
    if (fileSize < static_cast<off_t>(kFixed + kTail)) return std::nullopt;
    char tail[kTail];
    if (::pread(fd, tail, kTail, fileSize - static_cast<off_t>(kTail)) !=
            static_cast<ssize_t>(kTail) ||
        std::string_view(tail + 12, kMagic.size()) != kMagic) {
        return std::nullopt;
    }
    const uint32_t length = GetU32(tail + 8);
    if (length < kFixed + kTail || length > kFixed + kLongestName + kTail ||
        static_cast<off_t>(length) > fileSize) {
        return std::nullopt;
    }
    std::string bytes(length, '\0');
    if (::pread(fd, bytes.data(), length, fileSize - length) != static_cast<ssize_t>(length)) {
        return std::nullopt;
    }
    const char* p = bytes.data();
    if (std::string_view(p, kMagic.size()) != kMagic) return std::nullopt;
    // The name's length sits after the magic and the six 8-byte numbers, 8 + 48 bytes in.
    const uint32_t nameLength = GetU32(p + kMagic.size() + 48);
    if (kFixed + nameLength + kTail != length) return std::nullopt;
    const size_t checked = kFixed + nameLength;
    if (GetU64(p + checked) != Fnv1a(std::string_view(p, checked))) return std::nullopt;
    CopyRecord r;
    const char* n = p + kMagic.size();
    r.contentSize = GetU64(n);
    r.device = GetU64(n + 8);
    r.inode = GetU64(n + 16);
    r.size = GetU64(n + 24);
    r.modifiedSeconds = static_cast<int64_t>(GetU64(n + 32));
    r.modifiedNanoseconds = static_cast<int64_t>(GetU64(n + 40));
    r.name.assign(p + kFixed, nameLength);
    // The content and the record make the whole file: nothing cut, nothing added.
    if (r.contentSize + length != static_cast<uint64_t>(fileSize)) return std::nullopt;
    return r;
}

uint64_t Fnv1a(std::string_view bytes) {
    // The standard 64-bit FNV-1a offset basis and prime; each byte is XORed in before the
    // multiply.
    uint64_t h = 14695981039346656037ULL;
    for (char c : bytes) {
        h ^= static_cast<unsigned char>(c);
        h *= 1099511628211ULL;
    }
    return h;
}

}  // namespace tavrik
