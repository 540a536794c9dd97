/*
 * Builds a dialog's OK and Cancel buttons, parented to that dialog and connected to its accept and
 * reject slots.
 */
#include "editors/web/DialogButtons.h"

namespace tavrik {

DialogButtons MakeDialogButtons(QDialog* dialog) {
    auto* ok = new QPushButton(QDialog::tr("&OK"), dialog);
    auto* cancel = new QPushButton(QDialog::tr("&Cancel"), dialog);
    ok->setObjectName("ButtonOK");
    cancel->setObjectName("ButtonCancel");
    ok->setDefault(true);
    // Cancel cannot become the default button when it takes focus, so Enter still triggers OK.
    cancel->setAutoDefault(false);
    QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    return {ok, cancel};
}

}  // namespace tavrik
