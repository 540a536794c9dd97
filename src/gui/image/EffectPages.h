#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

#include "imaging/Image.h"
#include "imaging/Selection.h"

namespace tavrik {

// The three sets of pages the effects dialog opens with.
enum class EffectPageSet {
    BrightnessContrast,  // "Contrast"
    Effects,             // "User filter", "Bump map", "Lens", "Wave", "Morph filters", "Rotate"
    ColourAdjust,        // "HSV", "HSL", "RGB", "Equalization", "FFT"
};

// An effect as a page's controls describe it: the picture (and the selection it honours, or
// nullptr) to the new picture. Safe to run on another thread: it holds copies of the settings.
using ImageEffect = std::function<Image(const Image& image, const SelectionMask* selection)>;

// One page of the effects dialog: controls for one effect's settings.
class EffectPage : public QWidget {
    Q_OBJECT
public:
    explicit EffectPage(const QString& title, QWidget* parent = nullptr)
        : QWidget(parent), title_(title) {}
    const QString& Title() const { return title_; }
    // The effect as the controls say now, for a copy reduced by `scale` (1 for the picture
    // itself), so sizes in pixels shrink with the copy.
    virtual ImageEffect Effect(double scale) const = 0;
    // The picture the previews are made from (the FFT page shows its spectrum).
    virtual void SetPreviewSource(const Image&) {}

signals:
    // A control changed: the result preview is out of date.
    void changed();

private:
    QString title_;
};

// The pages of a set, in the order their tabs show.
std::vector<EffectPage*> MakeEffectPages(EffectPageSet set, QWidget* parent);

}  // namespace tavrik
