#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace tavrik::bench {

// Fills `root` with 50 folders of 10 subfolders of `perFolder` empty pages each (50,000 files
// with the default), plus a hidden folder the walks must leave out.
inline int MakeFolderTree(const std::string& root, int perFolder = 100) {
    int made = 0;
    for (int a = 0; a < 50; ++a) {
        for (int b = 0; b < 10; ++b) {
            const std::string folder =
                root + "/part" + std::to_string(a) + "/chapter" + std::to_string(b);
            std::filesystem::create_directories(folder);
            for (int c = 0; c < perFolder; ++c) {
                const std::string file = folder + "/page" + std::to_string(c) + ".htm";
                const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
                if (fd >= 0) ::close(fd), ++made;
            }
        }
    }
    std::filesystem::create_directories(root + "/.cache");
    ::close(::open((root + "/.cache/skip.htm").c_str(), O_WRONLY | O_CREAT, 0644));
    return made;
}

}  // namespace tavrik::bench
