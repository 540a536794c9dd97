/*
 * Computes and checks the keyed BLAKE2b tags that vouch for undo archives, with the user's key
 * loaded once per key path. ArchiveMac hashes bytes fed in pieces. ChainTag tags an appended
 * record over the previous tag and the record, and PrefixTag tags a file's first bytes, read in
 * place. TagBefore fetches a stored tag and TagMatches compares it in constant time.
 */
#include "undo/ArchiveMac.h"

#include <unistd.h>

#include <algorithm>
#include <mutex>
#include <optional>

#include "platform/FdIo.h"
#include "platform/ProgramFolder.h"
#include "undo/ArchiveRecords.h"

namespace tavrik::archive {

std::string ArchiveKeyPath() {
    return UserDataFolder() + "/undo.key";
}

UserSecret ArchiveKey() {
    // Kept by path: the data folder may change (tests, embedders), the key file rarely does.
    static std::mutex mutex;
    static std::string cachedPath;
    static std::optional<UserSecret> cached;
    const std::string path = ArchiveKeyPath();
    std::lock_guard lock(mutex);
    // An empty cache or a changed data folder reloads the key; when loading gives nothing, nothing
    // is kept, so the next call tries again before throwing.
    if (!cached || cachedPath != path) {
        cached = LoadOrCreateUserSecret(path);
        cachedPath = path;
    }
    if (!cached) throw UndoArchiveError(kKeyRefused, path);
    return *cached;
}

ArchiveMac::ArchiveMac(const UserSecret& key) {
    // Lets libsodium pick its fastest BLAKE2b for this processor (once; later calls are cheap).
    static const int ready = ::sodium_init();
    (void)ready;
    crypto_generichash_init(&state_, key.data(), key.size(), kTagSize);
}

void ArchiveMac::Update(const void* data, std::size_t n) {
    crypto_generichash_update(&state_, static_cast<const unsigned char*>(data), n);
}

Tag ArchiveMac::Current() const {
    // Finalising consumes the state, so a copy is finalised and Update can still go on after.
    crypto_generichash_state copy = state_;
    Tag tag;
    crypto_generichash_final(&copy, tag.data(), tag.size());
    return tag;
}

Tag ChainTag(const UserSecret& key, const Tag& previous, const void* record, std::size_t n) {
    ArchiveMac mac(key);
    mac.Update(previous.data(), previous.size());
    mac.Update(record, n);
    return mac.Current();
}

bool PrefixTag(int fd, uint64_t length, const UserSecret& key, Tag& tag) {
    ArchiveMac mac(key);
    std::string buffer(1 << 20, '\0');
    uint64_t at = 0;
    while (at < length) {
        const std::size_t want =
            static_cast<std::size_t>(std::min<uint64_t>(buffer.size(), length - at));
        const ssize_t got = ::pread(fd, buffer.data(), want, static_cast<off_t>(at));
        // A read error, or end of file before `length`, fails rather than tagging fewer bytes;
        // e.g. a length of 2 MiB + 5 is read as 1 MiB, 1 MiB, then 5 bytes.
        if (got <= 0) return false;
        mac.Update(buffer.data(), static_cast<std::size_t>(got));
        at += static_cast<uint64_t>(got);
    }
    tag = mac.Current();
    return true;
}

bool TagBefore(int fd, uint64_t end, Tag& tag) {
    // For an end of 100 the tag is bytes 68 to 99; an end under 32 has no tag before it.
    return end >= kTagSize &&
           ::pread(fd, tag.data(), kTagSize, static_cast<off_t>(end - kTagSize)) ==
               static_cast<ssize_t>(kTagSize);
}

bool TagMatches(const Tag& tag, const unsigned char* stored) {
    return ::sodium_memcmp(tag.data(), stored, kTagSize) == 0;
}

}  // namespace tavrik::archive
