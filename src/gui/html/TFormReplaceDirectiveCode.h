#pragma once

#include "common/TOperationDialog.h"

class QLineEdit;

namespace tavrik {

class THtmlCodeEditor;

// "Replace Directive Code": new code for the block with the key, markers kept.
class TFormReplaceDirectiveCode : public TOperationDialog {
    Q_OBJECT
public:
    TFormReplaceDirectiveCode(const GuiContext& context, QWidget* parent);

    // The dialog's controls, named as on the form.
    QLineEdit* EditKey() const { return editKey_; }
    THtmlCodeEditor* MemoEditor() const { return memo_; }

protected:
    void Reset() override;
    bool Accept() override;

private:
    QLineEdit* editKey_;
    THtmlCodeEditor* memo_;
};

}  // namespace tavrik
