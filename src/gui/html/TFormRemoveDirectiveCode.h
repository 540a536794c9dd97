#pragma once

#include "common/TOperationDialog.h"

class QLineEdit;

namespace tavrik {

// "Remove Directive Code": the key of the block to take out of every page.
class TFormRemoveDirectiveCode : public TOperationDialog {
    Q_OBJECT
public:
    TFormRemoveDirectiveCode(const GuiContext& context, QWidget* parent);

    // The dialog's controls, named as on the form.
    QLineEdit* EditKey() const { return editKey_; }

protected:
    void Reset() override;
    bool Accept() override;

private:
    QLineEdit* editKey_;
};

}  // namespace tavrik
