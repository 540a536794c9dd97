/*
 * Asks for a whole number of levels, 0 to 100, for the "decrease-reference-level" operation and
 * sends it as decimal text. Reset sets the count back to 0.
 */
#include "html/TFormDecreaseReferenceLevel.h"
#include "html/ConversionOperations.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

namespace tavrik {

TFormDecreaseReferenceLevel::TFormDecreaseReferenceLevel(const GuiContext& context, QWidget* parent)
    : TOperationDialog(context, "decrease-reference-level", "decreasereferencelevel", parent),
      editLevels_(new QSpinBox(this)) {
    setWindowTitle(tr("Decrease Reference Level"));
    editLevels_->setObjectName("EditLevels");
    // The spin box keeps its value inside this range, so Accept never sees a negative count or one
    // above 100.
    editLevels_->setRange(0, 100);
    auto* note =
        new QLabel(tr("This tool adjusts relative references such as \"style/style.css\" to "
                      "\"../style/style.css\""),
                   this);
    auto* label = new QLabel(tr("&Number of levels to demote:"), this);
    label->setBuddy(editLevels_);
    auto* row = new QHBoxLayout;
    row->addWidget(label);
    row->addWidget(editLevels_);
    row->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(note);
    layout->addLayout(row);
    layout->addLayout(ButtonRow());
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TFormDecreaseReferenceLevel::Reset() {
    editLevels_->setValue(0);
}

bool TFormDecreaseReferenceLevel::Accept() {
    std::string lines;
    // For example, a spin box set to 2 gives the value "2".
    AddLine(lines, DecreaseLevelKeys::kLevels, QString::number(editLevels_->value()));
    return Run(lines);
}

}  // namespace tavrik
