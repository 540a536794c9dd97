#pragma once

#include <QStringList>

#include "common/TOperationDialog.h"

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace tavrik {

// The names of the twelve resampling filters, in the order of the FILTER values.
QStringList FilterListTexts();

// "Resize Images": the new width and height in pixels or percent, or a box the images are fitted
// into keeping their aspect ratio, and the resampling filter.
class TFormImageResize : public TOperationDialog {
    Q_OBJECT
public:
    TFormImageResize(const GuiContext& context, QWidget* parent);

    // The dialog's controls, named as on the form.
    QLineEdit* EditWidth() const { return width_; }
    QLineEdit* EditHeight() const { return height_; }
    QComboBox* ComboWidthUnit() const { return widthUnit_; }
    QComboBox* ComboHeightUnit() const { return heightUnit_; }
    QCheckBox* CheckAspectRatio() const { return aspect_; }
    QComboBox* ComboFilter() const { return filter_; }

    // The lines OK adds to the operation's block for the current settings.
    std::string Lines() const;

protected:
    void Reset() override;
    bool Accept() override;

private:
    QLineEdit* width_;
    QLineEdit* height_;
    QComboBox* widthUnit_;
    QComboBox* heightUnit_;
    QCheckBox* aspect_;
    QComboBox* filter_;
};

}  // namespace tavrik
