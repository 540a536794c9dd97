#pragma once

// The links a linked snapshot keeps beside its archive, and what its run tells of them.

#include <array>
#include <cstdint>
#include <map>
#include <string>

namespace tavrik::archive {

// The refusal of a name where a folder of links belongs that holds anything else, shown after it.
inline constexpr const char* kNotLinkFolder = "Not a folder of undo links: left as it is";

// The folder beside a linked snapshot that holds its links ("1.dat.links").
std::string LinkStoreOf(const std::string& archivePath);
// The folder of links at `folder` opened without following a link or blocking: only a folder
// of this user's that no one else may write is taken; -1 otherwise (errno ENOENT when nothing
// is there).
int OpenLinkFolder(const std::string& folder);
// Throws UndoArchiveError(kNotLinkFolder, name) when the folder of links beside the archive, or
// one of its stages (".new", ".old"), is there and not a folder OpenLinkFolder takes: nothing
// is then written or removed.
void CheckLinkFolders(const std::string& archivePath);
// True for a name our links carry: an entry number, in decimal.
bool IsLinkName(const char* name);
// Deletes a folder of links and the links in it (the entries named as entry numbers; a folder
// that also holds something else stays), now. Anything OpenLinkFolder refuses is left alone.
void RemoveLinkFolder(const std::string& folder);
// Renames a folder of links no archive needs any more aside ("NAME.old") and has it deleted in
// the background (see WaitForDiscardedLinks); a folder left aside before is deleted first.
void DiscardLinkFolder(const std::string& folder);

// The content a linked snapshot's run put in place, as its writer told it (by entry number).
struct WrittenContent {
    std::array<unsigned char, 32> digest{};  // SHA-256 (ContentDigest)
    uint64_t size = 0;
};
// What a linked snapshot's run left to record after it: what the writers told of the content
// they put in place (by entry number; none for a file no writer made a digest of), and whether
// records of links made could not be written.
struct LinkedRunNotes {
    std::map<uint32_t, WrittenContent> written;
    bool recordsLost = false;
};
// Hands over (and forgets) the notes of this archive's run.
LinkedRunNotes TakeRunNotes(const std::string& archivePath);

}  // namespace tavrik::archive
