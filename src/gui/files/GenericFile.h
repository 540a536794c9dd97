#pragma once

#include <cstdint>
#include <string>

namespace tavrik {

// The four attributes the generic editor shows, in their Linux form: "Read Only" is a file
// without write permission for its owner, "Hidden" a name with a leading "."; "System File" and
// "Archive" do not exist here and are always false.
struct GenericAttributes {
    bool readOnly = false;
    bool hidden = false;
    bool system = false;
    bool archive = false;
};

// The attributes of a file as they are now.
GenericAttributes ReadGenericAttributes(const std::string& path);

// The file's last-write time in seconds since the epoch; false when it cannot be read.
bool ReadModifiedTime(const std::string& path, std::int64_t& seconds);
// Sets the last-write time (the access time is kept); false when that is refused.
bool WriteModifiedTime(const std::string& path, std::int64_t seconds);

// Gives the file another name in its folder, never replacing an existing file. False (nothing
// changed) for an empty name, a name with "/", an existing target or a refused rename.
bool RenameInFolder(const std::string& path, const std::string& newName, std::string& newPath);

// Makes the file read-only (every write permission removed) or writable (owner write
// permission added); false when refused.
bool WriteReadOnly(const std::string& path, bool readOnly);

// Applies "Hidden": adds or removes the leading "." of the name; the new path is returned in
// `path`. False when the rename was refused.
bool WriteHidden(std::string& path, bool hidden);

}  // namespace tavrik
