#pragma once

#include <QString>

namespace tavrik {

// Whether the desktop's trash can take the file: the home trash on the file's own file system,
// or a trash folder at the top of the file system it lives on (as the freedesktop.org trash
// asks). Where there is none, deleting the file removes it for good.
bool TrashAvailableFor(const QString& path);

// Moves the file to the trash; false when it could not.
bool MoveFileToTrash(const QString& path);

}  // namespace tavrik
