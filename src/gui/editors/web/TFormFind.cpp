/*
 * Provides the modal Find dialog for a QScintilla editor. Execute seeds the search text from the
 * editor's selection through Prepare, runs the dialog, and on OK hands the field values to Search,
 * which calls FindInEditor and reports a miss through the optional prompt. Prepare resets case and
 * direction on every show, so no choice carries over from the last search.
 */
#include "editors/web/TFormFind.h"

#include "common/DialogButtonRow.h"

#include <Qsci/qsciscintilla.h>

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "editors/web/EditorSearch.h"
#include "shell/GuiContext.h"

namespace tavrik {

TFormFind::TFormFind(QWidget* parent)
    : QDialog(parent),
      editFind_(new QLineEdit(this)),
      checkCase_(new QCheckBox(tr("Case &sensitive"), this)) {
    setWindowTitle(tr("Find"));
    setModal(true);
    // The hint is added to the existing flags rather than replacing them, so the usual title bar
    // and close button stay.
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
    editFind_->setObjectName("EditFind");
    checkCase_->setObjectName("CheckCaseSensitive");
    editFind_->setMinimumWidth(240);
    auto* label = new QLabel(tr("Find &what:"), this);
    label->setBuddy(editFind_);
    auto* direction = new QGroupBox(tr("Direction"), this);
    radioUp_ = new QRadioButton(tr("&Up"), direction);
    radioDown_ = new QRadioButton(tr("&Down"), direction);
    radioUp_->setObjectName("RadioUp");
    radioDown_->setObjectName("RadioDown");
    auto* directionLayout = new QHBoxLayout(direction);
    directionLayout->addWidget(radioUp_);
    directionLayout->addWidget(radioDown_);
    const DialogButtonRow buttonRow = MakeDialogButtonRow(this, /*withHelp=*/false);
    connect(buttonRow.ok, &QPushButton::clicked, this, &QDialog::accept);

    auto* findRow = new QHBoxLayout;
    findRow->addWidget(label);
    findRow->addWidget(editFind_, 1);
    auto* options = new QHBoxLayout;
    options->addWidget(checkCase_);
    options->addWidget(direction);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(findRow);
    layout->addLayout(options);
    layout->addLayout(buttonRow.layout);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TFormFind::Prepare(const QString& findText) {
    editFind_->setText(findText);
    // Selecting the seeded text lets the first keystroke replace it.
    editFind_->selectAll();
    checkCase_->setChecked(false);
    radioDown_->setChecked(true);
    editFind_->setFocus();
}

void TFormFind::Execute(QsciScintilla* editor, IPrompt* prompt) {
    Prepare(editor->selectedText());
    if (exec() == QDialog::Accepted) Search(editor, prompt);
}

bool TFormFind::Search(QsciScintilla* editor, IPrompt* prompt) {
    // The two radio buttons share the Direction box, so Qt keeps them exclusive and the Down state
    // alone carries the direction.
    const bool found =
        FindInEditor(editor, editFind_->text(), checkCase_->isChecked(), radioDown_->isChecked());
    // A null prompt silences the message; the false result still tells the caller there was no
    // match.
    if (!found && prompt) prompt->ShowInfo(parentWidget(), tr("Text not found"));
    return found;
}

}  // namespace tavrik
