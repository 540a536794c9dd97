#include "shell/ModeTable.h"

#include <QFileInfo>

namespace tavrik {

namespace {

const ModeInfo kModes[kModeCount] = {
    {FileMode::Images, "Images", 'I', "imagefilters.txt", "Image Editor"},
    {FileMode::Audio, "Audio", 'A', "audiofilters.txt", "Audio Editor"},
    {FileMode::Websites, "Websites", 'W', "webfilters.txt", "Web Editor"},
    {FileMode::Generic, "Generic", 'G', "genericfilters.txt", "Generic Editor"},
};

}  // namespace

const ModeInfo& ModeAt(int index) {
    return kModes[(index >= 0 && index < kModeCount) ? index : 0];
}

int ModeIndexOfLetter(char letter) {
    for (int i = 0; i < kModeCount; ++i) {
        if (kModes[i].letter == letter) return i;
    }
    return -1;
}

QString EditorCaption(int modeIndex, const QString& currentFile) {
    QString caption = QStringLiteral(" ") + QString::fromLatin1(ModeAt(modeIndex).editorTitle);
    if (!currentFile.isEmpty())
        caption += QStringLiteral(" - ") + QFileInfo(currentFile).fileName();
    return caption;
}

}  // namespace tavrik
