/*
 * Dialog that picks one tag name and runs the "remove-tag" operation for it. Each Reset refills
 * the editable combo from the "HTML" list file. Accept sends whatever text the combo shows, picked
 * from the list or typed, as the single tag parameter.
 */
#include "html/TFormRemoveTag.h"

#include <QComboBox>
#include <QLabel>
#include <QVBoxLayout>

#include "html/ListFileCombo.h"
#include "html/TagOperations.h"

namespace tavrik {

TFormRemoveTag::TFormRemoveTag(const GuiContext& context, QWidget* parent)
    : TOperationDialog(context, "remove-tag", "removetag", parent), comboTag_(new QComboBox(this)) {
    setWindowTitle(tr("Remove Tag"));
    comboTag_->setObjectName("ComboTag");
    comboTag_->setEditable(true);
    // NoInsert keeps typed names out of the drop-down, so the list holds only what the list file
    // supplied.
    comboTag_->setInsertPolicy(QComboBox::NoInsert);
    comboTag_->setMinimumWidth(220);
    auto* label = new QLabel(tr("Tag to Remove:"), this);
    label->setBuddy(comboTag_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(comboTag_);
    layout->addStretch(1);
    layout->addLayout(ButtonRow());
    // The fixed size constraint makes the dialog follow its size hint, so it cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    NameField("TAG", label->text(), comboTag_);
    // OK removes every tag of the box's name: a stray Enter must not run with a name the user
    // never chose.
    SetEnterNeedsFocusIn(comboTag_);
}

void TFormRemoveTag::Reset() {
    FillFromListFile(comboTag_, "HTML");
}

bool TFormRemoveTag::Accept() {
    std::string lines;
    // currentText is read, not the selected item, so a typed name that is not in the list is sent
    // as well.
    AddLine(lines, RemoveTagKeys::kTag, comboTag_->currentText());
    return Run(lines);
}

}  // namespace tavrik
