/*
 * Builds the scrolling column of tool buttons for the image editor page. A two-column grid is
 * filled row by row through small lambdas. One makes a button wired to a page slot, one makes a
 * button wired to ShowEffects with an effect set, one places a pair in the next row, and one
 * inserts a spacer row. The Clip, Soft Shadow and Magic Wand buttons are kept so the page can
 * later enable them or set the wand's state.
 */
#include "image/ImageToolbox.h"

#include <QFrame>
#include <QGridLayout>
#include <QToolButton>

#include "image/ImageEditorLook.h"
#include "image/TFormImageEffects.h"
#include "image/TImageEditorPage.h"

namespace tavrik {

ImageToolbox::ImageToolbox(TImageEditorPage* page) : QScrollArea(page) {
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(true);
    auto* box = new QFrame(this);
    MakeBlueFrame(box);
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(3, 3, 3, 3);
    grid->setSpacing(1);
    int row = 0;
    // Both pair and gap advance the shared row counter, so the order of the calls below is the
    // top-to-bottom order of the grid. A null right button leaves the second cell empty.
    const auto pair = [&](QToolButton* left, QToolButton* right) {
        grid->addWidget(left, row, 0);
        if (right) grid->addWidget(right, row, 1);
        ++row;
    };
    const auto gap = [&] { grid->setRowMinimumHeight(row++, 8); };
    using P = TImageEditorPage;
    // Each button made here is parented to the blue frame rather than the scroll area, and its
    // click calls the given member of the page. The glyph is passed to NewEditorToolButton along
    // with the icon name.
    const auto tool = [page, box](const QString& hint, const QString& icon, void (P::*slot)(),
                                  const QString& glyph = QString()) {
        QToolButton* button = NewEditorToolButton(box, hint, icon, glyph);
        connect(button, &QToolButton::clicked, page, slot);
        return button;
    };
    // The assignments inside the arguments keep the Clip and Soft Shadow buttons for
    // SetDialogToolsAvailable.
    pair(tool(QStringLiteral("Crop"), QStringLiteral("transform-crop"), &P::Crop,
              QStringLiteral("CR")),
         clipButton_ = tool(QStringLiteral("Clip"), QString(), &P::Clip, QStringLiteral("CL")));
    pair(tool(QStringLiteral("Flip Horizontal"), QStringLiteral("object-flip-horizontal"),
              &P::FlipHorizontal),
         tool(QStringLiteral("Flip Vertical"), QStringLiteral("object-flip-vertical"),
              &P::FlipVertical));
    pair(tool(QStringLiteral("Rotate 90 CCW"), QStringLiteral("object-rotate-left"),
              &P::Rotate90Ccw),
         tool(QStringLiteral("Rotate 90 CW"), QStringLiteral("object-rotate-right"),
              &P::Rotate90Cw));
    pair(tool(QStringLiteral("Rotate 180"), QString(), &P::Rotate180, QStringLiteral("180")),
         tool(QStringLiteral("Invert"), QString(), &P::Invert, QStringLiteral("NEG")));
    gap();
    pair(tool(QStringLiteral("Deselect"), QStringLiteral("edit-select-none"), &P::Deselect,
              QStringLiteral("DS")),
         tool(QStringLiteral("Invert Selection"), QString(), &P::InvertSelection,
              QStringLiteral("IS")));
    wandButton_ =
        NewEditorToolButton(box, QStringLiteral("Magic Wand"), QString(), QStringLiteral("MW"));
    // The wand is a toggle: its toggled state, not a click, is sent to SetMagicWand, so setting it
    // from code also reaches the page.
    wandButton_->setCheckable(true);
    connect(wandButton_, &QToolButton::toggled, page, &P::SetMagicWand);
    pair(wandButton_, nullptr);
    gap();
    const auto effects = [page, box](const QString& hint, const QString& glyph, EffectPageSet set) {
        QToolButton* button = NewEditorToolButton(box, hint, QString(), glyph);
        connect(button, &QToolButton::clicked, page, [page, set] { page->ShowEffects(set); });
        return button;
    };
    pair(effects(QStringLiteral("Adjust Brightness and Contrast"), QStringLiteral("B/C"),
                 EffectPageSet::BrightnessContrast),
         effects(QStringLiteral("Effects"), QStringLiteral("FX"), EffectPageSet::Effects));
    pair(effects(QStringLiteral("Colour Adjust"), QStringLiteral("HSV"),
                 EffectPageSet::ColourAdjust),
         shadowButton_ =
             tool(QStringLiteral("Soft Shadow"), QString(), &P::SoftShadow, QStringLiteral("SH")));
    // Stretching the row after the last one pushes the buttons to the top when the area is taller
    // than the grid.
    grid->setRowStretch(row, 1);
    setWidget(box);
    // The width follows the grid's preferred width plus a small margin, since horizontal scrolling
    // is off.
    setFixedWidth(box->sizeHint().width() + 4);
}

void ImageToolbox::SetDialogToolsAvailable(bool clip, bool softShadow) {
    clipButton_->setEnabled(clip);
    shadowButton_->setEnabled(softShadow);
}

void ImageToolbox::SetWandDown(bool down) {
    // Changing the state only when it differs keeps toggled from firing. That way SetMagicWand is
    // not called again when the wand is already where the page wants it.
    if (wandButton_->isChecked() != down) wandButton_->setChecked(down);
}

}  // namespace tavrik
