/*
 * Builds the settings pages for the image effect dialogs. Each page turns its current control
 * values into an ImageEffect closure through Bind, which copies the settings so the effect no
 * longer reads the widgets. Every control forwards its edits to the page's changed signal. Effect
 * takes a scale so that the wave and morph pages can shrink pixel-sized settings for a reduced
 * preview copy. MakeEffectPages creates the pages for one dialog kind, all parented to the given
 * widget.
 */
#include "image/EffectPages.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "image/ImageToQImage.h"
#include "imaging/effects/BrightnessContrast.h"
#include "imaging/effects/ColourAdjust.h"
#include "imaging/effects/Distortions.h"
#include "imaging/effects/Equalization.h"
#include "imaging/effects/FrequencyFilter.h"
#include "imaging/effects/Morphology.h"
#include "imaging/effects/RotateAnyAngle.h"
#include "imaging/effects/UserFilter.h"

namespace tavrik {

namespace {

// A slider with a spin box showing the same value; `changed` follows both.
class SettingSlider : public QWidget {
public:
    // The slider and spin box echo each other. The echo stops because both emit valueChanged only
    // when the value really changes. Only the spin box reports to the page, so one move raises
    // changed once.
    SettingSlider(int minimum, int maximum, int value, EffectPage* page) : QWidget(page) {
        slider_ = new QSlider(Qt::Horizontal, this);
        spin_ = new QSpinBox(this);
        slider_->setRange(minimum, maximum);
        spin_->setRange(minimum, maximum);
        // The values are set before any connection exists, so building a page emits no changed
        // signal.
        slider_->setValue(value);
        spin_->setValue(value);
        slider_->setMinimumWidth(160);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->addWidget(slider_, 1);
        row->addWidget(spin_);
        connect(slider_, &QSlider::valueChanged, spin_, &QSpinBox::setValue);
        connect(spin_, &QSpinBox::valueChanged, slider_, &QSlider::setValue);
        connect(spin_, &QSpinBox::valueChanged, page, &EffectPage::changed);
    }
    // The spin box is the value read, because the echo keeps the slider equal to it.
    int Value() const { return spin_->value(); }
    void SetValue(int value) { spin_->setValue(value); }
    QSlider* Slider() const { return slider_; }

private:
    QSlider* slider_;
    QSpinBox* spin_;
};

// A page laid out as a form of labelled controls.
class FormPage : public EffectPage {
public:
    FormPage(const QString& title, QWidget* parent) : EffectPage(title, parent) {
        form_ = new QFormLayout(this);
    }

protected:
    SettingSlider* AddSlider(const QString& label, int minimum, int maximum, int value) {
        auto* s = new SettingSlider(minimum, maximum, value, this);
        // The label text, colon included, doubles as the object name.
        s->setObjectName(label);
        form_->addRow(label, s);
        return s;
    }
    QCheckBox* AddCheck(const QString& text, bool checked) {
        auto* box = new QCheckBox(text, this);
        box->setChecked(checked);
        connect(box, &QCheckBox::toggled, this, &EffectPage::changed);
        // An empty row label is used because the check box's own text serves as its label.
        form_->addRow(QString(), box);
        return box;
    }
    QComboBox* AddCombo(const QString& label, const QStringList& items) {
        auto* combo = new QComboBox(this);
        combo->addItems(items);
        connect(combo, &QComboBox::currentIndexChanged, this, &EffectPage::changed);
        form_->addRow(label, combo);
        return combo;
    }
    QFormLayout* form_;
};

// Runs an effect with settings of type S, holding a copy of the settings.
template <typename S, typename F>
ImageEffect Bind(const S& settings, F function) {
    // settings and function are captured by value, so the closure is a snapshot. Moving a slider
    // afterwards does not alter an effect already handed out.
    return [settings, function](const Image& image, const SelectionMask* selection) {
        return function(image, settings, selection);
    };
}

class ContrastPage : public FormPage {
public:
    explicit ContrastPage(QWidget* parent) : FormPage(QStringLiteral("Contrast"), parent) {
        brightness_ = AddSlider(QStringLiteral("Brightness:"), -100, 100, 0);
        contrast_ = AddSlider(QStringLiteral("Contrast:"), -100, 100, 0);
    }
    // The scale is ignored, since brightness and contrast do not depend on picture size.
    ImageEffect Effect(double) const override {
        return Bind(ContrastSettings{brightness_->Value(), contrast_->Value()}, AdjustContrast);
    }

private:
    SettingSlider* brightness_;
    SettingSlider* contrast_;
};

class HsvPage : public FormPage {
public:
    explicit HsvPage(QWidget* parent) : FormPage(QStringLiteral("HSV"), parent) {
        // A hue range of ±180 reaches every point of the colour wheel turning either way.
        hue_ = AddSlider(QStringLiteral("Hue:"), -180, 180, 0);
        saturation_ = AddSlider(QStringLiteral("Saturation:"), -100, 100, 0);
        value_ = AddSlider(QStringLiteral("Value:"), -100, 100, 0);
    }
    ImageEffect Effect(double) const override {
        return Bind(HsvSettings{hue_->Value(), saturation_->Value(), value_->Value()}, AdjustHsv);
    }

private:
    SettingSlider *hue_, *saturation_, *value_;
};

class HslPage : public FormPage {
public:
    explicit HslPage(QWidget* parent) : FormPage(QStringLiteral("HSL"), parent) {
        hue_ = AddSlider(QStringLiteral("Hue:"), -180, 180, 0);
        saturation_ = AddSlider(QStringLiteral("Saturation:"), -100, 100, 0);
        lightness_ = AddSlider(QStringLiteral("Lightness:"), -100, 100, 0);
    }
    ImageEffect Effect(double) const override {
        return Bind(HslSettings{hue_->Value(), saturation_->Value(), lightness_->Value()},
                    AdjustHsl);
    }

private:
    SettingSlider *hue_, *saturation_, *lightness_;
};

class RgbPage : public FormPage {
public:
    explicit RgbPage(QWidget* parent) : FormPage(QStringLiteral("RGB"), parent) {
        // Each channel offset can span a full 0–255 range in either direction.
        red_ = AddSlider(QStringLiteral("Red:"), -255, 255, 0);
        green_ = AddSlider(QStringLiteral("Green:"), -255, 255, 0);
        blue_ = AddSlider(QStringLiteral("Blue:"), -255, 255, 0);
    }
    ImageEffect Effect(double) const override {
        return Bind(RgbSettings{red_->Value(), green_->Value(), blue_->Value()}, AdjustRgb);
    }

private:
    SettingSlider *red_, *green_, *blue_;
};

class EqualizationPage : public FormPage {
public:
    explicit EqualizationPage(QWidget* parent) : FormPage(QStringLiteral("Equalization"), parent) {
        // The amount starts at 100, while the colour-adjust sliders start at 0.
        amount_ = AddSlider(QStringLiteral("Amount:"), 0, 100, 100);
        perChannel_ = AddCheck(QStringLiteral("Each channel on its own"), false);
    }
    ImageEffect Effect(double) const override {
        return Bind(EqualizationSettings{amount_->Value(), perChannel_->isChecked()}, Equalize);
    }

private:
    SettingSlider* amount_;
    QCheckBox* perChannel_;
};

// The FFT page: the power spectrum of the preview picture with the region drawn on it.
class FftPage : public FormPage {
public:
    explicit FftPage(QWidget* parent) : FormPage(QStringLiteral("FFT"), parent) {
        spectrumLabel_ = new QLabel(this);
        spectrumLabel_->setFixedSize(160, 160);
        spectrumLabel_->setAlignment(Qt::AlignCenter);
        form_->addRow(QStringLiteral("Spectrum:"), spectrumLabel_);
        // Effect maps index 0 to Keep and any other index to Remove, so this item order must
        // match.
        mode_ =
            AddCombo(QStringLiteral("Region:"), {QStringLiteral("Keep the frequencies inside"),
                                                 QStringLiteral("Remove the frequencies inside")});
        // The default region spans 40–60% on both axes: a centred box one fifth of the spectrum
        // each way.
        left_ = AddSlider(QStringLiteral("Left %:"), 0, 100, 40);
        top_ = AddSlider(QStringLiteral("Top %:"), 0, 100, 40);
        right_ = AddSlider(QStringLiteral("Right %:"), 0, 100, 60);
        bottom_ = AddSlider(QStringLiteral("Bottom %:"), 0, 100, 60);
        // Every change redraws the rectangle over the cached spectrum. The spectrum itself is only
        // recomputed in SetPreviewSource.
        connect(this, &EffectPage::changed, this, [this] { DrawSpectrum(); });
    }
    ImageEffect Effect(double) const override {
        FftSettings s;
        s.mode =
            mode_->currentIndex() == 0 ? FrequencyRegionMode::Keep : FrequencyRegionMode::Remove;
        // Percent becomes a fraction, so 40 becomes 0.4.
        s.left = left_->Value() / 100.0;
        s.top = top_->Value() / 100.0;
        s.right = right_->Value() / 100.0;
        s.bottom = bottom_->Value() / 100.0;
        return Bind(s, ApplyFrequencyFilter);
    }
    void SetPreviewSource(const Image& image) override {
        // The spectrum is scaled to fit the 160×160 label with aspect kept, so a wide picture
        // gives a shorter image. It is cached as RGB32 for painting over.
        spectrum_ =
            ToQImage(FftPowerSpectrum(image))
                .scaled(spectrumLabel_->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)
                .convertToFormat(QImage::Format_RGB32);
        DrawSpectrum();
    }

private:
    void DrawSpectrum() {
        // There is nothing to draw until SetPreviewSource has run at least once.
        if (spectrum_.isNull()) return;
        QPixmap shown = QPixmap::fromImage(spectrum_);
        QPainter painter(&shown);
        painter.setPen(QPen(Qt::red, 1));
        const double w = shown.width(), h = shown.height();
        // Positions are percentages of the scaled spectrum, not of the label. Left 40 on a 160 px
        // wide spectrum puts the edge at x = 64.
        painter.drawRect(QRectF(left_->Value() * w / 100, top_->Value() * h / 100,
                                (right_->Value() - left_->Value()) * w / 100,
                                (bottom_->Value() - top_->Value()) * h / 100));
        painter.end();
        spectrumLabel_->setPixmap(shown);
    }

