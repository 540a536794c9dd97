/*
 * Ticks or unticks a folder's matching files in a TQueue: TickFilesUnder walks the folder, then
 * either adds the found paths or removes them in one sweep, and reports counts together with the
 * folders that could not be read.
 */
#include "shell/FolderTicks.h"

#include <unordered_set>

namespace tavrik {

int AddToQueue(TQueue& queue, const std::vector<std::string>& paths) {
    // Counted from the queue's size before and after, so paths Add does not take in are not
    // counted.
    const int before = queue.Count();
    for (const std::string& path : paths) queue.Add(path);
    return queue.Count() - before;
}

int RemoveFromQueue(TQueue& queue, const std::vector<std::string>& paths) {
    // Only queued paths are kept, and the set counts a path listed twice once.
    std::unordered_set<std::string> leaving;
    for (const std::string& path : paths) {
        if (queue.Contains(path)) leaving.insert(path);
    }
    if (leaving.empty()) return 0;
    std::vector<std::string> staying;
    staying.reserve(queue.Count() - leaving.size());
    for (const std::string& path : queue.Files()) {
        if (leaving.count(path) == 0) staying.push_back(path);
    }
    // Clearing and re-adding keeps the remaining paths in their old order.
    queue.Clear();
    AddToQueue(queue, staying);
    return static_cast<int>(leaving.size());
}

FolderTickResult TickFilesUnder(TQueue& queue, const std::string& folder,
                                const std::vector<std::string>& masks, bool tick) {
    // The walk runs before the queue is touched.
    FolderWalkResult walk = FilesMatchingUnder(folder, masks);
    FolderTickResult result;
    result.found = static_cast<int>(walk.files.size());
    result.changed = tick ? AddToQueue(queue, walk.files) : RemoveFromQueue(queue, walk.files);
    result.unreadable = std::move(walk.unreadable);
    return result;
}

}  // namespace tavrik
