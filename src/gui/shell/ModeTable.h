#pragma once

#include <QString>

#include "engine/OperationTable.h"

namespace tavrik {

// One file mode of the main window: its tab, letter, filter file and editor caption.
struct ModeInfo {
    FileMode mode;
    const char* caption;      // tab caption ("Images")
    char letter;              // stored in GENERAL/FILEMODE
    const char* filterFile;   // "imagefilters.txt"
    const char* editorTitle;  // "Image Editor"
};

// The four modes in tab order.
const ModeInfo& ModeAt(int index);
inline constexpr int kModeCount = 4;

// The tab index of a mode letter; -1 for any other character.
int ModeIndexOfLetter(char letter);

// The editor caption set by a mode switch: " Image Editor - name" with a current file (its name
// without the folder), " Image Editor" without.
QString EditorCaption(int modeIndex, const QString& currentFile);

}  // namespace tavrik
