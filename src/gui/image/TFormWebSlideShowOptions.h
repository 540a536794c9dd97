#pragma once

#include <QDialog>

#include "image/SlideShow.h"
#include "shell/GuiContext.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QTabWidget;

namespace tavrik {

// "Options" of a website slide show: what each page tells about its picture, and the box the
// pictures are fitted into.
class TFormWebSlideShowOptions : public QDialog {
    Q_OBJECT
public:
    TFormWebSlideShowOptions(const GuiContext& context, QWidget* parent);

    // Shows the website settings of `settings`; on OK stores the changed ones back and returns
    // true. Cancel leaves `settings` as it was.
    bool Edit(SlideShowSettings& settings);

    // The dialog's controls, named as on the form.
    QTabWidget* Tabs() const { return tabs_; }
    QCheckBox* CheckFileName() const { return fileName_; }
    QCheckBox* CheckFileSize() const { return fileSize_; }
    QCheckBox* CheckDimensions() const { return dimensions_; }
    QLineEdit* EditWidth() const { return width_; }
    QLineEdit* EditHeight() const { return height_; }
    QComboBox* ComboFilter() const { return filter_; }
    QCheckBox* CheckStretch() const { return stretch_; }

private:
    void OnOK();

    GuiContext context_;
    QTabWidget* tabs_;
    QCheckBox* fileName_;
    QCheckBox* fileSize_;
    QCheckBox* dimensions_;
    QLineEdit* width_;
    QLineEdit* height_;
    QComboBox* filter_;
    QCheckBox* stretch_;
};

}  // namespace tavrik
