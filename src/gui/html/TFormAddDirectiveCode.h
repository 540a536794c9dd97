#pragma once

#include "common/TOperationDialog.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace tavrik {

class THtmlCodeEditor;

// "Add Directive Code": a block of code put into every page at a position, wrapped in markers
// that carry its key, region, priority and position.
class TFormAddDirectiveCode : public TOperationDialog {
    Q_OBJECT
public:
    TFormAddDirectiveCode(const GuiContext& context, QWidget* parent);

    // The dialog's controls, named as on the form.
    QLineEdit* EditKey() const { return editKey_; }
    QComboBox* ComboPosition() const { return comboPosition_; }
    QLineEdit* EditRegion() const { return editRegion_; }
    QSpinBox* EditPriority() const { return editPriority_; }
    THtmlCodeEditor* MemoEditor() const { return memo_; }

protected:
    void Reset() override;
    bool Accept() override;

private:
    QLineEdit* editKey_;
    QComboBox* comboPosition_;
    QLineEdit* editRegion_;
    QSpinBox* editPriority_;
    QPushButton* buttonOpen_;
    THtmlCodeEditor* memo_;
};

}  // namespace tavrik
