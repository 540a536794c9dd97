#pragma once

// A secret known only to the user: 32 random bytes in a file only the user may read.

#include <array>
#include <optional>
#include <string>

namespace tavrik {

using UserSecret = std::array<unsigned char, 32>;

// The secret held in the file at `path`, created first (32 random bytes, mode 0600, created
// exclusively, its folder made for the user alone) when there is none. Nothing is returned when
// it cannot be made or read, or the file is not one only the user controls: not a regular
// file, owned by another user, readable or writable by others, or not exactly 32 bytes. A
// secret others could read or replace would let them forge what it vouches for.
std::optional<UserSecret> LoadOrCreateUserSecret(const std::string& path);

}  // namespace tavrik
