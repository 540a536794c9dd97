#pragma once

#include "common/TOperationDialog.h"
#include "image/SlideShow.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace tavrik {

class TFormChooseDirectory;
class TFormStandaloneSlideshowOptions;
class TFormWebSlideShowOptions;
class TThumbnailView;

// "Make Slideshow": the kind of show, its title and target folder, the index of a website, the
// options of each kind, and the queued pictures as thumbnails that can be dragged into the
// order of the show.
class TFormMakeWebSlideshow : public TOperationDialog {
    Q_OBJECT
public:
    TFormMakeWebSlideshow(const GuiContext& context, QWidget* parent);

    // The show settings the options dialogs edit (reset on every show).
    const SlideShowSettings& Settings() const { return settings_; }
    SlideShowSettings& Settings() { return settings_; }
    // The pictures in the order of the show.
    QStringList Pictures() const;

    // The dialog's controls, named as on the form.
    QRadioButton* RadioStandalone() const { return standalone_; }
    QRadioButton* RadioWebsite() const { return website_; }
    QLineEdit* EditTitle() const { return title_; }
    QLineEdit* EditTarget() const { return target_; }
    QPushButton* ButtonBrowse() const { return browse_; }
    QCheckBox* CheckCreateIndex() const { return createIndex_; }
    QLabel* LabelColumns() const { return columnsLabel_; }
    QLineEdit* EditColumns() const { return columns_; }
    QPushButton* ButtonOptions() const { return options_; }
    TThumbnailView* Thumbnails() const { return thumbnails_; }
    TFormWebSlideShowOptions* WebOptions() const { return webOptions_; }
    TFormStandaloneSlideshowOptions* StandaloneOptions() const { return standaloneOptions_; }
    TFormChooseDirectory* ChooseDirectory() const { return chooser_; }

    // The lines OK adds to the operation's block for the current settings.
    std::string Lines() const;
    // The line under the title saying that it is markup.
    QLabel* LabelTitleHint() const { return titleHint_; }

protected:
    void Reset() override;
    bool Accept() override;

private:
    void UpdateEnabled();
    void ShowOptions();
    void Browse();
    // Asks before the show replaces files already in its folder (No is the default); on Yes
    // adds the permission to `lines`. False when the user keeps the files.
    bool ConfirmReplacing(std::string& lines, const QStringList& pictures);

    SlideShowSettings settings_;
    QRadioButton* standalone_;
    QRadioButton* website_;
    QLineEdit* title_;
    QLabel* titleHint_;
    QLineEdit* target_;
    QPushButton* browse_;
    QCheckBox* createIndex_;
    QLabel* columnsLabel_;
    QLineEdit* columns_;
    QPushButton* options_;
    TThumbnailView* thumbnails_;
    TFormWebSlideShowOptions* webOptions_;
    TFormStandaloneSlideshowOptions* standaloneOptions_;
    TFormChooseDirectory* chooser_;
};

}  // namespace tavrik
