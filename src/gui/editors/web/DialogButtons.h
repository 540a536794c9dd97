#pragma once

#include <QDialog>
#include <QPushButton>

namespace tavrik {

// The "&OK" (default) and "&Cancel" buttons of a small dialog, wired to accept and reject.
struct DialogButtons {
    QPushButton* ok;
    QPushButton* cancel;
};

// Creates the two buttons in `dialog`; the caller places them in its layout.
DialogButtons MakeDialogButtons(QDialog* dialog);

}  // namespace tavrik
