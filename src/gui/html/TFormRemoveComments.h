#pragma once

#include "common/TOperationDialog.h"

class QRadioButton;

namespace tavrik {

// "Remove Comments": only comments, or comments and directive markers.
class TFormRemoveComments : public TOperationDialog {
    Q_OBJECT
public:
    TFormRemoveComments(const GuiContext& context, QWidget* parent);

    // The dialog's controls, named as on the form.
    QRadioButton* RadioOnlyComments() const { return radioOnly_; }
    QRadioButton* RadioCommentsAndDirectives() const { return radioDirectives_; }

protected:
    void Reset() override;
    bool Accept() override;

private:
    QRadioButton* radioOnly_;
    QRadioButton* radioDirectives_;
};

}  // namespace tavrik
