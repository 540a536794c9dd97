/*
 * A small picker widget: a framed box painted in the current colour, with a button that opens the
 * standard colour dialog. colour_ is the only state. SetColour updates it and the frame's palette
 * together, and Value and Text convert it to the packed blue-green-red number and its colour text.
 */
#include "image/ColourSwatch.h"

#include <QColorDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>

namespace tavrik {

ColourSwatch::ColourSwatch(const QString& buttonText, QWidget* parent) : QWidget(parent) {
    swatch_ = new QFrame(this);
    swatch_->setFrameShape(QFrame::Box);
    swatch_->setFixedSize(40, 20);
    // Auto-fill makes the frame paint its palette's Window role, which is how SetColour's palette
    // change becomes visible.
    swatch_->setAutoFillBackground(true);
    button_ = new QPushButton(buttonText, this);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(swatch_);
    layout->addWidget(button_);
    layout->addStretch();
    connect(button_, &QPushButton::clicked, this, &ColourSwatch::Choose);
    // colour_ already starts white, but the palette must be set once so the frame actually shows
    // white.
    SetColour(Qt::white);
}

void ColourSwatch::SetColour(const QColor& colour) {
    colour_ = colour;
    QPalette palette = swatch_->palette();
    palette.setColor(QPalette::Window, colour);
    swatch_->setPalette(palette);
}

TColor ColourSwatch::Value() const {
    // Red goes in the low byte and blue in bits 16 to 23, and alpha is dropped. For example, pure
    // red (255,0,0) gives 0x0000FF and pure blue gives 0xFF0000.
    return static_cast<TColor>((colour_.blue() << 16) | (colour_.green() << 8) | colour_.red());
}

QString ColourSwatch::Text() const {
    return QString::fromStdString(ColorToString(Value()));
}

void ColourSwatch::Choose() {
    const QColor chosen = QColorDialog::getColor(colour_, this);
    // A cancelled dialog returns an invalid colour, which leaves the swatch as it was.
    if (chosen.isValid()) SetColour(chosen);
}

}  // namespace tavrik
