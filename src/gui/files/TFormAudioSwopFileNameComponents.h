#pragma once

#include "common/TOperationDialog.h"

class QCheckBox;
class QLineEdit;

namespace tavrik {

// "Swop Filename Components": swaps the halves of the queued audio files' names.
class TFormAudioSwopFileNameComponents : public TOperationDialog {
    Q_OBJECT
public:
    TFormAudioSwopFileNameComponents(const GuiContext& context, QWidget* parent);

    // The dialog's controls, named as on the form.
    QLineEdit* EditSeparator() const { return editSeparator_; }
    QCheckBox* CheckIgnoreMoreThanOne() const { return checkIgnoreMoreThanOne_; }

protected:
    void Reset() override;
    bool Accept() override;

private:
    QLineEdit* editSeparator_;
    QCheckBox* checkIgnoreMoreThanOne_;
};

}  // namespace tavrik
