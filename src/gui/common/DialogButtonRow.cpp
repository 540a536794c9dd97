#include "common/DialogButtonRow.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>

namespace tavrik {

DialogButtonRow MakeDialogButtonRow(QDialog* dialog, bool withHelp) {
    DialogButtonRow row;
    row.ok = new QPushButton(QDialog::tr("&OK"), dialog);
    row.cancel = new QPushButton(QDialog::tr("&Cancel"), dialog);
    row.ok->setObjectName("ButtonOK");
    row.cancel->setObjectName("ButtonCancel");
    row.ok->setDefault(true);
    row.ok->setAutoDefault(true);
    row.cancel->setAutoDefault(false);
    QObject::connect(row.cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    row.layout = new QHBoxLayout;
    row.layout->addStretch(1);
    row.layout->addWidget(row.ok);
    row.layout->addWidget(row.cancel);
    if (withHelp) {
        row.help = new QPushButton(QDialog::tr("&Help"), dialog);
        row.help->setObjectName("ButtonHelp");
        row.help->setAutoDefault(false);
        row.layout->addWidget(row.help);
    }
    return row;
}

}  // namespace tavrik
