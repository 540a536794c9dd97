/*
 * Computes SHA-256 digests through OpenSSL's EVP interface, either over one buffer at once or over
 * pieces fed to a ContentHasher, whose context lives in a separate State so the header needs no
 * OpenSSL types.
 */
#include "platform/ContentDigest.h"

#include <openssl/evp.h>

#include <new>

namespace tavrik {

struct ContentHasher::State {
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    ~State() { EVP_MD_CTX_free(context); }
};

ContentHasher::ContentHasher() : state_(std::make_unique<State>()) {
    // A context that could not be made or set up for SHA-256 is reported as bad_alloc, so no
    // hasher exists without a working one.
    if (!state_->context || EVP_DigestInit_ex(state_->context, EVP_sha256(), nullptr) != 1) {
        throw std::bad_alloc();
    }
}

ContentHasher::~ContentHasher() = default;

void ContentHasher::Update(const void* data, std::size_t n) {
    EVP_DigestUpdate(state_->context, data, n);
}

ContentDigestBytes ContentHasher::Final() {
    ContentDigestBytes digest{};
    unsigned int length = 0;
    EVP_DigestFinal_ex(state_->context, digest.data(), &length);
    return digest;
}

ContentDigestBytes ContentDigest(const void* data, std::size_t n) {
    ContentDigestBytes digest{};
    unsigned int length = 0;
    EVP_Digest(data, n, digest.data(), &length, EVP_sha256(), nullptr);
    return digest;
}

}  // namespace tavrik
