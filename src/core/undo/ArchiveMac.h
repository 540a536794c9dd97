#pragma once

// What makes an undo archive ours: a keyed BLAKE2b-256 (libsodium's crypto_generichash) with the
// user's secret over every byte of it. The writer seals the archive up to its end record with
// one tag over all of it; every record appended later carries the tag of the previous tag and
// itself, so a run appends without reading the archive again and one killed midway leaves a
// prefix that still verifies.

#include <sodium.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/UserSecret.h"

namespace tavrik::archive {

using Tag = std::array<unsigned char, 32>;
inline constexpr std::size_t kTagSize = sizeof(Tag);

// The refusal of an archive whose tags do not hold, shown after its name.
inline constexpr const char* kUntrusted = "written by another user or changed since: not restored";
// The refusal of a key file others could read or replace, shown after its name.
inline constexpr const char* kKeyRefused =
    "The undo key must be a 32-byte file only you can read (mode 0600): no archive is trusted";

// Where the user's archive key lives: "undo.key" in the per-user data folder.
std::string ArchiveKeyPath();
// The user's archive key, made on first use; read once per key path. Throws UndoArchiveError
// (kKeyRefused, naming the key file) when it cannot be made or is not private.
UserSecret ArchiveKey();

// A tag computed over bytes handed to it in pieces.
class ArchiveMac {
public:
    explicit ArchiveMac(const UserSecret& key);
    void Update(const void* data, std::size_t n);
    // The tag of the bytes so far; more may be added after.
    Tag Current() const;

private:
    crypto_generichash_state state_;
};

// The tag of a record appended after a record whose tag is `previous`.
Tag ChainTag(const UserSecret& key, const Tag& previous, const void* record, std::size_t n);
// The tag over the first `length` bytes of the file open as `fd`; false when they cannot be read.
bool PrefixTag(int fd, uint64_t length, const UserSecret& key, Tag& tag);
// The tag that ends at `end` in the file open as `fd` (the last record's, before an append).
bool TagBefore(int fd, uint64_t end, Tag& tag);
// True when the bytes hold `tag`, compared in constant time.
bool TagMatches(const Tag& tag, const unsigned char* stored);

}  // namespace tavrik::archive
