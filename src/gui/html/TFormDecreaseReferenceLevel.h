#pragma once

#include "common/TOperationDialog.h"

class QSpinBox;

namespace tavrik {

// "Decrease Reference Level": how many "../" steps to put before relative references.
class TFormDecreaseReferenceLevel : public TOperationDialog {
    Q_OBJECT
public:
    TFormDecreaseReferenceLevel(const GuiContext& context, QWidget* parent);

    // The dialog's controls, named as on the form.
    QSpinBox* EditLevels() const { return editLevels_; }

protected:
    void Reset() override;
    bool Accept() override;

private:
    QSpinBox* editLevels_;
};

}  // namespace tavrik
