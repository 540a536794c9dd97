#include "files/TFormChangeFileExtensions.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "Operations.h"
#include "engine/OperationTable.h"
#include "engine/ParamBlock.h"
#include "renaming/RenamingOperations.h"

namespace tavrik {

namespace {
const char* const kCommand = "change-file-extensions";
}

TFormChangeFileExtensions::TFormChangeFileExtensions(GuiContext context, QWidget* parent)
    : QDialog(parent), context_(std::move(context)) {
    setWindowTitle(QStringLiteral("Change File Extensions"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    auto* targetLabel = new QLabel(QStringLiteral("&Target Extension:"), this);
    EditTarget = new QLineEdit(this);
    targetLabel->setBuddy(EditTarget);
    layout->addWidget(targetLabel);
    layout->addWidget(EditTarget);
    layout->addWidget(new QLabel(QStringLiteral("NOTE: DO NOT INCLUDE PERIOD"), this));

    auto* group = new QGroupBox(QStringLiteral("Files to change extension of"), this);
    auto* groupLayout = new QVBoxLayout(group);
    RadioAllFiles = new QRadioButton(QStringLiteral("&All Files"), group);
    RadioFilesWithExtension = new QRadioButton(QStringLiteral("Files with &Extension"), group);
    EditOldExtension = new QLineEdit(group);
    groupLayout->addWidget(RadioAllFiles);
    groupLayout->addWidget(RadioFilesWithExtension);
    groupLayout->addWidget(EditOldExtension);
    layout->addWidget(group);
    // Typing an old extension means only those files are meant.
    connect(EditOldExtension, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (!text.isEmpty()) RadioFilesWithExtension->setChecked(true);
    });

    auto* buttons = new QDialogButtonBox(this);
    ButtonOK = buttons->addButton(QStringLiteral("&OK"), QDialogButtonBox::AcceptRole);
    ButtonCancel = buttons->addButton(QStringLiteral("&Cancel"), QDialogButtonBox::RejectRole);
    ButtonHelp = buttons->addButton(QStringLiteral("&Help"), QDialogButtonBox::HelpRole);
    ButtonOK->setDefault(true);
    layout->addWidget(buttons);
    connect(ButtonOK, &QPushButton::clicked, this, &TFormChangeFileExtensions::Ok);
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ButtonHelp, &QPushButton::clicked, this, [this] {
        if (context_.showHelp) context_.showHelp(QStringLiteral("changefileextensions"));
    });
}

void TFormChangeFileExtensions::showEvent(QShowEvent* event) {
    RadioAllFiles->setChecked(true);
    EditTarget->clear();
    EditOldExtension->clear();
    EditTarget->setFocus();
    QDialog::showEvent(event);
}

std::string TFormChangeFileExtensions::Block() const {
    const std::string mask = RadioAllFiles->isChecked()
                                 ? std::string("*.*")
                                 : "*." + EditOldExtension->text().toStdString();
    std::string lines;
    AppendParam(lines, ChangeExtensionKeys::kMask, mask);
    AppendParam(lines, ChangeExtensionKeys::kExtension, EditTarget->text().toStdString());
    return BuildBlock(*Operations().Find(kCommand), lines);
}

void TFormChangeFileExtensions::Ok() {
    const std::string block = Block();
    accept();
    context_.runOperation(*Operations().Find(kCommand), block);
}

}  // namespace tavrik