    QLabel* spectrumLabel_;
    QImage spectrum_;
    QComboBox* mode_;
    SettingSlider *left_, *top_, *right_, *bottom_;
};

// The user filter: a 7 x 7 grid of weights with divisor, bias and presets.
class UserFilterPage : public EffectPage {
public:
    explicit UserFilterPage(QWidget* parent) : EffectPage(QStringLiteral("User filter"), parent) {
        auto* column = new QVBoxLayout(this);
        auto* form = new QFormLayout;
        presets_ = new QComboBox(this);
        // Names are added in UserFilterPresets order, so a combo index is a preset index, which
        // ShowPreset relies on.
        for (const UserFilterPreset& p : UserFilterPresets())
            presets_->addItem(QString::fromUtf8(p.name));
        form->addRow(QStringLiteral("Preset:"), presets_);
        column->addLayout(form);
        auto* grid = new QGridLayout;
        grid->setSpacing(2);
        for (int r = 0; r < kUserKernelSide; ++r) {
            for (int c = 0; c < kUserKernelSide; ++c) {
                auto* spin = new QSpinBox(this);
                // No arrow buttons and a fixed 44 px width keep the 7×7 grid compact; weights are
                // typed.
                spin->setRange(-999, 999);
                spin->setButtonSymbols(QAbstractSpinBox::NoButtons);
                spin->setAlignment(Qt::AlignRight);
                spin->setFixedWidth(44);
                connect(spin, &QSpinBox::valueChanged, this, &EffectPage::changed);
                grid->addWidget(spin, r, c);
                weights_[r][c] = spin;
            }
        }
        column->addLayout(grid);
        auto* numbers = new QFormLayout;
        divisor_ = new QSpinBox(this);
        // 0 is allowed; the tooltip describes it as dividing by the sum of the weights.
        divisor_->setRange(0, 9999);
        divisor_->setToolTip(QStringLiteral("0 divides by the sum of the weights"));
        bias_ = new QSpinBox(this);
        bias_->setRange(-255, 255);
        connect(divisor_, &QSpinBox::valueChanged, this, &EffectPage::changed);
        connect(bias_, &QSpinBox::valueChanged, this, &EffectPage::changed);
        numbers->addRow(QStringLiteral("Divisor:"), divisor_);
        numbers->addRow(QStringLiteral("Bias:"), bias_);
        column->addLayout(numbers);
        column->addStretch(1);
        connect(presets_, &QComboBox::currentIndexChanged, this, &UserFilterPage::ShowPreset);
        // Adding items to the empty combo already made index 0 current before this connection
        // existed, so the first preset is shown by hand.
        ShowPreset(0);
    }
    ImageEffect Effect(double) const override {
        UserFilterSettings s;
        for (int r = 0; r < kUserKernelSide; ++r)
            for (int c = 0; c < kUserKernelSide; ++c) s.kernel[r][c] = weights_[r][c]->value();
        s.divisor = divisor_->value();
        s.bias = bias_->value();
        return Bind(s, ApplyUserFilter);
    }

private:
    void ShowPreset(int index) {
        // The presets are fetched afresh on each call. An index outside them, such as -1 when the
        // combo is emptied, is ignored.
        const auto presets = UserFilterPresets();
        if (index < 0 || index >= static_cast<int>(presets.size())) return;
        const UserFilterSettings& s = presets[index].settings;
        // One change signal for the whole preset, not 51.
        blockSignals(true);
        for (int r = 0; r < kUserKernelSide; ++r)
            for (int c = 0; c < kUserKernelSide; ++c) weights_[r][c]->setValue(s.kernel[r][c]);
        divisor_->setValue(s.divisor);
        bias_->setValue(s.bias);
        blockSignals(false);
        emit changed();
    }

