#include "files/TFormAudioSwopFileNameComponents.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "Operations.h"
#include "engine/OperationTable.h"
#include "engine/ParamBlock.h"
#include "renaming/RenamingOperations.h"

namespace tavrik {

namespace {
const char* const kCommand = "swop-filename-components";
}

TFormAudioSwopFileNameComponents::TFormAudioSwopFileNameComponents(GuiContext context,
                                                                   QWidget* parent)
    : QDialog(parent), context_(std::move(context)) {
    setWindowTitle(QStringLiteral("Swop Filename Components"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    auto* label = new QLabel(QStringLiteral("&Separator Character:"), this);
    EditSeparator = new QLineEdit(this);
    EditSeparator->setMaximumWidth(60);
    label->setBuddy(EditSeparator);
    row->addWidget(label);
    row->addWidget(EditSeparator);
    row->addStretch();
    layout->addLayout(row);
    CheckIgnoreMoreThanOne =
        new QCheckBox(QStringLiteral("&Ignore files with more than one separator"), this);
    layout->addWidget(CheckIgnoreMoreThanOne);

    auto* buttons = new QDialogButtonBox(this);
    ButtonOK = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ButtonCancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    ButtonHelp = buttons->addButton(QStringLiteral("Help"), QDialogButtonBox::HelpRole);
    ButtonOK->setDefault(true);
    layout->addWidget(buttons);
    connect(ButtonOK, &QPushButton::clicked, this, &TFormAudioSwopFileNameComponents::Ok);
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ButtonHelp, &QPushButton::clicked, this, [this] {
        if (context_.showHelp) context_.showHelp(QStringLiteral("swopfilenamecomponents"));
    });
}

void TFormAudioSwopFileNameComponents::showEvent(QShowEvent* event) {
    EditSeparator->setText(QStringLiteral("-"));
    CheckIgnoreMoreThanOne->setChecked(true);
    QDialog::showEvent(event);
}

std::string TFormAudioSwopFileNameComponents::Block() const {
    std::string lines;
    AppendParam(lines, SwopKeys::kSeparator, EditSeparator->text().toStdString());
    AppendParam(lines, SwopKeys::kIgnoreMoreThanOne,
                CheckIgnoreMoreThanOne->isChecked() ? "1" : "0");
    return BuildBlock(*Operations().Find(kCommand), lines);
}

void TFormAudioSwopFileNameComponents::Ok() {
    const std::string block = Block();
    accept();
    context_.runOperation(*Operations().Find(kCommand), block);
}

}  // namespace tavrik
