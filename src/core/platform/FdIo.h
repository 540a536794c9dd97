#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <cstddef>
#include <string>

namespace tavrik {

// Closes a file descriptor when it goes out of scope.
struct Fd {
    int fd = -1;
    explicit Fd(int f) : fd(f) {}
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
};

// Writes all n bytes, retrying short writes and interruptions; false on an error.
bool WriteAll(int fd, const void* data, size_t n);
// As WriteAll, at a file offset.
bool PWriteAll(int fd, const void* data, size_t n, off_t at);
// Reads up to n bytes, fewer only at the end of the file; -1 on an error.
ssize_t ReadFull(int fd, void* data, size_t n);

// The system's wording of an error number ("No space left on device").
std::string SystemReason(int error);

}  // namespace tavrik
