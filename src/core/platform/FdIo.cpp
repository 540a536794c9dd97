/*
 * Wraps read and write on file descriptors so callers get whole transfers: the loops resume after
 * short transfers and after EINTR, and any other error ends the call.
 */
#include "platform/FdIo.h"

#include <cerrno>
#include <cstring>

namespace tavrik {

bool WriteAll(int fd, const void* data, size_t n) {
    const char* p = static_cast<const char*>(data);
    while (n > 0) {
        ssize_t w = ::write(fd, p, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += w;
        // A short write is not an error: the rest is written from where it stopped.
        n -= static_cast<size_t>(w);
    }
    return true;
}

bool PWriteAll(int fd, const void* data, size_t n, off_t at) {
    const char* p = static_cast<const char*>(data);
    while (n > 0) {
        // pwrite leaves the descriptor's file position alone, so the offset is advanced here
        // instead.
        ssize_t w = ::pwrite(fd, p, n, at);
        if (w < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += w;
        at += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

ssize_t ReadFull(int fd, void* data, size_t n) {
    char* p = static_cast<char*>(data);
    size_t got = 0;
    while (got < n) {
        ssize_t r = ::read(fd, p + got, n - got);
        if (r < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        // Zero bytes read is the end of the file: the count so far is returned, possibly less than
        // n.
        if (r == 0) break;
        got += static_cast<size_t>(r);
    }
    return static_cast<ssize_t>(got);
}

std::string SystemReason(int error) {
    return std::strerror(error);
}

}  // namespace tavrik
