#pragma once

#include "common/TOperationDialog.h"

class QComboBox;

namespace tavrik {

// "Remove Tag": the tag name to remove, chosen from the tag list or typed.
class TFormRemoveTag : public TOperationDialog {
    Q_OBJECT
public:
    TFormRemoveTag(const GuiContext& context, QWidget* parent);

    // The dialog's controls, named as on the form.
    QComboBox* ComboTag() const { return comboTag_; }

protected:
    void Reset() override;
    bool Accept() override;

private:
    QComboBox* comboTag_;
};

}  // namespace tavrik
