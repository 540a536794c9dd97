/*
 * Picks the colours of caption bars and hint panels from the application palette and turns them
 * into style sheets. A palette counts as dark when its window is less luminous than its window
 * text. A light palette gets fixed colours; a dark one gets colours taken or mixed from its own
 * roles, with the text checked against the background by contrast ratio. FollowPalette attaches a
 * child object that reapplies a sheet function whenever the palette changes.
 */
#include "common/ThemeColours.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <cmath>

namespace tavrik {

namespace {

const QColor kNavy(0x1d, 0x35, 0x57);

// Undoes the sRGB gamma of one channel in 0..1, giving its linear light.
double Linear(double channel) {
    return channel <= 0.03928 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

// Relative luminance, from 0 for black to 1 for white, weighting green most and blue least.
double Luminance(const QColor& c) {
    return 0.2126 * Linear(c.redF()) + 0.7152 * Linear(c.greenF()) + 0.0722 * Linear(c.blueF());
}

// Linear blend per channel: share 0 gives a and 1 gives b, so Mix(highlight, window, 0.55) keeps
// 45% of the highlight.
QColor Mix(const QColor& a, const QColor& b, double share) {
    return QColor::fromRgbF(float(a.redF() * (1 - share) + b.redF() * share),
                            float(a.greenF() * (1 - share) + b.greenF() * share),
                            float(a.blueF() * (1 - share) + b.blueF() * share));
}

// The palette's own text colour when it reads well on `background`, else white or black.
QColor ReadableOn(const QColor& background, const QColor& preferred) {
    // 4.5 is the least ratio the dark colours accept; below it, whichever of white and black
    // contrasts more with the background wins.
    if (ContrastRatio(background, preferred) >= 4.5) return preferred;
    return ContrastRatio(background, Qt::white) >= ContrastRatio(background, Qt::black)
               ? QColor(Qt::white)
               : QColor(Qt::black);
}

QString Css(const QColor& c) {
    return c.name(QColor::HexRgb);
}

// Rebuilds a widget's style sheet when the application palette changes.
class PaletteFollower : public QObject {
public:
    // Parented to the widget, so it is deleted with it; the sheet is applied at once, not only on
    // the first change.
    PaletteFollower(QWidget* widget, QString (*sheet)(const QPalette&))
        : QObject(widget), widget_(widget), sheet_(sheet) {
        widget->installEventFilter(this);
        Apply();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == widget_ && event->type() == QEvent::ApplicationPaletteChange) Apply();
        // Returning false lets the widget handle the event as well.
        return false;
    }

private:
    void Apply() { widget_->setStyleSheet(sheet_(QApplication::palette())); }

    QWidget* widget_;
    QString (*sheet_)(const QPalette&);
};

}  // namespace

bool IsDarkPalette(const QPalette& palette) {
    return Luminance(palette.color(QPalette::Window)) <
           Luminance(palette.color(QPalette::WindowText));
}

double ContrastRatio(const QColor& a, const QColor& b) {
    const double la = Luminance(a), lb = Luminance(b);
    // Adding 0.05 to both keeps the ratio finite: white on black gives 1.05 / 0.05 = 21, and equal
    // colours give 1.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

RoleColours CaptionColours(const QPalette& palette) {
    if (!IsDarkPalette(palette)) return {kNavy, Qt::white};
    // A darkened highlight: still the accent of the desktop, set off from the dark window.
    const QColor background =
        Mix(palette.color(QPalette::Highlight), palette.color(QPalette::Window), 0.55);
    return {background, ReadableOn(background, palette.color(QPalette::HighlightedText))};
}

RoleColours PanelColours(const QPalette& palette) {
    if (!IsDarkPalette(palette)) return {Qt::white, Qt::black};
    const QColor background = palette.color(QPalette::Base);
    return {background, ReadableOn(background, palette.color(QPalette::Text))};
}

void FollowPalette(QWidget* widget, QString (*sheet)(const QPalette&)) {
    new PaletteFollower(widget, sheet);
}

QString CaptionStyleSheet(const QPalette& palette) {
    const RoleColours c = CaptionColours(palette);
    return QStringLiteral(
               "QLabel { background-color: %1; color: %2; font-weight: bold; padding: 3px; }")
        .arg(Css(c.background), Css(c.text));
}

QString PanelStyleSheet(const QPalette& palette) {
    const RoleColours c = PanelColours(palette);
    return QStringLiteral("QLabel { background: %1; color: %2; border: 1px solid %3; }")
        .arg(Css(c.background), Css(c.text), Css(Mix(c.background, c.text, 0.4)));
}

}  // namespace tavrik

namespace tavrik {

QString BannerStyleSheet(const QPalette& palette) {
    const RoleColours c = PanelColours(palette);
    return QStringLiteral("QLabel { background: %1; color: %2; padding: 2px; }")
        .arg(Css(c.background), Css(c.text));
}

}  // namespace tavrik
