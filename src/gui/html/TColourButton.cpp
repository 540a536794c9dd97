/*
 * A tool button whose drop-down menu holds one embedded panel: twenty swatch buttons in a grid
 * five wide, plus an "Other..." button that opens the standard colour dialog. Every pick from the
 * panel goes through PickColour, which stores and shows the colour and emits colourPicked.
 * SetColour and ClearColour only change what is shown. colour_ is the only state; an invalid
 * colour means none and is drawn as an empty gray frame.
 */
#include "html/TColourButton.h"

#include <QColorDialog>
#include <QGridLayout>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>

namespace tavrik {

namespace {

// The palette: the sixteen basic colours and four soft ones, five to a row.
const QRgb kPalette[20] = {
    0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080,
    0x808080, 0xC0C0C0, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF,
    0x00FFFF, 0xFFFFFF, 0xC0DCC0, 0xA6CAF0, 0xFFFBF0, 0xA0A0A4,
};

QIcon Swatch(const QColor& colour, int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(Qt::gray);
    // With no brush set, an invalid colour draws only the outline.
    if (colour.isValid()) painter.setBrush(colour);
    // The rectangle ends at size - 1 so its right and bottom edges stay inside the pixmap.
    painter.drawRect(0, 0, size - 1, size - 1);
    return QIcon(pixmap);
}

}  // namespace

TColourButton::TColourButton(QWidget* parent) : QToolButton(parent) {
    // InstantPopup opens the menu on any click on the button, not only on an arrow.
    setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(this);
    auto* panel = new QWidget(menu);
    auto* grid = new QGridLayout;
    grid->setSpacing(2);
    for (int i = 0; i < 20; ++i) {
        const QColor colour = QColor::fromRgb(kPalette[i]);
        auto* cell = new QToolButton(panel);
        cell->setAutoRaise(true);
        cell->setIcon(Swatch(colour, 14));
        cell->setToolTip(colour.name().toUpper());
        connect(cell, &QToolButton::clicked, this, [this, menu, colour] {
            // The menu is closed before the pick is reported.
            menu->close();
            PickColour(colour);
        });
        // Index i goes to row i / 5 and column i % 5, so entry 7 lands at row 1, column 2.
        grid->addWidget(cell, i / 5, i % 5);
    }
    auto* other = new QPushButton(tr("&Other..."), panel);
    other->setAutoDefault(false);
    connect(other, &QPushButton::clicked, this, [this, menu] {
        menu->close();
        // The dialog opens on the current colour, or on white when there is none. Cancelling
        // returns an invalid colour, and nothing changes.
        const QColor colour = QColorDialog::getColor(colour_.isValid() ? colour_ : Qt::white, this);
        if (colour.isValid()) PickColour(colour);
    });
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(grid);
    layout->addWidget(other);
    // A QWidgetAction lets the whole panel sit in the menu as its single item.
    auto* action = new QWidgetAction(menu);
    action->setDefaultWidget(panel);
    menu->addAction(action);
    setMenu(menu);
    UpdateIcon();
}

void TColourButton::SetColour(const QColor& colour) {
    colour_ = colour;
    UpdateIcon();
}

void TColourButton::ClearColour() {
    SetColour(QColor());
}

void TColourButton::PickColour(const QColor& colour) {
    SetColour(colour);
    emit colourPicked(colour);
}

void TColourButton::UpdateIcon() {
    setIcon(Swatch(colour_, 16));
}

}  // namespace tavrik
