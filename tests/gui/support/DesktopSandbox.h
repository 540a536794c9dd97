#pragma once

#include <QDir>
#include <QString>
#include <string>
#include <string_view>

#include "TestFiles.h"
#include "platform/ProgramFolder.h"

namespace tavrik::test {

// How a sandbox lays out the program's folder.
enum class ProgramLayout {
    Beside,     // as built or copied: the data files lie in the program folder itself
    Installed,  // <prefix>/bin/tavrik, its data files in <prefix>/share/tavrik
};

// Where a desktop test runs: a home folder (HOME, and its settings, data and cache folders set in
// the environment), a program folder, and a folder for the test's files. All of it is removed,
// and the environment and the program folder restored, with the sandbox.
struct DesktopSandbox {
    TempDir home, program, files;
    ScopedEnv homeVariable{"HOME", home.Path()};
    ScopedEnv config{"XDG_CONFIG_HOME", home / "config"};
    ScopedEnv data{"XDG_DATA_HOME", home / "data"};
    ScopedEnv cache{"XDG_CACHE_HOME", home / "cache"};

    // Beside: `program` is the program folder. Installed: `program` is the prefix, holding
    // usr/bin/tavrik and the data folder usr/share/tavrik.
    explicit DesktopSandbox(ProgramLayout layout = ProgramLayout::Beside) {
        QDir().mkpath(QString::fromStdString(home / "config"));
        if (layout == ProgramLayout::Installed) {
            // The program counts as installed once its prefix holds the shared data folder.
            WriteFile(program / "usr/bin/tavrik", "");
            QDir().mkpath(QString::fromStdString(program / "usr/share/tavrik"));
            dataFolder_ = program / "usr/share/tavrik";
            SetProgramFolder(program / "usr/bin");
        } else {
            dataFolder_ = program.Path();
            SetProgramFolder(program.Path());
        }
    }
    ~DesktopSandbox() { SetProgramFolder(previousProgramFolder_); }
    DesktopSandbox(const DesktopSandbox&) = delete;
    DesktopSandbox& operator=(const DesktopSandbox&) = delete;

    // Path of a data file the program reads (a filter or list file, the navigation images).
    std::string DataFile(std::string_view name) const {
        return dataFolder_ + "/" + std::string(name);
    }
    // The folder of the test's files, and the path of a name in it.
    QString FilesFolder() const { return QString::fromStdString(files.Path()); }
    QString FilePath(const QString& name) const { return FilesFolder() + "/" + name; }

private:
    std::string previousProgramFolder_ = ProgramFolder();
    std::string dataFolder_;
};

}  // namespace tavrik::test
