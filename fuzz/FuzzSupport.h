#pragma once

// Small helpers shared by the fuzz targets.

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tavrik::fuzz {

// The input cut into pieces at NUL bytes; pieces past the last are empty.
class Pieces {
public:
    Pieces(const uint8_t* data, size_t size) : rest_(reinterpret_cast<const char*>(data), size) {}
    std::string Next() {
        const size_t nul = rest_.find('\0');
        std::string piece(rest_.substr(0, nul));
        rest_ = nul == std::string_view::npos ? std::string_view() : rest_.substr(nul + 1);
        return piece;
    }
    std::string Rest() const { return std::string(rest_); }

private:
    std::string_view rest_;
};

// A file that holds the input, for readers that take a path; one per process, rewritten each
// time, in a private folder that goes when the process ends normally.
inline const std::string& InputFile(const uint8_t* data, size_t size) {
    static const std::string path = [] {
        const char* tmp = ::getenv("TMPDIR");
        std::string folder = std::string(tmp && *tmp ? tmp : "/tmp") + "/tavrik-fuzz-XXXXXX";
        if (!::mkdtemp(folder.data())) ::abort();
        static std::string keep = folder;
        ::atexit([] {
            ::unlink((keep + "/input").c_str());
            ::rmdir(keep.c_str());
        });
        return folder + "/input";
    }();
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) ::abort();
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, data + done, size - done);
        if (n <= 0) ::abort();
        done += static_cast<size_t>(n);
    }
    ::close(fd);
    return path;
}

}  // namespace tavrik::fuzz
