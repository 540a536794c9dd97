/*
 * Builds the Insert Image dialog and turns its fields into an image tag. Prepare must run before
 * each show, because it stores the page path that ChoosePicture uses to make the picture's
 * location relative, and it resets the fields with border "0". Browse picks a file and calls
 * ChoosePicture, which also fills width and height read from the picture itself. Tag hands all
 * five field texts unchanged to BuildImageTag.
 */
#include "editors/web/TFormInsertImage.h"

#include "common/DialogButtonRow.h"

#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "editors/web/ImageTag.h"
#include "imaging/ImageHeader.h"

namespace tavrik {

TFormInsertImage::TFormInsertImage(QWidget* parent)
    : QDialog(parent),
      editLocation_(new QLineEdit(this)),
      buttonBrowse_(new QPushButton(tr("&Browse..."), this)) {
    setWindowTitle(tr("Insert Image"));
    setModal(true);
    editLocation_->setObjectName("EditLocation");
    editLocation_->setMinimumWidth(260);
    // Without this, Browse could become the default button and Enter in a field would open the
    // file picker instead of confirming the dialog.
    buttonBrowse_->setAutoDefault(false);

    auto* dimensions = new QGroupBox(tr("Dimensions"), this);
    editWidth_ = new QLineEdit(dimensions);
    editHeight_ = new QLineEdit(dimensions);
    auto* dimensionsForm = new QFormLayout(dimensions);
    dimensionsForm->addRow(tr("&Width:"), editWidth_);
    dimensionsForm->addRow(tr("&Height:"), editHeight_);
    auto* misc = new QGroupBox(tr("Miscellaneous options"), this);
    editBorder_ = new QLineEdit(misc);
    editAlt_ = new QLineEdit(misc);
    auto* miscForm = new QFormLayout(misc);
    miscForm->addRow(tr("Bor&der:"), editBorder_);
    miscForm->addRow(tr("&Alternative text:"), editAlt_);
    editWidth_->setObjectName("EditWidth");
    editHeight_->setObjectName("EditHeight");
    editBorder_->setObjectName("EditBorder");
    editAlt_->setObjectName("EditAltText");

    const DialogButtonRow buttonRow = MakeDialogButtonRow(this, /*withHelp=*/false);
    connect(buttonRow.ok, &QPushButton::clicked, this, &QDialog::accept);

    auto* location = new QFormLayout;
    auto* locationRow = new QHBoxLayout;
    locationRow->addWidget(editLocation_, 1);
    locationRow->addWidget(buttonBrowse_);
    auto* locationLabel = new QLabel(tr("&Location:"), this);
    locationLabel->setBuddy(editLocation_);
    location->addRow(locationLabel, locationRow);
    auto* groups = new QHBoxLayout;
    groups->addWidget(dimensions);
    groups->addWidget(misc);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(location);
    layout->addLayout(groups);
    layout->addLayout(buttonRow.layout);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(buttonBrowse_, &QPushButton::clicked, this, [this] {
        const QString picture = QFileDialog::getOpenFileName(
            this, tr("Open"), QString(),
            tr("Pictures (*.gif *.jpg *.jpeg *.png *.bmp *.tif *.tiff *.tga *.pcx *.jp2 *.j2k);;"
               "All Files (*)"));
        // Cancelling the file picker yields an empty string, which leaves every field as it was.
        if (!picture.isEmpty()) ChoosePicture(picture);
    });
}

void TFormInsertImage::Prepare(const QString& webFile) {
    webFile_ = webFile;
    editLocation_->clear();
    editWidth_->clear();
    editHeight_->clear();
    editBorder_->setText("0");
    editAlt_->clear();
    editLocation_->setFocus();
}

void TFormInsertImage::ChoosePicture(const QString& picture) {
    // ImageLocation gets both the page path stored by the last Prepare and the picture's path, so
    // the location shown depends on which page the dialog was prepared for.
    const std::string path = picture.toStdString();
    editLocation_->setText(QString::fromStdString(ImageLocation(webFile_.toStdString(), path)));
    // Width and height are whatever numbers the image header readers return, written as decimal
    // text; the user can still edit them before OK.
    editWidth_->setText(QString::number(ReadImageWidth(path)));
    editHeight_->setText(QString::number(ReadImageHeight(path)));
}

QString TFormInsertImage::Tag() const {
    ImageTagValues values;
    values.location = editLocation_->text().toStdString();
    values.width = editWidth_->text().toStdString();
    values.height = editHeight_->text().toStdString();
    values.border = editBorder_->text().toStdString();
    values.alternativeText = editAlt_->text().toStdString();
    // Fields are passed as typed, empty ones included, so leaving out or checking values is up to
    // BuildImageTag.
    return QString::fromStdString(BuildImageTag(values));
}

}  // namespace tavrik
