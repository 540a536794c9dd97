/*
 * Edits the website part of a SlideShowSettings across two tabs: which file facts each page shows,
 * and the maximum width and height, resize filter and stretching of the pictures. Edit loads the
 * settings into the controls and opens on the first tab. OnOK validates both sizes before
 * accepting. Only after acceptance does Edit copy every control back, so Cancel leaves the
 * settings untouched.
 */
#include "image/TFormWebSlideShowOptions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "base/NumberText.h"
#include "common/DialogButtonRow.h"
#include "image/ImageOperationRun.h"
#include "image/TFormImageResize.h"

namespace tavrik {

TFormWebSlideShowOptions::TFormWebSlideShowOptions(const GuiContext& context, QWidget* parent)
    : QDialog(parent), context_(context) {
    setWindowTitle(tr("Options"));
    setModal(true);
    tabs_ = new QTabWidget(this);

    auto* info = new QWidget(tabs_);
    fileName_ = new QCheckBox(tr("File &Name"), info);
    fileSize_ = new QCheckBox(tr("File &Size"), info);
    dimensions_ = new QCheckBox(tr("Image &Dimensions"), info);
    auto* infoLayout = new QVBoxLayout(info);
    infoLayout->addWidget(fileName_);
    infoLayout->addWidget(fileSize_);
    infoLayout->addWidget(dimensions_);
    infoLayout->addStretch();
    tabs_->addTab(info, tr("Information to Show"));

    auto* sizes = new QWidget(tabs_);
    auto* text = new QLabel(tr("Please enter the maximum width and height of a picture. Aspect "
                               "ratios will be preserved."),
                            sizes);
    text->setWordWrap(true);
    width_ = new QLineEdit(sizes);
    height_ = new QLineEdit(sizes);
    filter_ = new QComboBox(sizes);
    // The positions in this list are the values kept in s.filter: Edit selects by index and stores
    // the current index back.
    filter_->addItems(FilterListTexts());
    stretch_ = new QCheckBox(tr("S&tretch small images"), sizes);
    auto* grid = new QGridLayout(sizes);
    // The explanation spans all three columns; rows 1 and 2 each hold a label, a field and a unit
    // label.
    grid->addWidget(text, 0, 0, 1, 3);
    grid->addWidget(new QLabel(tr("&Width:"), sizes), 1, 0);
    grid->addWidget(width_, 1, 1);
    grid->addWidget(new QLabel(tr("Pixels"), sizes), 1, 2);
    grid->addWidget(new QLabel(tr("&Height:"), sizes), 2, 0);
    grid->addWidget(height_, 2, 1);
    grid->addWidget(new QLabel(tr("Pixels"), sizes), 2, 2);
    grid->addWidget(new QLabel(tr("&Filter:"), sizes), 3, 0);
    grid->addWidget(filter_, 3, 1, 1, 2);
    grid->addWidget(stretch_, 4, 0, 1, 3);
    // An empty stretching row 5 keeps the controls at the top when the tab is taller than its
    // content.
    grid->setRowStretch(5, 1);
    tabs_->addTab(sizes, tr("Image Sizes"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs_);
    const DialogButtonRow row = MakeDialogButtonRow(this, /*withHelp=*/true);
    connect(row.ok, &QPushButton::clicked, this, &TFormWebSlideShowOptions::OnOK);
    // Help does nothing when the context carries no help callback.
    connect(row.help, &QPushButton::clicked, this, [this] {
        if (context_.showHelp) context_.showHelp(QStringLiteral("creatingslideshows"));
    });
    layout->addLayout(row.layout);
}

bool TFormWebSlideShowOptions::Edit(SlideShowSettings& s) {
    // Every Edit starts on the first tab, whichever tab was showing when the dialog last closed.
    tabs_->setCurrentIndex(0);
    fileName_->setChecked(s.showName);
    fileSize_->setChecked(s.showSize);
    dimensions_->setChecked(s.showDimensions);
    width_->setText(QString::number(s.boxWidth));
    height_->setText(QString::number(s.boxHeight));
    filter_->setCurrentIndex(s.filter);
    stretch_->setChecked(s.stretchSmall);
    if (exec() != QDialog::Accepted) return false;
    s.showName = fileName_->isChecked();
    s.showSize = fileSize_->isChecked();
    s.showDimensions = dimensions_->isChecked();
    // Both size fields passed CheckIntegerField in OnOK before acceptance, so ParseInteger reads
    // checked text.
    s.boxWidth = ParseInteger(width_->text().toStdString());
    s.boxHeight = ParseInteger(height_->text().toStdString());
    s.filter = filter_->currentIndex();
    s.stretchSmall = stretch_->isChecked();
    return true;
}

void TFormWebSlideShowOptions::OnOK() {
    // A size that is not a whole number keeps the dialog open on its tab.
    for (QLineEdit* edit : {width_, height_}) {
        // Width is checked before height and the first failure returns, so with both fields bad
        // only the width is reported and focused; fixing it and pressing OK then reports the
        // height.
        const QString label = edit == width_ ? tr("Width:") : tr("Height:");
        if (!CheckIntegerField(context_, edit, label, edit->text())) {
            tabs_->setCurrentIndex(1);
            edit->setFocus();
            return;
        }
    }
    accept();
}

}  // namespace tavrik
