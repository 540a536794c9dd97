#pragma once

#include "common/TOperationDialog.h"

class QComboBox;

namespace tavrik {

// "DOCTYPE Statement": the statement to put at the top of every page.
class TFormDocType : public TOperationDialog {
    Q_OBJECT
public:
    TFormDocType(const GuiContext& context, QWidget* parent);

    // The dialog's controls, named as on the form.
    QComboBox* ComboDOCTYPE() const { return combo_; }

protected:
    void Reset() override;
    bool Accept() override;

private:
    QComboBox* combo_;
};

}  // namespace tavrik
