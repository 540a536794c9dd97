// The undo snapshot of a pass: asked for once, before the first file, of the kind the pass
// needs (names only for the renaming passes, else what the operation declared), or once ahead
// of a conversion's renames.
#include "engine/Queue.h"

namespace tavrik {

void TQueue::TakeSnapshot(const PassStyle& style) {
    snapshotTaken_ = false;
    if (style.description.empty() || !snapshots_ || options_.dryRun) return;
    if (snapshotAhead_) {
        snapshotAhead_ = false;
        snapshotTaken_ = true;
        return;
    }
    SnapshotRequest request;
    request.description = style.description;
    request.kind = style.renames ? SnapshotKind::Names : snapshotKind_;
    request.tailBytes = style.renames ? 0 : snapshotTail_;
    snapshots_->TakeSnapshot(request);
    snapshotTaken_ = true;
}

void TQueue::TakeSnapshotAhead(const std::string& block) {
    snapshotAhead_ = false;
    TakeSnapshot(PassStyle::FromBlock(block));
    snapshotAhead_ = snapshotTaken_;
    snapshotTaken_ = false;
}

}  // namespace tavrik
