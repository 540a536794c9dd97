#pragma once

#include <string>
#include <vector>

#include "engine/Queue.h"
#include "files/FolderWalk.h"

namespace tavrik {

// Queues the paths not queued yet, in the order given; returns how many were added.
int AddToQueue(TQueue& queue, const std::vector<std::string>& paths);

// Takes every listed path out of the queue in one sweep (removing them one by one would search
// the queue once per path); the rest keep their order. Returns how many were removed.
int RemoveFromQueue(TQueue& queue, const std::vector<std::string>& paths);

// What ticking or unticking a folder did.
struct FolderTickResult {
    int found = 0;    // files under the folder that match the masks
    int changed = 0;  // of them, newly queued (ticking) or taken out (unticking)
    std::vector<UnreadableFolder> unreadable;
};

// Ticks (queues) or unticks every file in `folder` and its subfolders whose full path matches
// one of the masks, in path order; hidden entries and linked folders are left out. Throws
// "'%s' is an invalid mask at (%d)" for a malformed mask, before the queue changes.
FolderTickResult TickFilesUnder(TQueue& queue, const std::string& folder,
                                const std::vector<std::string>& masks, bool tick);

}  // namespace tavrik
