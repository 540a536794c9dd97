/*
 * Builds a modal dialog with a picture on the left and, on the right, the product name in a larger
 * bold font, a short description, and an OK button that closes it with accept.
 */
#include "shell/TFormAbout.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "shell/AppPictures.h"

namespace tavrik {

TFormAbout::TFormAbout(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("About"));
    setModal(true);
    auto* layout = new QHBoxLayout(this);
    auto* picture = new QLabel(this);
    picture->setPixmap(AboutPicture());
    layout->addWidget(picture);
    auto* right = new QVBoxLayout;
    auto* name = new QLabel(QStringLiteral("Morvantis Tavrik 6.6"), this);
    QFont f = name->font();
    f.setBold(true);
    // The name is drawn at 1.4 times the default point size; 9 pt becomes 12.6 pt.
    f.setPointSizeF(f.pointSizeF() * 1.4);
    name->setFont(f);
    right->addWidget(name);
    right->addWidget(new QLabel(
        QStringLiteral("Batch operations on web pages, images,\naudio tags and file names."),
        this));
    right->addStretch();
    auto* ok = new QPushButton(QStringLiteral("&OK"), this);
    // As the default button, OK answers the Enter key.
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    right->addWidget(ok, 0, Qt::AlignRight);
    layout->addLayout(right);
}

}  // namespace tavrik
