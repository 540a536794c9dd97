#pragma once

#include <cstdint>
#include <string>

namespace tavrik {

// What an undo snapshot keeps of each file; declared by each operation, as it knows what it
// may change.
enum class SnapshotKind : std::uint8_t {
    Whole,   // the whole content, compressed (operations that may change anything)
    Tail,    // the length and the last `tailBytes` bytes (in-place edits of a file's end)
    Names,   // nothing of the content: the old and new name of every file renamed
    Linked,  // the old inode of every file the run replaces by a rename, linked just before
};

// A snapshot asked for before a pass touches its first file.
struct SnapshotRequest {
    std::string description;  // the undo caption's text ("Change ID3 Tags")
    SnapshotKind kind = SnapshotKind::Whole;
    std::uint32_t tailBytes = 0;  // for Tail
};

// The undo store as the passes see it.
class ISnapshotTaker {
public:
    virtual ~ISnapshotTaker() = default;
    // Archives every queued file under the description, before a pass touches the first one.
    virtual void Snapshot(const std::string& description) = 0;
    // A snapshot of the kind the operation declares; without an override, a whole one.
    virtual void TakeSnapshot(const SnapshotRequest& request) { Snapshot(request.description); }
    // After a names snapshot: the pass is about to rename `from` to `to` (both full paths), or
    // has just done so (a rename made outside a pass). Throws when the rename cannot be
    // recorded and must not be made.
    virtual void Renamed(const std::string& /*from*/, const std::string& /*to*/) {}
};

}  // namespace tavrik
