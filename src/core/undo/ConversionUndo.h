#pragma once

// What undo does with the files a run created: a conversion's output that took the place of the
// source it removed goes once the source is back; any other new file is named and left.

#include <string>
#include <unordered_set>
#include <vector>

#include "undo/ArchiveFormat.h"
#include "undo/ArchiveRestore.h"

namespace tavrik::restore {

using archive::ArchiveContents;
using archive::IEntrySink;

// The files the run created (in the state after the run but not held by the archive). One that
// took the place of a file the run removed (a conversion's output: the same name but for its
// extension) becomes a replacement to delete while it is as the run left it, and a conflict once
// changed; any other is named in `created` and left in place.
void ClassifyCreated(const ArchiveContents& contents, const std::unordered_set<std::string>& held,
                     RestorePlan& plan);

// Deletes the outputs that took a restored file's place, each only while it is still as the
// run left it; one changed in the meantime is left and returned.
void RemoveReplacements(const RestorePlan& plan, std::vector<RestoreConflict>& left);

}  // namespace tavrik::restore
