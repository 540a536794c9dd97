/*
 * Shared look of the image editor page: a blue border for its frames and flat tool buttons. A
 * button takes its icon from the desktop theme when the theme has it, otherwise GlyphIcon paints a
 * few letters on a light rounded tile.
 */
#include "image/ImageEditorLook.h"

#include <QFrame>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QToolButton>

namespace tavrik {

namespace {

// A tool's icon when the desktop theme has none: its short name on a light tile.
QIcon GlyphIcon(const QString& glyph) {
    QPixmap tile(24, 24);
    tile.fill(Qt::transparent);
    QPainter painter(&tile);
    // The rectangle is offset by half a pixel so that, with antialiasing, the 1-pixel pen falls on
    // whole pixels instead of blurring over two.
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QColor(90, 90, 200));
    painter.setBrush(QColor(225, 232, 255));
    painter.drawRoundedRect(QRectF(0.5, 0.5, 23, 23), 4, 4);
    QFont font = painter.font();
    // Three or more letters drop to 8 pixels so they fit the 24-pixel tile; one or two letters use
    // 10.
    font.setPixelSize(glyph.size() > 2 ? 8 : 10);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(QColor(30, 30, 120));
    painter.drawText(QRect(0, 0, 24, 24), Qt::AlignCenter, glyph);
    return QIcon(tile);
}

}  // namespace

void MakeBlueFrame(QFrame* frame) {
    frame->setFrameShape(QFrame::Box);
    // The rule is tied to the object name, not to every QFrame, because QLabel and other child
    // widgets are QFrames too and would otherwise get the border.
    frame->setStyleSheet(QStringLiteral("QFrame#%1 { border: 1px solid rgb(128, 128, 255); }")
                             .arg(QStringLiteral("blueFrame")));
    // This overwrites any object name the frame had before.
    frame->setObjectName(QStringLiteral("blueFrame"));
}

QToolButton* NewEditorToolButton(QWidget* parent, const QString& hint, const QString& icon,
                                 const QString& glyph) {
    auto* button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setToolTip(hint);
    button->setAccessibleName(hint);
    // The theme is asked only for a non-empty name; the fallback glyph is `glyph`, or the hint's
    // first two characters, so "Save As" becomes "Sa".
    button->setIcon(!icon.isEmpty() && QIcon::hasThemeIcon(icon)
                        ? QIcon::fromTheme(icon)
                        : GlyphIcon(glyph.isEmpty() ? hint.left(2) : glyph));
    button->setIconSize(QSize(24, 24));
    return button;
}

}  // namespace tavrik