    QComboBox* presets_;
    QSpinBox* weights_[kUserKernelSide][kUserKernelSide];
    QSpinBox* divisor_;
    QSpinBox* bias_;
};

class BumpMapPage : public FormPage {
public:
    explicit BumpMapPage(QWidget* parent) : FormPage(QStringLiteral("Bump map"), parent) {
        // Light direction starts at 135 degrees and elevation at 45. Elevation's minimum of 1
        // keeps the light from lying flat at 0.
        azimuth_ = AddSlider(QStringLiteral("Light from (degrees):"), 0, 360, 135);
        elevation_ = AddSlider(QStringLiteral("Light height (degrees):"), 1, 90, 45);
        depth_ = AddSlider(QStringLiteral("Depth:"), 0, 100, 50);
    }
    ImageEffect Effect(double) const override {
        // The angles are passed as doubles, while depth stays an integer.
        return Bind(BumpMapSettings{static_cast<double>(azimuth_->Value()),
                                    static_cast<double>(elevation_->Value()), depth_->Value()},
                    ApplyBumpMap);
    }

private:
    SettingSlider *azimuth_, *elevation_, *depth_;
};

class LensPage : public FormPage {
public:
    explicit LensPage(QWidget* parent) : FormPage(QStringLiteral("Lens"), parent) {
        x_ = AddSlider(QStringLiteral("Centre across %:"), 0, 100, 50);
        y_ = AddSlider(QStringLiteral("Centre down %:"), 0, 100, 50);
        // The radius starts at 1%, so the lens never has zero size.
        radius_ = AddSlider(QStringLiteral("Radius %:"), 1, 100, 40);
        strength_ = AddSlider(QStringLiteral("Strength:"), -100, 100, 50);
    }
    ImageEffect Effect(double) const override {
        // Centre and radius are passed as fractions of the picture. They already fit a reduced
        // preview copy, which is why the scale is ignored.
        return Bind(LensSettings{x_->Value() / 100.0, y_->Value() / 100.0, radius_->Value() / 100.0,
                                 strength_->Value()},
                    ApplyLens);
    }

private:
    SettingSlider *x_, *y_, *radius_, *strength_;
};

class WavePage : public FormPage {
public:
    explicit WavePage(QWidget* parent) : FormPage(QStringLiteral("Wave"), parent) {
        amplitude_ = AddSlider(QStringLiteral("Amplitude (pixels):"), 0, 200, 10);
        // The wavelength's minimum of 1 keeps it from ever being zero.
        wavelength_ = AddSlider(QStringLiteral("Wavelength (pixels):"), 1, 1000, 60);
        phase_ = AddSlider(QStringLiteral("Phase (degrees):"), 0, 360, 0);
        reflective_ = AddCheck(QStringLiteral("Mirror beyond the edges"), true);
    }
    ImageEffect Effect(double scale) const override {
        const WaveSettings s{static_cast<double>(amplitude_->Value()),
                             static_cast<double>(wavelength_->Value()),
                             static_cast<double>(phase_->Value()), reflective_->isChecked()};
        // Amplitude and wavelength are in pixels, so the settings go through WaveSettings::Scaled
        // with the preview scale. The sliders keep showing full-size values.
        return Bind(s.Scaled(scale), ApplyWave);
    }

private:
    SettingSlider *amplitude_, *wavelength_, *phase_;
    QCheckBox* reflective_;
};

class MorphPage : public FormPage {
public:
    explicit MorphPage(QWidget* parent) : FormPage(QStringLiteral("Morph filters"), parent) {
        operation_ =
            AddCombo(QStringLiteral("Filter:"),
                     {QStringLiteral("Erode"), QStringLiteral("Dilate"), QStringLiteral("Open"),
                      QStringLiteral("Close"), QStringLiteral("Median")});
        // At full scale the window goes through unchanged, so even sizes reach MorphFilter as
        // chosen.
        window_ = AddSlider(QStringLiteral("Window size:"), 1, kMaxMorphWindow, 3);
    }
    ImageEffect Effect(double scale) const override {
        MorphSettings s;
        // The cast depends on the combo's item order following MorphOperation's values, from index
        // 0 Erode to 4 Median.
        s.operation = static_cast<MorphOperation>(operation_->currentIndex());
        // On a reduced copy the window shrinks with it (odd, at least 3 while it was more
        // than 1, so the preview still shows the filter).
        int window = window_->Value();
        if (scale < 1 && window > 1) {
            // Window 9 at scale 0.25 gives lround(2.25) = 2, then |1 gives 3. Window 21 at 0.5
            // gives 10.5, rounded to 11. Window 2 at 0.5 gives 1, which is raised to 3. A window
            // of 1 skips this branch.
            window = std::max(3, static_cast<int>(std::lround(window * scale)) | 1);
        }
        s.windowSize = window;
        return Bind(s, MorphFilter);
    }

private:
    QComboBox* operation_;
    SettingSlider* window_;
};

class RotatePage : public FormPage {
public:
    explicit RotatePage(QWidget* parent) : FormPage(QStringLiteral("Rotate"), parent) {
        angle_ = new QDoubleSpinBox(this);
        angle_->setRange(-360, 360);
        angle_->setDecimals(1);
        angle_->setValue(15);
        angle_->setSuffix(QStringLiteral("°"));
        connect(angle_, &QDoubleSpinBox::valueChanged, this, &EffectPage::changed);
        form_->addRow(QStringLiteral("Angle (counter-clockwise):"), angle_);
        colourButton_ = new QPushButton(QStringLiteral("Change..."), this);
        connect(colourButton_, &QPushButton::clicked, this, [this] {
            // A cancelled dialog returns an invalid colour. In that case nothing changes and no
            // changed signal is sent.
            const QColor chosen = QColorDialog::getColor(colour_, this);
            if (!chosen.isValid()) return;
            colour_ = chosen;
            ShowColour();
            emit changed();
        });
        form_->addRow(QStringLiteral("Background colour:"), colourButton_);
        // This shows the initial white on the button before the user picks anything.
        ShowColour();
        grow_ = AddCheck(QStringLiteral("Enlarge the canvas to hold the whole picture"), true);
        transparent_ = AddCheck(QStringLiteral("Transparent background"), false);
    }
    ImageEffect Effect(double) const override {
        RotateSettings s;
        s.angle = angle_->value();
        // Keeps 0xRRGGBB with red in the high byte, so white gives 0xFFFFFF. This is the reverse
        // byte order of ColourSwatch::Value.
        s.background = colour_.rgb() & 0xFFFFFF;
        s.growCanvas = grow_->isChecked();
        s.transparentBackground = transparent_->isChecked();
        // The whole picture turns: the selection does not apply.
        return [s](const Image& image, const SelectionMask*) { return RotateAnyAngle(image, s); };
    }

private:
    void ShowColour() {
        // A 16 px square filled with the colour becomes the button's icon, so the button also
        // serves as the swatch.
        QPixmap swatch(16, 16);
        swatch.fill(colour_);
        colourButton_->setIcon(QIcon(swatch));
    }

    QDoubleSpinBox* angle_;
    QPushButton* colourButton_;
    QColor colour_ = Qt::white;
    QCheckBox* grow_;
    QCheckBox* transparent_;
};

}  // namespace

// The pages are created with parent as their Qt parent, so they are deleted with it. Vector order
// is creation order. The final empty return is reached only for a set value outside the three
// handled cases.
std::vector<EffectPage*> MakeEffectPages(EffectPageSet set, QWidget* parent) {
    switch (set) {
        case EffectPageSet::BrightnessContrast:
            return {new ContrastPage(parent)};
        case EffectPageSet::Effects:
            return {new UserFilterPage(parent), new BumpMapPage(parent), new LensPage(parent),
                    new WavePage(parent),       new MorphPage(parent),   new RotatePage(parent)};
        case EffectPageSet::ColourAdjust:
            return {new HsvPage(parent), new HslPage(parent), new RgbPage(parent),
                    new EqualizationPage(parent), new FftPage(parent)};
    }
    return {};
}

}  // namespace tavrik
