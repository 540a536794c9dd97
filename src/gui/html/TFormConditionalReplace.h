#pragma once

#include "common/TOperationDialog.h"

class QComboBox;
class QLineEdit;

namespace tavrik {

// "Conditional Replace": change or remove an attribute, or remove the tag, for every tag of a
// name whose attribute value meets a condition.
class TFormConditionalReplace : public TOperationDialog {
    Q_OBJECT
public:
    TFormConditionalReplace(const GuiContext& context, QWidget* parent);

    // The dialog's controls, named as on the form.
    QComboBox* ComboTag() const { return comboTag_; }
    QLineEdit* EditAttribute() const { return editAttribute_; }
    QComboBox* ComboRelation() const { return comboRelation_; }
    QLineEdit* EditConditionValue() const { return editConditionValue_; }
    QComboBox* ComboAction() const { return comboAction_; }
    QLineEdit* EditActionValue() const { return editActionValue_; }

protected:
    void Reset() override;
    bool Accept() override;

private:
    void ActionChanged();

    QComboBox* comboTag_;
    QLineEdit* editAttribute_;
    QComboBox* comboRelation_;
    QLineEdit* editConditionValue_;
    QComboBox* comboAction_;
    QLineEdit* editActionValue_;
    QWidget* labelActionValue_ = nullptr;
};

}  // namespace tavrik
