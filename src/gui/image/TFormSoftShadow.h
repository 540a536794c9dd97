#pragma once

#include "common/TOperationDialog.h"
#include "image/ImageOperationCallback.h"

class QDoubleSpinBox;
class QSpinBox;

namespace tavrik {

class ColourSwatch;

// "Soft Shadow": radius, offsets and background colour of a drop shadow. On the Images toolbar
// its OK runs the shadow over the queued images; the image editor page asks it for the settings
// of one shadow on the picture it shows (Ask, then Settings).
class TFormSoftShadow : public TOperationDialog {
    Q_OBJECT
public:
    TFormSoftShadow(const GuiContext& context, QWidget* parent);

    // Shows the dialog, reset, for a shadow on one picture: OK runs nothing. True when it ended
    // with OK; Settings() then holds the values chosen.
    bool Ask();
    // The values shown (the spin boxes hold numbers only).
    ShadowRequest Settings() const;

    // The dialog's controls, named as on the form.
    QDoubleSpinBox* SpinRadius() const { return radius_; }
    QSpinBox* SpinVerticalOffset() const { return yOffset_; }
    QSpinBox* SpinHorizontalOffset() const { return xOffset_; }
    ColourSwatch* SwatchBackground() const { return background_; }

    // The lines OK adds to the operation's block for the current settings.
    std::string Lines() const;

protected:
    void Reset() override;
    bool Accept() override;

private:
    QDoubleSpinBox* radius_;
    QSpinBox* yOffset_;
    QSpinBox* xOffset_;
    ColourSwatch* background_;
    bool asking_ = false;
};

}  // namespace tavrik
