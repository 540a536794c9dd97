// Discarding the links of an archive no longer needed. Removing them frees the old content of
// every file a run replaced, which costs the file system more than the run's renames did; so the
// folder is first renamed aside ("NAME.links.old", a name no archive reads) and removed by a
// thread of its own while the run goes on. Whatever carries that name is garbage: a removal cut
// short by a kill leaves only that, and the next discard at the same archive path clears it.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

#include "undo/ArchiveLinks.h"
#include "undo/UndoArchive.h"

namespace tavrik {

namespace archive {

int OpenLinkFolder(const std::string& folder) {
    const int fd =
        ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat st;
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
        (st.st_mode & 022) == 0) {
        return fd;
    }
    ::close(fd);
    errno = EPERM;
    return -1;
}

void CheckLinkFolders(const std::string& archivePath) {
    const std::string store = LinkStoreOf(archivePath);
    for (const std::string& folder : {store, store + ".new", store + ".old"}) {
        const int fd = OpenLinkFolder(folder);
        if (fd >= 0) {
            ::close(fd);
        } else if (errno != ENOENT) {
            throw UndoArchiveError(kNotLinkFolder, folder);
        }
    }
}

bool IsLinkName(const char* name) {
    if (name[0] == '\0' || (name[0] == '0' && name[1] != '\0')) return false;
    for (const char* c = name; *c; ++c) {
        if (*c < '0' || *c > '9') return false;
    }
    return std::strlen(name) <= 10;
}

void RemoveLinkFolder(const std::string& folder) {
    // Opened without following a link: a link planted under the folder's name would otherwise
    // have every file of the folder it points to deleted.
    const int fd = OpenLinkFolder(folder);
    if (fd < 0) return;
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return;
    }
    while (const dirent* item = ::readdir(dir)) {
        if (IsLinkName(item->d_name)) ::unlinkat(::dirfd(dir), item->d_name, 0);
    }
    ::closedir(dir);
    ::rmdir(folder.c_str());  // fails, as it should, when anything else is left in it
}

}  // namespace archive

using namespace archive;

namespace {

// Removes the folders handed to it, one after another, on a thread started when needed. Waits
// for the last one when the process ends, so a normal exit leaves nothing behind.
class LinkFolderRemover {
public:
    ~LinkFolderRemover() {
        {
            std::lock_guard lock(mutex_);
            closing_ = true;
        }
        wake_.notify_all();
        if (worker_.joinable()) worker_.join();
    }

    void Remove(std::string folder) {
        {
            std::lock_guard lock(mutex_);
            queue_.push_back(std::move(folder));
            if (!worker_.joinable()) worker_ = std::thread([this] { Work(); });
        }
        wake_.notify_all();
    }

    void WaitUntilDone() {
        std::unique_lock lock(mutex_);
        done_.wait(lock, [this] { return queue_.empty() && !busy_; });
    }

private:
    void Work() {
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return closing_ || !queue_.empty(); });
            if (queue_.empty()) return;  // closing, nothing left
            const std::string folder = std::move(queue_.front());
            queue_.pop_front();
            busy_ = true;
            lock.unlock();
            RemoveLinkFolder(folder);
            lock.lock();
            busy_ = false;
            done_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_, done_;
    std::deque<std::string> queue_;
    bool busy_ = false, closing_ = false;
    std::thread worker_;
};

LinkFolderRemover& Remover() {
    static LinkFolderRemover remover;
    return remover;
}

}  // namespace

namespace archive {

void DiscardLinkFolder(const std::string& folder) {
    const std::string aside = folder + ".old";
    // Only a folder of ours is moved aside: a link or a file under the name stays as it is.
    const int fd = OpenLinkFolder(folder);
    if (fd < 0) return;
    ::close(fd);
    if (::rename(folder.c_str(), aside.c_str()) != 0) {
        if (errno == ENOENT) return;  // no links
        // The name aside is taken: by a folder still being removed, or left by a kill.
        Remover().WaitUntilDone();
        RemoveLinkFolder(aside);
        if (::rename(folder.c_str(), aside.c_str()) != 0) {
            RemoveLinkFolder(folder);  // the slow way, at once
            return;
        }
    }
    Remover().Remove(aside);
}

}  // namespace archive

void WaitForDiscardedLinks() {
    Remover().WaitUntilDone();
}

}  // namespace tavrik
