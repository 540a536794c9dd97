#pragma once

#include <QColor>
#include <QToolButton>

namespace tavrik {

// A button that shows a colour and drops down a palette of 20 colours with "&Other..." for any
// colour; picking one shows it on the button and reports it.
class TColourButton : public QToolButton {
    Q_OBJECT
public:
    explicit TColourButton(QWidget* parent = nullptr);

    // Shows the colour on the button without reporting it.
    void SetColour(const QColor& colour);
    // Shows no colour.
    void ClearColour();
    // The colour shown; invalid when none.
    QColor Colour() const { return colour_; }
    // Picks a colour as the palette does: shows it and reports it.
    void PickColour(const QColor& colour);

signals:
    // The user picked a colour.
    void colourPicked(const QColor& colour);

private:
    void UpdateIcon();

    QColor colour_;
};

}  // namespace tavrik
