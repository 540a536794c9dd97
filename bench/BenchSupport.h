#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>

namespace tavrik::bench {

// A scratch folder under $TMPDIR, removed with everything in it at the end of the benchmark.
struct Scratch {
    std::string path;
    Scratch() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "tavrik-bench-XXXXXX").string();
        path = mkdtemp(pattern.data());
    }
    ~Scratch() { std::filesystem::remove_all(path); }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
};

}  // namespace tavrik::bench
