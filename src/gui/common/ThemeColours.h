#pragma once

#include <QColor>
#include <QPalette>
#include <QString>

class QWidget;

namespace tavrik {

// The program's fixed colours by role. On a light palette each role has its classic colour
// (navy caption bars with white text, a white hint panel); on a dark palette the colours are
// derived from the palette, with text that keeps a contrast of at least 4.5:1.
struct RoleColours {
    QColor background;
    QColor text;
};

// Whether the palette is a dark one (light text on a dark window).
bool IsDarkPalette(const QPalette& palette);

// The contrast ratio of two colours, 1 (none) to 21 (black on white), as accessibility
// guidelines measure it.
double ContrastRatio(const QColor& a, const QColor& b);

// Colours of the caption bars over the file list and the editor page.
RoleColours CaptionColours(const QPalette& palette);
// Colours of the hint and banner panels (the top bar's hint, the file selector's banner).
RoleColours PanelColours(const QPalette& palette);

// Keeps `widget`'s style sheet built from the application palette: `sheet` is called now and
// again whenever the palette changes (a desktop switching between light and dark).
void FollowPalette(QWidget* widget, QString (*sheet)(const QPalette&));

// The style sheets of the caption bars and panel labels.
QString CaptionStyleSheet(const QPalette& palette);
QString PanelStyleSheet(const QPalette& palette);   // with a border (the top bar's hint)
QString BannerStyleSheet(const QPalette& palette);  // without

}  // namespace tavrik
