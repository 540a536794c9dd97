/*
 * Declares the "Convert Image Format" dialog. A format list sits beside a stack of pages holding
 * each format's writer controls for JPEG, GIF, PNG, TGA, PCX and JPEG 2000, with a choice between
 * replacing the queued files and copying them into a folder that can be typed or browsed for.
 * Public accessors hand out every control, and Lines() gives the key lines for the operation's
 * block. Reset and Accept are the TOperationDialog hooks for opening the dialog and for OK. The
 * private Make...Page helpers each return one page widget for the stack.
 */
#pragma once

#include "common/TOperationDialog.h"

// Forward declarations are enough because the header only holds pointers to these widgets; code
// that calls their members must include the full Qt headers.
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSlider;
class QStackedWidget;

namespace tavrik {

// ColourSwatch and TFormChooseDirectory are also only held by pointer here, so declaring them is
// enough.
class ColourSwatch;
class TFormChooseDirectory;

// "Convert Image Format": the target format with its writer settings, and whether the converted
// files replace the queued ones or are copies in another folder.
class TFormConvertImageFormat : public TOperationDialog {
    Q_OBJECT
public:
    TFormConvertImageFormat(const GuiContext& context, QWidget* parent);

    // The dialog's controls, named as on the form.
    QComboBox* ComboFormat() const { return format_; }
    QStackedWidget* Pages() const { return pages_; }
    QRadioButton* RadioReplace() const { return replace_; }
    QRadioButton* RadioCopy() const { return copy_; }
    QLineEdit* EditFolder() const { return folder_; }
    QPushButton* ButtonBrowse() const { return browse_; }
    QCheckBox* CheckJpgProgressive() const { return jpgProgressive_; }
    QSlider* SliderJpgSmoothing() const { return jpgSmoothing_; }
    QSlider* SliderJpgQuality() const { return jpgQuality_; }
    QLabel* LabelJpgSmoothing() const { return jpgSmoothingLabel_; }
    QLabel* LabelJpgQuality() const { return jpgQualityLabel_; }
    QCheckBox* CheckGifTransparent() const { return gifTransparent_; }
    ColourSwatch* SwatchGif() const { return gifColour_; }
    QCheckBox* CheckGifInterlaced() const { return gifInterlaced_; }
    QCheckBox* CheckPngInterlaced() const { return pngInterlaced_; }
    QComboBox* ComboPngFilter() const { return pngFilter_; }
    QSlider* SliderPngCompression() const { return pngCompression_; }
    QLabel* LabelPngCompression() const { return pngCompressionLabel_; }
    ColourSwatch* SwatchTga() const { return tgaColour_; }
    QCheckBox* CheckTgaRle() const { return tgaRle_; }
    QComboBox* ComboPcxCompression() const { return pcxCompression_; }
    QLineEdit* EditJp2Rate() const { return jp2Rate_; }
    QComboBox* ComboJp2ScalableBy() const { return jp2ScalableBy_; }
    TFormChooseDirectory* ChooseDirectory() const { return chooser_; }

    // The lines OK adds to the operation's block for the current settings.
    std::string Lines() const;

protected:
    // Overrides of the TOperationDialog hooks, so the base dialog's own flow calls them rather
    // than callers.
    void Reset() override;
    bool Accept() override;

private:
    QWidget* MakeJpgPage();
    QWidget* MakeGifPage();
    QWidget* MakePngPage();
    QWidget* MakeTgaPage();
    QWidget* MakePcxPage();
    QWidget* MakeJp2Page();
    void UpdateLabels();
    void Browse();

    // The first six controls and chooser_ have no initialiser here, so they are indeterminate
    // until the constructor assigns them.
    QComboBox* format_;
    QStackedWidget* pages_;
    QRadioButton* replace_;
    QRadioButton* copy_;
    QLineEdit* folder_;
    QPushButton* browse_;
    // The per-format controls start as null, so each accessor from CheckJpgProgressive down to
    // ComboJp2ScalableBy returns null until its field has been assigned.
    QCheckBox* jpgProgressive_ = nullptr;
    QSlider* jpgSmoothing_ = nullptr;
    QSlider* jpgQuality_ = nullptr;
    QLabel* jpgSmoothingLabel_ = nullptr;
    QLabel* jpgQualityLabel_ = nullptr;
    QCheckBox* gifTransparent_ = nullptr;
    ColourSwatch* gifColour_ = nullptr;
    QCheckBox* gifInterlaced_ = nullptr;
    QCheckBox* pngInterlaced_ = nullptr;
    QComboBox* pngFilter_ = nullptr;
    QSlider* pngCompression_ = nullptr;
    QLabel* pngCompressionLabel_ = nullptr;
    ColourSwatch* tgaColour_ = nullptr;
    QCheckBox* tgaRle_ = nullptr;
    QComboBox* pcxCompression_ = nullptr;
    QLineEdit* jp2Rate_ = nullptr;
    QComboBox* jp2ScalableBy_ = nullptr;
    TFormChooseDirectory* chooser_;
};

}  // namespace tavrik
