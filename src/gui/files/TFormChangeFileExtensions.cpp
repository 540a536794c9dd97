/*
 * Collects a target extension and a choice of which files get it, then hands both to the operation
 * as parameter lines. The constructor builds the form and registers the two edits under the keys
 * EXTENSION and MASK through NameField. Reset returns the form to "All Files" with both edits
 * empty. Accept turns the radio choice into a wildcard mask and passes the mask and the extension
 * to Run, returning its result.
 */
#include "files/TFormChangeFileExtensions.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include "Operations.h"
#include "engine/OperationTable.h"
#include "engine/ParamBlock.h"
#include "renaming/RenamingOperations.h"

namespace tavrik {

TFormChangeFileExtensions::TFormChangeFileExtensions(const GuiContext& context, QWidget* parent)
    : TOperationDialog(context, "change-file-extensions", "changefileextensions", parent) {
    setWindowTitle(QStringLiteral("Change File Extensions"));
    auto* layout = new QVBoxLayout(this);
    auto* targetLabel = new QLabel(QStringLiteral("&Target Extension:"), this);
    editTarget_ = new QLineEdit(this);
    editTarget_->setObjectName("EditTarget");
    targetLabel->setBuddy(editTarget_);
    layout->addWidget(targetLabel);
    layout->addWidget(editTarget_);
    // The period matters for the old extension, because Accept puts "*." in front of it itself:
    // typing ".mp3" there would give the mask "*..mp3".
    layout->addWidget(new QLabel(QStringLiteral("NOTE: DO NOT INCLUDE PERIOD"), this));

    auto* group = new QGroupBox(QStringLiteral("Files to change extension of"), this);
    auto* groupLayout = new QVBoxLayout(group);
    radioAllFiles_ = new QRadioButton(QStringLiteral("&All Files"), group);
    radioFilesWithExtension_ = new QRadioButton(QStringLiteral("Files with &Extension"), group);
    editOldExtension_ = new QLineEdit(group);
    radioAllFiles_->setObjectName("RadioAllFiles");
    radioFilesWithExtension_->setObjectName("RadioFilesWithExtension");
    editOldExtension_->setObjectName("EditOldExtension");
    groupLayout->addWidget(radioAllFiles_);
    groupLayout->addWidget(radioFilesWithExtension_);
    groupLayout->addWidget(editOldExtension_);
    layout->addWidget(group);
    // The mask follows the radio button the user chose, never what was typed.
    layout->addLayout(ButtonRow());
    NameField("EXTENSION", targetLabel->text(), editTarget_);
    NameField("MASK", radioFilesWithExtension_->text(), editOldExtension_);
}

void TFormChangeFileExtensions::Reset() {
    // With All Files selected, Accept builds "*.*" and ignores whatever is in the old-extension
    // edit.
    radioAllFiles_->setChecked(true);
    editTarget_->clear();
    editOldExtension_->clear();
}

bool TFormChangeFileExtensions::Accept() {
    // The mask comes from the radio buttons only. All Files gives "*.*". Otherwise "*." is put
    // before the typed text, so "mp3" gives "*.mp3" and an empty edit gives "*.".
    const std::string mask = radioAllFiles_->isChecked()
                                 ? std::string("*.*")
                                 : "*." + editOldExtension_->text().toStdString();
    std::string lines;
    AppendParam(lines, ChangeExtensionKeys::kMask, mask);
    // The target extension is sent exactly as typed, with no period added or removed.
    AppendParam(lines, ChangeExtensionKeys::kExtension, editTarget_->text().toStdString());
    return Run(lines);
}

}  // namespace tavrik
