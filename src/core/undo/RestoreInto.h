#pragma once

// An undo under a folder the user names (`undo --into DIR`): every path of the archive is taken
// relative to its base folder and put under that folder instead, so nothing outside it is touched.

#include <string>

#include "undo/ArchiveFormat.h"
#include "undo/ArchiveRestore.h"

namespace tavrik::restore {

using archive::ArchiveContents;
using archive::IEntrySink;

// The folder a restore goes under, resolved (its own path may hold links; nothing under it is
// followed), or empty for the files' own places. Throws "Overwriting file failed (REASON)"
// naming it when it is missing or no folder.
std::string IntoFolder(const RestoreOptions& options);

// Every path of the archive put under `into`; the state after the run, which is of the files at
// their own places, is dropped.
void Reroot(ArchiveContents& contents, const std::string& into);

// A restore under a folder the user named compares nothing with the run: a file already there
// is the conflict ("already in the folder").
void CheckEntryInto(const ArchiveEntry& e, RestorePlan& plan);

// Passes the entries on to another sink under the folder named by the user.
class RerootingSink : public IEntrySink {
public:
    RerootingSink(IEntrySink& inner, std::string into) : inner_(inner), into_(std::move(into)) {}
    void SetBase(const std::string& base) { base_ = base; }
    void Begin(const ArchiveEntry& e) override { inner_.Begin(Moved(e)); }
    void Data(const char* data, std::size_t n) override { inner_.Data(data, n); }
    void End(const ArchiveEntry& e) override { inner_.End(Moved(e)); }

private:
    ArchiveEntry Moved(const ArchiveEntry& e) const;
    IEntrySink& inner_;
    std::string into_, base_;
};

}  // namespace tavrik::restore
