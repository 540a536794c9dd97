#pragma once

#include <sys/stat.h>

namespace tavrik {

// What identifies a file's content as it was read: the same inode with the same size and
// modification time. A rewrite compares it with the file just before it replaces the file, so
// a file saved or deleted by another program meanwhile is not overwritten or re-created.
struct FileStamp {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};

    static FileStamp Of(const struct stat& st) {
        return {st.st_dev, st.st_ino, st.st_size, st.st_mtim};
    }
    bool Matches(const struct stat& st) const {
        return st.st_dev == device && st.st_ino == inode && st.st_size == size &&
               st.st_mtim.tv_sec == modified.tv_sec && st.st_mtim.tv_nsec == modified.tv_nsec;
    }
};

}  // namespace tavrik
