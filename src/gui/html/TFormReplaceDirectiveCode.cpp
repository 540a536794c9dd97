/*
 * Dialog that takes a directive key and a block of replacement code, and runs
 * "replace-directive-code" with both. Unlike the key-only remove form, it can be resized, and the
 * code editor gets all the spare height. Reset clears both fields and puts focus back on the key.
 * Accept sends the key as one line and the code as a single packed parameter.
 */
#include "html/TFormReplaceDirectiveCode.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "editors/web/THtmlCodeEditor.h"
#include "engine/ParamBlock.h"
#include "html/DirectiveCode.h"

namespace tavrik {

TFormReplaceDirectiveCode::TFormReplaceDirectiveCode(const GuiContext& context, QWidget* parent)
    : TOperationDialog(context, "replace-directive-code", "replacedircode", parent),
      editKey_(new QLineEdit(this)),
      memo_(new THtmlCodeEditor(this)) {
    setWindowTitle(tr("Replace Directive Code"));
    // Resizing is allowed here because of the multi-line editor; stretch factor 1 on the editor
    // (below) makes it absorb the extra height.
    setSizeGripEnabled(true);
    editKey_->setObjectName("EditKey");
    memo_->setObjectName("MemoEditor");
    auto* label = new QLabel(tr("&Key:"), this);
    label->setBuddy(editKey_);
    NameField("KEY", label->text(), editKey_);
    auto* row = new QHBoxLayout;
    row->addWidget(label);
    row->addWidget(editKey_, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(memo_, 1);
    layout->addLayout(ButtonRow());
    // This is only a starting size; with no fixed size constraint, the user can still resize the
    // dialog.
    resize(600, 400);
}

void TFormReplaceDirectiveCode::Reset() {
    editKey_->clear();
    memo_->SetPlainText(QString());
    editKey_->setFocus();
}

bool TFormReplaceDirectiveCode::Accept() {
    std::string lines;
    AddLine(lines, DirectiveKeys::kKey, editKey_->text());
    // The code may span many lines, so PackLines folds it into the value of the single CODE
    // parameter. The key, by contrast, goes through AddLine.
    AppendParam(lines, "CODE", PackLines(memo_->PlainText().toStdString()));
    return Run(lines);
}

}  // namespace tavrik
