#include "platform/RenameDurability.h"

#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>

#include <atomic>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>

namespace tavrik {

namespace {

constexpr long kTmpfsMagic = 0x01021994;
constexpr long kRamfsMagic = 0x858458f6;

// -1: the file system decides; 0: never sync; 1: always sync.
std::atomic<int> gForced{-1};

bool HasOption(std::string_view options, std::string_view option) {
    size_t start = 0;
    while (start <= options.size()) {
        size_t end = options.find(',', start);
        if (end == std::string_view::npos) end = options.size();
        if (options.substr(start, end - start) == option) return true;
        start = end + 1;
    }
    return false;
}

struct MountOf {
    std::string type;
    std::string options;
};

// The type and super block options of the mount of `device`, from /proc/self/mountinfo ("36
// 35 8:1 / / rw,relatime shared:1 - ext4 /dev/vda1 rw,errors=remount-ro"); empty when not
// found.
MountOf FindMount(dev_t device) {
    std::ifstream mountinfo("/proc/self/mountinfo");
    const std::string wanted = std::to_string(major(device)) + ":" + std::to_string(minor(device));
    for (std::string line; std::getline(mountinfo, line);) {
        std::istringstream fields(line);
        std::string id, parent, numbers;
        fields >> id >> parent >> numbers;
        if (numbers != wanted) continue;
        const size_t dash = line.find(" - ");
        if (dash == std::string::npos) return {};
        std::istringstream rest(line.substr(dash + 3));
        MountOf mount;
        std::string source;
        rest >> mount.type >> source >> mount.options;
        return mount;
    }
    return {};
}

}  // namespace

bool ReplacingRenameKeepsData(std::string_view type, std::string_view options) {
    if (type == "tmpfs" || type == "ramfs" || type == "btrfs") return true;
    if (type != "ext4" && type != "ext3") return false;
    return !HasOption(options, "noauto_da_alloc") && !HasOption(options, "data=writeback");
}

bool ReplacingRenameKeepsData(int fd, dev_t device) {
    const int forced = gForced.load();
    if (forced >= 0) return forced == 0;
    static std::mutex mutex;
    static std::map<dev_t, bool> known;
    std::lock_guard<std::mutex> lock(mutex);
    auto it = known.find(device);
    if (it != known.end()) return it->second;
    const MountOf mount = FindMount(device);
    bool keeps = ReplacingRenameKeepsData(mount.type, mount.options);
    // A device missing from the mount table (a private namespace, no /proc): memory-backed
    // file systems are still told by their magic number.
    struct statfs fs {};
    if (mount.type.empty() && ::fstatfs(fd, &fs) == 0) {
        keeps = fs.f_type == kTmpfsMagic || fs.f_type == kRamfsMagic;
    }
    known.emplace(device, keeps);
    return keeps;
}

void ForceSyncBeforeRename(std::optional<bool> forced) {
    gForced = forced ? (*forced ? 1 : 0) : -1;
}

}  // namespace tavrik
