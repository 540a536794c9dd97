#pragma once

#include <QDialog>

#include "image/SlideShow.h"
#include "shell/GuiContext.h"

class QCheckBox;
class QLabel;
class QLineEdit;

namespace tavrik {

// "Options" of a standalone slide show: whether the viewer advances through the pictures by
// itself, and after how many seconds.
class TFormStandaloneSlideshowOptions : public QDialog {
    Q_OBJECT
public:
    TFormStandaloneSlideshowOptions(const GuiContext& context, QWidget* parent);

    // Shows the standalone settings of `settings`; on OK stores them back and returns true.
    // Cancel leaves `settings` as it was.
    bool Edit(SlideShowSettings& settings);

    // The dialog's controls, named as on the form.
    QCheckBox* CheckAutoAdvance() const { return autoAdvance_; }
    QLineEdit* EditSeconds() const { return seconds_; }
    QLabel* LabelSeconds() const { return secondsLabel_; }

private:
    void OnOK();
    void UpdateEnabled();

    GuiContext context_;
    QCheckBox* autoAdvance_;
    QLabel* secondsLabel_;
    QLineEdit* seconds_;
};

}  // namespace tavrik
