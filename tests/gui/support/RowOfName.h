#pragma once

#include <QString>

#include "shell/TFormMain.h"
#include "shell/TMVCheckFileList.h"

namespace tavrik::test {

// The row of the window's file list that shows `name`; -1 when none does.
inline int RowOfName(const TFormMain& window, const QString& name) {
    auto* model = window.FileList()->Model();
    for (int r = 0; r < model->rowCount(); ++r) {
        if (model->index(r, 0).data().toString() == name) return r;
    }
    return -1;
}

}  // namespace tavrik::test
