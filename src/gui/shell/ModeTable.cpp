/*
 * Holds the fixed table of the main window's file modes in tab order and looks rows up by tab
 * position, by mode and by stored letter. Unknown tab positions and modes fall back to the first
 * row, Images.
 */
#include "shell/ModeTable.h"

namespace tavrik {

namespace {

// In tab order.
const ModeInfo kModes[kModeCount] = {
    {FileMode::Images, "Images", 'I', "imagefilters.txt", "Image Editor"},
    {FileMode::Audio, "Audio", 'A', "audiofilters.txt", "Audio Editor"},
    {FileMode::Websites, "Websites", 'W', "webfilters.txt", "Web Editor"},
    {FileMode::Generic, "Generic", 'G', "genericfilters.txt", "Generic Editor"},
};

}  // namespace

const ModeInfo& ModeAtTab(int tabIndex) {
    return kModes[(tabIndex >= 0 && tabIndex < kModeCount) ? tabIndex : 0];
}

int TabOf(FileMode mode) {
    for (int i = 0; i < kModeCount; ++i) {
        if (kModes[i].mode == mode) return i;
    }
    return 0;
}

const ModeInfo& ModeInfoOf(FileMode mode) {
    return kModes[TabOf(mode)];
}

std::optional<FileMode> ModeOfLetter(char letter) {
    for (const ModeInfo& m : kModes) {
        // Letters match exactly, so 'i' finds no mode while 'I' finds Images.
        if (m.letter == letter) return m.mode;
    }
    return std::nullopt;
}

}  // namespace tavrik
