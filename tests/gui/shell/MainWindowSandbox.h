#pragma once

#include <QDir>
#include <QString>

#include "TestFiles.h"
#include "platform/ProgramFolder.h"
#include "shell/TFormMain.h"
#include "shell/TMVCheckFileList.h"

namespace tavrik::test {

// Where a main window under test lives: a home folder (its settings and data folders set in the
// environment), a program folder for the filter lists the test writes, and a folder for the
// test's files; all of it removed, and the environment restored, with the sandbox.
struct MainWindowSandbox {
    TempDir home, program, files;
    ScopedEnv config{"XDG_CONFIG_HOME", home / "config"};
    ScopedEnv data{"XDG_DATA_HOME", home / "data"};

    MainWindowSandbox() {
        QDir().mkpath(QString::fromStdString(home / "config"));
        SetProgramFolder(program.Path());
    }
};

// The row of the window's file list that shows `name`; -1 when none does.
inline int RowOfName(const TFormMain& window, const QString& name) {
    auto* model = window.FileList()->Model();
    for (int r = 0; r < model->rowCount(); ++r) {
        if (model->index(r, 0).data().toString() == name) return r;
    }
    return -1;
}

}  // namespace tavrik::test
