/*
 * Dialog that asks for one directive key and runs the "remove-directive-code" operation with it.
 * The constructor builds a single label-and-field row above the base class's button row. Reset
 * empties the key, and Accept packs the key into one parameter line and hands it to Run.
 */
#include "html/TFormRemoveDirectiveCode.h"
#include "html/DirectiveCode.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace tavrik {

TFormRemoveDirectiveCode::TFormRemoveDirectiveCode(const GuiContext& context, QWidget* parent)
    : TOperationDialog(context, "remove-directive-code", "removedircode", parent),
      editKey_(new QLineEdit(this)) {
    setWindowTitle(tr("Remove Directive Code"));
    editKey_->setObjectName("EditKey");
    editKey_->setMinimumWidth(220);
    auto* label = new QLabel(tr("&Key:"), this);
    label->setBuddy(editKey_);
    NameField("KEY", label->text(), editKey_);
    auto* row = new QHBoxLayout;
    row->addWidget(label);
    row->addWidget(editKey_, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addLayout(ButtonRow());
    // With SetFixedSize the dialog keeps the layout's size hint, so the user cannot resize it;
    // only the key field stretches inside the row.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TFormRemoveDirectiveCode::Reset() {
    editKey_->clear();
}

// The key goes out exactly as typed: nothing here rejects an empty or blank key.
bool TFormRemoveDirectiveCode::Accept() {
    std::string lines;
    AddLine(lines, DirectiveKeys::kKey, editKey_->text());
    return Run(lines);
}

}  // namespace tavrik
