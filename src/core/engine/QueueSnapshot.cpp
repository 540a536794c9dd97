// The undo snapshot of a pass: asked for once, before the first file, of the kind the pass
// needs (names only for the renaming passes, else what the operation declared).
#include "engine/Queue.h"

namespace tavrik {

void TQueue::TakeSnapshot(const PassStyle& style) {
    snapshotTaken_ = false;
    if (style.description.empty() || !snapshots_ || options_.dryRun) return;
    SnapshotRequest request;
    request.description = style.description;
    request.kind = style.renames ? SnapshotKind::Names : snapshotKind_;
    request.tailBytes = style.renames ? 0 : snapshotTail_;
    snapshots_->TakeSnapshot(request);
    snapshotTaken_ = true;
}

}  // namespace tavrik
