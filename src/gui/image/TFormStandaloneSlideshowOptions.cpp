/*
 * Edits the auto-advance flag and its seconds of a SlideShowSettings in a modal dialog. Edit
 * copies the settings into the controls, runs exec and writes them back only on acceptance. OnOK
 * lets the dialog accept only when the seconds text passes CheckIntegerField, so the ParseInteger
 * in Edit reads checked text.
 */
#include "image/TFormStandaloneSlideshowOptions.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "base/NumberText.h"
#include "common/DialogButtonRow.h"
#include "image/ImageOperationRun.h"

namespace tavrik {

TFormStandaloneSlideshowOptions::TFormStandaloneSlideshowOptions(const GuiContext& context,
                                                                 QWidget* parent)
    : QDialog(parent), context_(context) {
    setWindowTitle(tr("Options"));
    setModal(true);
    autoAdvance_ = new QCheckBox(tr("&Automatically advance through pictures"), this);
    secondsLabel_ = new QLabel(tr("&Seconds:"), this);
    seconds_ = new QLineEdit(this);
    secondsLabel_->setBuddy(seconds_);
    // The seconds row follows the checkbox: its label and field are enabled only while
    // auto-advance is checked.
    connect(autoAdvance_, &QCheckBox::toggled, this,
            &TFormStandaloneSlideshowOptions::UpdateEnabled);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(autoAdvance_);
    auto* secondsRow = new QHBoxLayout;
    secondsRow->addSpacing(20);
    secondsRow->addWidget(secondsLabel_);
    secondsRow->addWidget(seconds_);
    layout->addLayout(secondsRow);
    const DialogButtonRow row = MakeDialogButtonRow(this, /*withHelp=*/false);
    // OK goes to OnOK rather than accepting directly, so invalid seconds keep the dialog open.
    connect(row.ok, &QPushButton::clicked, this, &TFormStandaloneSlideshowOptions::OnOK);
    layout->addLayout(row.layout);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TFormStandaloneSlideshowOptions::UpdateEnabled() {
    secondsLabel_->setEnabled(autoAdvance_->isChecked());
    seconds_->setEnabled(autoAdvance_->isChecked());
}

bool TFormStandaloneSlideshowOptions::Edit(SlideShowSettings& s) {
    autoAdvance_->setChecked(s.autoAdvance);
    seconds_->setText(QString::number(s.advanceSeconds));
    // QCheckBox emits toggled only on a change, so setting the same value as last time would leave
    // the row's enabled state stale; this call brings it in line either way.
    UpdateEnabled();
    if (exec() != QDialog::Accepted) return false;
    s.autoAdvance = autoAdvance_->isChecked();
    // The text was checked by CheckIntegerField in OnOK before the dialog could be accepted.
    s.advanceSeconds = ParseInteger(seconds_->text().toStdString());
    return true;
}

void TFormStandaloneSlideshowOptions::OnOK() {
    // The seconds are read even while the box is off, as they are kept for the next time.
    if (CheckIntegerField(context_, seconds_, tr("Seconds:"), seconds_->text())) accept();
}

}  // namespace tavrik
