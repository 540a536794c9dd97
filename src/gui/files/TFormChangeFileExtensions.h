#pragma once

#include "common/TOperationDialog.h"

class QLineEdit;
class QRadioButton;

namespace tavrik {

// "Change File Extensions": the new extension and which queued files get it.
class TFormChangeFileExtensions : public TOperationDialog {
    Q_OBJECT
public:
    TFormChangeFileExtensions(const GuiContext& context, QWidget* parent);

    // The dialog's controls, named as on the form.
    QLineEdit* EditTarget() const { return editTarget_; }
    QRadioButton* RadioAllFiles() const { return radioAllFiles_; }
    QRadioButton* RadioFilesWithExtension() const { return radioFilesWithExtension_; }
    QLineEdit* EditOldExtension() const { return editOldExtension_; }

protected:
    void Reset() override;
    bool Accept() override;

private:
    QLineEdit* editTarget_;
    QRadioButton* radioAllFiles_;
    QRadioButton* radioFilesWithExtension_;
    QLineEdit* editOldExtension_;
};

}  // namespace tavrik
