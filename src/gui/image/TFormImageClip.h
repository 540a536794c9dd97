#pragma once

#include "common/TOperationDialog.h"
#include "image/ImageOperationCallback.h"

class QComboBox;
class QLineEdit;

namespace tavrik {

// "Clip Image": the edge to cut and the number of pixel rows or columns. On the Images toolbar
// its OK clips the queued images; the image editor page asks it for the settings of one clip
// of the picture it shows (Ask, then Settings).
class TFormImageClip : public TOperationDialog {
    Q_OBJECT
public:
    TFormImageClip(const GuiContext& context, QWidget* parent);

    // Shows the dialog, reset, for one clip: OK only checks the values and runs nothing. True
    // when it ended with OK; Settings() then holds valid values.
    bool Ask();
    // The edge and count shown; throws TavrikError naming the field for a bad count.
    ClipRequest Settings() const;

    // The dialog's controls, named as on the form.
    QComboBox* ComboClipFrom() const { return clipFrom_; }
    QLineEdit* EditPixels() const { return pixels_; }

    // The lines OK adds to the operation's block for the current settings.
    std::string Lines() const;

protected:
    void Reset() override;
    bool Accept() override;

private:
    QComboBox* clipFrom_;
    QLineEdit* pixels_;
    bool asking_ = false;
};

}  // namespace tavrik
