/*
 * Turns command-line arguments into a startup request and applies it to the main window. Arguments
 * are resolved against the working folder and sorted into a folder, existing files and missing
 * names; files then fix the folder and the mode, found by testing each file name against every
 * mode's default filter masks. Applying switches mode, shows the folder, ticks the files and opens
 * the first.
 */
#include "shell/StartupArguments.h"

#include <QDir>
#include <QFileInfo>

#include "platform/FileMask.h"
#include "platform/ProgramFolder.h"
#include "shell/FileListModel.h"
#include "shell/FileListing.h"
#include "shell/TFormMain.h"
#include "shell/TMVCheckFileList.h"

namespace tavrik {

namespace {

// Generic is the last tab index; ModeOfFile never tests its masks and falls back to it.
constexpr int kGenericMode = kModeCount - 1;

bool MatchesAny(const QString& name, const QString& masks) {
    for (const std::string& mask : SplitMasks(masks.toStdString())) {
        try {
            // FileMask can throw on a malformed mask; the catch skips only that mask, so the rest
            // are still tried.
            if (FileMask(mask).Matches(name.toStdString())) return true;
        } catch (const std::exception&) {
            // A malformed mask in a filter file takes nothing; the file list reports it.
        }
    }
    return false;
}

// The first mode before Generic whose default filter takes the file, else Generic.
int ModeOfFile(const QString& path, const ModeMasks& masks) {
    const QString name = QFileInfo(path).fileName();
    for (int i = 0; i < kGenericMode; ++i) {
        if (MatchesAny(name, masks[i])) return i;
    }
    return kGenericMode;
}

}  // namespace

StartupRequest ReadStartupArguments(const QStringList& args, const QString& workingFolder,
                                    const ModeMasks& masks) {
    StartupRequest r;
    bool optionsEnded = false;
    for (const QString& arg : args) {
        if (!optionsEnded && arg == QLatin1String("--")) {
            optionsEnded = true;
            continue;
        }
        // Before "--" a lone "-" still counts as a path; after it, dashed arguments are paths too.
        // The error return keeps what earlier arguments filled in.
        if (!optionsEnded && arg.startsWith('-') && arg != QLatin1String("-")) {
            r.error = QStringLiteral("unknown option %1").arg(arg);
            return r;
        }
        const QFileInfo info(QDir(workingFolder), arg);
        const QString path = QDir::cleanPath(info.absoluteFilePath());
        if (info.isDir()) {
            // A folder is kept only when no folder or file came before it.
            if (r.folder.isEmpty() && r.files.isEmpty()) r.folder = path;
        } else if (info.exists()) {
            r.files << path;
        } else {
            r.missing << arg;
        }
    }
    if (!r.files.isEmpty()) {
        // Files decide the folder shown; a folder named as well is left aside.
        r.folder = QFileInfo(r.files.first()).absolutePath();
        r.modeIndex = ModeOfFile(r.files.first(), masks);
        for (const QString& f : r.files) {
            // Two files that only tab 0's masks take give 0; a third that none take makes it
            // kGenericMode.
            if (ModeOfFile(f, masks) != r.modeIndex) r.modeIndex = kGenericMode;
        }
    }
    return r;
}

ModeMasks DefaultModeMasks() {
    ModeMasks masks;
    for (int i = 0; i < kModeCount; ++i) {
        const auto lines = ReadFilterFile(DataFolder() + "/" + ModeAtTab(i).filterFile);
        if (!lines.empty()) masks[i] = QString::fromStdString(lines.front().masks);
    }
    return masks;
}

void ApplyStartupRequest(TFormMain& window, const StartupRequest& request) {
    if (request.modeIndex >= 0) {
        const FileMode mode = ModeAtTab(request.modeIndex).mode;
        if (mode != window.Modes().Current()) window.Modes().Request(mode);
    }
    if (!request.folder.isEmpty()) window.SelectFolder(request.folder);
    for (const QString& file : request.files) window.Ticking().CheckFile(file.toStdString());
    FileListModel* model = window.FileList()->Model();
    model->AllTicksChanged();
    if (request.files.isEmpty()) return;
    const std::string first = request.files.first().toStdString();
    // The first file is matched by exact full path; if no listed row has it, nothing is selected
    // or opened.
    for (int row = 0; row < model->rowCount(); ++row) {
        if (model->FullPath(row) == first) {
            window.FileList()->SelectRow(row);
            window.Files().OpenSelectedFile(false);
            break;
        }
    }
}

}  // namespace tavrik
