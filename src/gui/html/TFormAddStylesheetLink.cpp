/*
 * Builds a style element from a location and a type, and runs the operation with that element, the
 * location and the IntelliReference flag. LocationChanged allows the IntelliReference box only
 * while the location names an existing regular file. It runs on every change to the location text,
 * including the one Browse makes, and again from Reset.
 */
#include "html/TFormAddStylesheetLink.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "html/HeadBodyOperations.h"
#include "platform/SafeFile.h"

namespace tavrik {

TFormAddStylesheetLink::TFormAddStylesheetLink(const GuiContext& context, QWidget* parent)
    : TOperationDialog(context, "add-stylesheet-link", "addstylesheetlink", parent),
      editLocation_(new QLineEdit(this)),
      buttonBrowse_(new QPushButton(tr("&Browse..."), this)),
      editType_(new QLineEdit(this)),
      checkIntelli_(new QCheckBox(tr("Use &IntelliReference"), this)) {
    setWindowTitle(tr("Add Stylesheet Link"));
    editLocation_->setObjectName("EditLocation");
    editType_->setObjectName("EditType");
    checkIntelli_->setObjectName("CheckUseIntelliReference");
    buttonBrowse_->setAutoDefault(false);
    editLocation_->setMinimumWidth(300);

    auto* grid = new QGridLayout;
    auto* labelLocation = new QLabel(tr("&Location:"), this);
    labelLocation->setBuddy(editLocation_);
    NameField("LOCATION", labelLocation->text(), editLocation_);
    auto* labelType = new QLabel(tr("T&ype:"), this);
    labelType->setBuddy(editType_);
    grid->addWidget(labelLocation, 0, 0);
    grid->addWidget(editLocation_, 0, 1);
    grid->addWidget(buttonBrowse_, 0, 2);
    grid->addWidget(labelType, 1, 0);
    grid->addWidget(editType_, 1, 1);
    grid->addWidget(checkIntelli_, 2, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(ButtonRow());
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Typing, Browse and Reset all change the text, so each one re-checks the IntelliReference
    // box.
    connect(editLocation_, &QLineEdit::textChanged, this, &TFormAddStylesheetLink::LocationChanged);
    connect(buttonBrowse_, &QPushButton::clicked, this, [this] {
        const QString file = QFileDialog::getOpenFileName(
            this, tr("Open"), editLocation_->text(),
            tr("Cascading Stylesheets (*.css);;XSL Stylesheets (*.xsl);;All Files (*)"));
        // Cancelling the file dialog leaves the location as it was.
        if (!file.isEmpty()) editLocation_->setText(file);
    });
}

void TFormAddStylesheetLink::LocationChanged() {
    // IntelliReference needs a real file to point at; without one the box is cleared and off.
    const bool exists = RegularFileExists(editLocation_->text().toStdString());
    if (!exists) checkIntelli_->setChecked(false);
    checkIntelli_->setEnabled(exists);
}

void TFormAddStylesheetLink::Reset() {
    editLocation_->clear();
    // The type starts as "text/css" after each Reset.
    editType_->setText("text/css");
    checkIntelli_->setChecked(false);
    // Clearing an already empty location emits no textChanged, so the check is run directly here.
    LocationChanged();
}

bool TFormAddStylesheetLink::Accept() {
    const bool intelli = checkIntelli_->isChecked();
    QString element = "<style";
    // With location "css/site.css" and type "text/css", an unticked box gives <style
    // href="css/site.css" type="text/css">. A ticked box puts "?" in place of the href. The real
    // location is still sent separately.
    element += intelli ? QString(" href=\"?\"") : " href=\"" + editLocation_->text() + "\"";
    element += " type=\"" + editType_->text() + "\">";
    std::string lines;
    AddLine(lines, StylesheetKeys::kNewStyle, element);
    AddLine(lines, StylesheetKeys::kLocation, editLocation_->text());
    AddLine(lines, StylesheetKeys::kIntelliReference, Flag(intelli));
    return Run(lines);
}

}  // namespace tavrik
