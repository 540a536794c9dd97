/*
 * Lists the matching regular files under a folder for --recursive, and tells whether a path is a
 * folder. The walk skips hidden names, does not enter linked folders and sorts its result, so the
 * order does not depend on how the file system lists entries.
 */
#include "FolderWalk.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "base/Errors.h"
#include "platform/FileMask.h"

namespace tavrik {

bool IsFolder(const std::string& path) {
    std::error_code error;
    // The error_code overload turns a failed check into false rather than an exception.
    return std::filesystem::is_directory(path, error);
}

std::vector<std::string> FilesUnder(const std::string& folder, const std::string& mask) {
    namespace fs = std::filesystem;
    const FileMask compiled(mask);
    std::vector<std::string> files;
    std::error_code error;
    fs::recursive_directory_iterator it(folder, fs::directory_options::none, error);
    // One error_code is shared by the iterator and the entry queries, so any failure ends the loop
    // and reaches the Fail below.
    for (; !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        const fs::directory_entry& entry = *it;
        const std::string name = entry.path().filename().string();
        const bool isLink = entry.is_symlink(error);
        if (!name.empty() && name[0] == '.') {
            // A hidden real folder is not descended into; a hidden linked folder would not be
            // entered anyway.
            if (entry.is_directory(error) && !isLink) it.disable_recursion_pending();
            continue;
        }
        if (isLink && entry.is_directory(error)) continue;  // not followed
        // is_regular_file follows links, so a link to a matching file is listed.
        if (entry.is_regular_file(error) && compiled.Matches(name)) {
            files.push_back(entry.path().string());
        }
    }
    if (error) Fail("Could not read the folder %s: %s", {folder, error.message()});
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace tavrik
