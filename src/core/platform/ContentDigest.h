#pragma once

// The digest that tells a file's content after a run: SHA-256, so a change made on purpose
// cannot keep it, unlike a CRC-32. SHA-256 rather than BLAKE2b for its speed: OpenSSL uses the
// processor's SHA instructions where there are some (about 1.6 GB/s on this project's
// machines, against about 0.7 GB/s for libsodium's BLAKE2b), and every page of a run is
// digested once.

#include <array>
#include <cstddef>
#include <memory>

namespace tavrik {

using ContentDigestBytes = std::array<unsigned char, 32>;

// The SHA-256 of `n` bytes.
ContentDigestBytes ContentDigest(const void* data, std::size_t n);

// A SHA-256 of bytes handed to it in pieces.
class ContentHasher {
public:
    ContentHasher();
    ~ContentHasher();
    ContentHasher(const ContentHasher&) = delete;
    ContentHasher& operator=(const ContentHasher&) = delete;
    void Update(const void* data, std::size_t n);
    ContentDigestBytes Final();

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace tavrik
