/*
 * Produces toolbar icons. It uses the desktop theme's icon when a name is given and the theme has
 * it. Otherwise it paints a rounded coloured tile with white bold text at four sizes.
 */
#include "html/WebsitesIcons.h"

#include <QFont>
#include <QPainter>
#include <QPixmap>

namespace tavrik {

namespace {

QPixmap DrawTile(const QString& glyph, unsigned colour, int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgb(colour));
    // The rect is inset half a pixel and made one pixel smaller, so the antialiased edge stays
    // inside the pixmap. The corner radius is 18% of the side, about 2.9 px on a 16 px tile.
    painter.drawRoundedRect(QRectF(0.5, 0.5, size - 1, size - 1), size * 0.18, size * 0.18);
    QFont font = painter.font();
    font.setBold(true);
    // Longer texts get a smaller font so they still fit the tile.
    font.setPixelSize(glyph.size() > 3 ? size * 0.3 : glyph.size() > 2 ? size * 0.36 : size * 0.5);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRectF(0, 0, size, size), Qt::AlignCenter, glyph);
    return pixmap;
}

}  // namespace

QIcon WebsitesIcon(const QString& themeName, const QString& glyph, unsigned colour) {
    if (!themeName.isEmpty() && QIcon::hasThemeIcon(themeName)) return QIcon::fromTheme(themeName);
    QIcon icon;
    // Supplying four pixmap sizes lets Qt pick the closest one for each toolbar icon size instead
    // of scaling a single image.
    for (int size : {16, 24, 32, 48}) icon.addPixmap(DrawTile(glyph, colour, size));
    return icon;
}

}  // namespace tavrik
