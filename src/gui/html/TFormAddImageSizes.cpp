/*
 * Two checkboxes choose whether width, height or both are added; Reset ticks both. Accept writes
 * each as a Flag value and runs the operation, and SetFixedSize keeps the dialog at its layout's
 * size.
 */
#include "html/TFormAddImageSizes.h"
#include "html/ConversionOperations.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QVBoxLayout>

namespace tavrik {

TFormAddImageSizes::TFormAddImageSizes(const GuiContext& context, QWidget* parent)
    : TOperationDialog(context, "add-image-sizes", "addimagesizes", parent) {
    setWindowTitle(tr("Add Image Sizes"));
    auto* group = new QGroupBox(tr("Sizes to Add"), this);
    checkWidth_ = new QCheckBox(tr("&Width"), group);
    checkHeight_ = new QCheckBox(tr("H&eight"), group);
    checkWidth_->setObjectName("CheckWidth");
    checkHeight_->setObjectName("CheckHeight");
    auto* inner = new QVBoxLayout(group);
    inner->addWidget(checkWidth_);
    inner->addWidget(checkHeight_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(ButtonRow());
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TFormAddImageSizes::Reset() {
    checkWidth_->setChecked(true);
    checkHeight_->setChecked(true);
}

bool TFormAddImageSizes::Accept() {
    std::string lines;
    // Both keys are written every time, whether or not they are ticked.
    AddLine(lines, AddImageSizesKeys::kWidth, Flag(checkWidth_->isChecked()));
    // An unticked height is written as "0": left out, the row's default would tick it again.
    AddLine(lines, AddImageSizesKeys::kHeight, Flag(checkHeight_->isChecked()));
    return Run(lines);
}

}  // namespace tavrik
