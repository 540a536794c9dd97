#pragma once

#include <QString>
#include <optional>

#include "engine/OperationTable.h"

namespace tavrik {

// One file mode of the main window: its tab, letter, filter file and editor name.
struct ModeInfo {
    FileMode mode;
    const char* caption;      // tab caption ("Images")
    char letter;              // stored in GENERAL/FILEMODE
    const char* filterFile;   // "imagefilters.txt"
    const char* editorTitle;  // "Image Editor"
};

inline constexpr int kModeCount = 4;

// The mode on a tab, by tab position (an index out of range gives the first mode).
const ModeInfo& ModeAtTab(int tabIndex);
// A mode's row.
const ModeInfo& ModeInfoOf(FileMode mode);
// The tab position of a mode.
int TabOf(FileMode mode);
// The mode of a letter stored in GENERAL/FILEMODE; nothing for any other character.
std::optional<FileMode> ModeOfLetter(char letter);

}  // namespace tavrik
