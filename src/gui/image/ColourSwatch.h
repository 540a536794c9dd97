#pragma once

#include <QColor>
#include <QWidget>

#include "imaging/Colour.h"

class QFrame;
class QPushButton;

namespace tavrik {

// A colour swatch with a button beside it that opens the colour dialog and, on OK, paints the
// swatch with the chosen colour.
class ColourSwatch : public QWidget {
    Q_OBJECT
public:
    ColourSwatch(const QString& buttonText, QWidget* parent = nullptr);

    void SetColour(const QColor& colour);
    QColor Colour() const { return colour_; }
    // The colour as the blocks carry it (0x00BBGGRR) and its colour text ("clWhite").
    TColor Value() const;
    QString Text() const;

    QPushButton* Button() const { return button_; }

private:
    void Choose();

    QFrame* swatch_;
    QPushButton* button_;
    QColor colour_ = Qt::white;
};

}  // namespace tavrik
