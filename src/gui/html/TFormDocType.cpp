/*
 * Offers DOCTYPE statements from the "DOCTYPE" list file in an editable combo and sends the shown
 * text, picked or typed, to the "doctype" operation.
 */
#include "html/TFormDocType.h"

#include <QComboBox>
#include <QLabel>
#include <QVBoxLayout>

#include "html/HeadBodyOperations.h"
#include "html/ListFileCombo.h"

namespace tavrik {

TFormDocType::TFormDocType(const GuiContext& context, QWidget* parent)
    : TOperationDialog(context, "doctype", "addchangedoctype", parent),
      combo_(new QComboBox(this)) {
    setWindowTitle(tr("DOCTYPE Statement"));
    combo_->setObjectName("ComboDOCTYPE");
    combo_->setEditable(true);
    // With NoInsert, a statement the user types is sent as it stands but never joins the combo's
    // list.
    combo_->setInsertPolicy(QComboBox::NoInsert);
    combo_->setMinimumWidth(480);
    auto* label = new QLabel(tr("New DOCTYPE statement:"), this);
    label->setBuddy(combo_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(combo_);
    layout->addStretch(1);
    layout->addLayout(ButtonRow());
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TFormDocType::Reset() {
    FillFromListFile(combo_, "DOCTYPE");
}

bool TFormDocType::Accept() {
    std::string lines;
    AddLine(lines, DocTypeKeys::kDocType, combo_->currentText());
    return Run(lines);
}

}  // namespace tavrik
