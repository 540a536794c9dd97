#pragma once

#include "common/TOperationDialog.h"

class QCheckBox;

namespace tavrik {

// "Add Image Sizes": which of width and height to write into every image tag.
class TFormAddImageSizes : public TOperationDialog {
    Q_OBJECT
public:
    TFormAddImageSizes(const GuiContext& context, QWidget* parent);

    // The dialog's controls, named as on the form.
    QCheckBox* CheckWidth() const { return checkWidth_; }
    QCheckBox* CheckHeight() const { return checkHeight_; }

protected:
    void Reset() override;
    bool Accept() override;

private:
    QCheckBox* checkWidth_;
    QCheckBox* checkHeight_;
};

}  // namespace tavrik
