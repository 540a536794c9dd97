/*
 * Builds the Swop Filename Components dialog on TOperationDialog: a separator field and a box to
 * ignore files with more than one separator. Reset supplies the defaults, a hyphen and checked,
 * and Accept turns the two controls into parameter lines under SwopKeys and hands them to Run,
 * whose result it returns.
 */
#include "files/TFormAudioSwopFileNameComponents.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "Operations.h"
#include "engine/OperationTable.h"
#include "engine/ParamBlock.h"
#include "renaming/RenamingOperations.h"

namespace tavrik {

TFormAudioSwopFileNameComponents::TFormAudioSwopFileNameComponents(const GuiContext& context,
                                                                   QWidget* parent)
    : TOperationDialog(context, "swop-filename-components", "swopfilenamecomponents", parent) {
    setWindowTitle(QStringLiteral("Swop Filename Components"));
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    auto* label = new QLabel(QStringLiteral("&Separator Character:"), this);
    editSeparator_ = new QLineEdit(this);
    editSeparator_->setObjectName("EditSeparator");
    editSeparator_->setMaximumWidth(60);
    label->setBuddy(editSeparator_);
    row->addWidget(label);
    row->addWidget(editSeparator_);
    row->addStretch();
    layout->addLayout(row);
    checkIgnoreMoreThanOne_ =
        new QCheckBox(QStringLiteral("&Ignore files with more than one separator"), this);
    checkIgnoreMoreThanOne_->setObjectName("CheckIgnoreMoreThanOne");
    layout->addWidget(checkIgnoreMoreThanOne_);
    layout->addLayout(ButtonRow());
    // Registers the separator field under the name SEPARATOR with its label's text, once the
    // layout is complete.
    NameField("SEPARATOR", label->text(), editSeparator_);
}

void TFormAudioSwopFileNameComponents::Reset() {
    editSeparator_->setText(QStringLiteral("-"));
    checkIgnoreMoreThanOne_->setChecked(true);
}

bool TFormAudioSwopFileNameComponents::Accept() {
    std::string lines;
    AppendParam(lines, SwopKeys::kSeparator, editSeparator_->text().toStdString());
    // The checkbox is written as "1" or "0", not as true or false.
    AppendParam(lines, SwopKeys::kIgnoreMoreThanOne, checkIgnoreMoreThanOne_->isChecked() ? "1" : "0");
    return Run(lines);
}

}  // namespace tavrik
