#pragma once

#include <QString>

class QBoxLayout;
class QDialog;
class QPushButton;

namespace tavrik {

// The buttons at the foot of every dialog: "&OK" (default), "&Cancel" (rejects, as Escape does)
// and, for a dialog with a help page, "&Help", right-aligned in that order; an operation
// dialog's "Preview" stands apart on the left.
struct DialogButtonRow {
    QPushButton* preview = nullptr;  // nullptr unless asked for
    QPushButton* ok = nullptr;
    QPushButton* cancel = nullptr;
    QPushButton* help = nullptr;  // nullptr when the dialog has no help page
    QBoxLayout* layout = nullptr;
};

// Makes the row in `dialog`. Call it after the dialog's own fields are made, so the tab order
// runs through the fields first and ends with the buttons. OK is left for the dialog to wire;
// Help is made only when `withHelp`, Preview (left for the dialog to wire) only when
// `withPreview`: its access key is the first letter of "Preview" that no other control of the
// dialog uses, so Alt+P is never taken from a field.
DialogButtonRow MakeDialogButtonRow(QDialog* dialog, bool withHelp, bool withPreview = false);

}  // namespace tavrik
