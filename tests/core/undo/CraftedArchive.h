#pragma once

// Archives written by hand, for the shapes our own writer never makes: sealed with the test's
// own key (so only the checks beyond the key are tried) or left unsealed.

#include <sodium.h>
#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "undo/ArchiveMac.h"

namespace tavrik::test {

inline std::string U32(uint32_t v) {
    return std::string(reinterpret_cast<const char*>(&v), 4);
}
inline std::string U64(uint64_t v) {
    return std::string(reinterpret_cast<const char*>(&v), 8);
}
inline uint32_t Crc(const std::string& s) {
    return static_cast<uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(s.data()), static_cast<uInt>(s.size())));
}
// The keyed BLAKE2b-256 of the bytes with the key (by default the test's own).
inline std::string KeyedTag(const std::string& bytes,
                            const UserSecret& key = archive::ArchiveKey()) {
    unsigned char tag[32];
    crypto_generichash(tag, sizeof tag, reinterpret_cast<const unsigned char*>(bytes.data()),
                       bytes.size(), key.data(), key.size());
    return std::string(reinterpret_cast<const char*>(tag), sizeof tag);
}
// A record to append after `archive`, with its tag chained on the archive's last 32 bytes.
inline std::string Chained(const std::string& archive, const std::string& record) {
    return record + KeyedTag(archive.substr(archive.size() - 32) + record);
}

struct CraftedEntry {
    std::string relative, content;
    uint32_t mode = 0644;
};

// The magic and base record of a current archive of the kind (0 whole, 1 tail, 2 names).
inline std::string CraftedHeader(const std::string& base, char kind = 0, uint32_t tailBytes = 0) {
    std::string b = "B" + U32(static_cast<uint32_t>(base.size())) + base + std::string(1, kind) +
                    U32(tailBytes);
    return "TVKUNDO4" + b + U32(Crc(b));
}
// The end record for `count` entries after `body`, sealed with the key.
inline std::string Sealed(const std::string& body, uint32_t count,
                          const UserSecret& key = archive::ArchiveKey()) {
    std::string end = "E" + U32(count);
    const std::string all = body + end + U32(Crc(end));
    return all + KeyedTag(all, key);
}
// A whole archive of stored (not compressed) entries, sealed with the key.
inline std::string CraftArchive(const std::string& base, const std::vector<CraftedEntry>& entries,
                                const UserSecret& key = archive::ArchiveKey()) {
    std::string out = CraftedHeader(base);
    for (const CraftedEntry& e : entries) {
        std::string h = "F" + U32(static_cast<uint32_t>(e.relative.size())) + e.relative +
                        U64(1000000000) + U64(0) + U32(e.mode) + U64(e.content.size()) +
                        std::string(1, '\0') + U64(e.content.size()) + U32(Crc(e.content));
        out += h + U32(Crc(h)) + e.content;
    }
    return Sealed(out, static_cast<uint32_t>(entries.size()), key);
}
// A tail entry: the file's old size and its last bytes.
inline std::string CraftedTailEntry(const std::string& relative, uint64_t size,
                                    const std::string& tail, uint32_t mode = 0644) {
    std::string r = "T" + U32(static_cast<uint32_t>(relative.size())) + relative + U64(1000000000) +
                    U64(0) + U32(mode) + U64(size) + U32(static_cast<uint32_t>(tail.size())) + tail;
    return r + U32(Crc(r));
}
// A rename record (without its tag: see Chained).
inline std::string CraftedRename(const std::string& from, const std::string& to, uint64_t inode) {
    std::string r = "R" + U32(static_cast<uint32_t>(from.size())) + from +
                    U32(static_cast<uint32_t>(to.size())) + to + U64(inode);
    return r + U32(Crc(r));
}

}  // namespace tavrik::test
