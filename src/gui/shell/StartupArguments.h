#pragma once

#include <QString>
#include <QStringList>
#include <array>

#include "shell/ModeTable.h"

namespace tavrik {

class TFormMain;

// What the desktop program was asked to open: `tavrik [FOLDER|FILE...]`.
struct StartupRequest {
    QString folder;       // the folder to show; empty keeps the last one used
    QStringList files;    // absolute paths of the files to tick, in the order given
    int modeIndex = -1;   // the mode that fits the files; -1 keeps the last one used
    QStringList missing;  // arguments that name no file or folder
    QString error;        // a usage error; empty when the arguments made sense
};

// The masks of each mode's default filter (the first line of its filter file), by tab index.
using ModeMasks = std::array<QString, kModeCount>;

// Reads the arguments after the program name; relative paths are taken against
// `workingFolder`. A folder is shown as it is; files are ticked, their folder (the first
// file's) is shown, and the mode is the one whose default filter takes every file, else
// Generic. "--" ends the options; any other argument starting with "-" is a usage error.
StartupRequest ReadStartupArguments(const QStringList& args, const QString& workingFolder,
                                    const ModeMasks& masks);

// The default filters of the filter files in the program's data folder.
ModeMasks DefaultModeMasks();

// Switches the window to the request's mode, shows its folder, ticks its files and selects
// the first one in the list.
void ApplyStartupRequest(TFormMain& window, const StartupRequest& request);

}  // namespace tavrik
