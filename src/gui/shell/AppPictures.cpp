/*
 * Supplies the splash and About pictures and the toolbar icons, each taken from a file in the
 * program's data folder when one is there and otherwise painted with QPainter. The two pictures
 * share a gradient background and a mark of three ticked boxes. The toolbar icons come from the
 * glyph table: DrawFallbackIcon looks up a name there to get the tile's colour and its letters,
 * and picks a shape by name when there are no letters. ToolbarIcon tries the desktop theme first,
 * then an icons/ PNG in the data folder, and only then that drawing.
 */
#include "shell/AppPictures.h"

#include <QFile>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <cstring>

#include "platform/ProgramFolder.h"

namespace tavrik {

namespace {

// Joins the program's data folder and a file name with '/'. The pictures and the icons/ PNGs are
// both looked for there.
QString DataFile(const QString& name) {
    return QString::fromStdString(DataFolder()) + '/' + name;
}

// Returns the named data-folder file when it exists and loads as a picture. A missing file, or one
// that fails to load, falls back to calling `draw`, so the caller always gets a picture.
QPixmap LoadOr(const QString& name, QPixmap (*draw)()) {
    QPixmap p;
    if (QFile::exists(DataFile(name)) && p.load(DataFile(name))) return p;
    return draw();
}

// The mark shared by the two pictures: three ticked boxes, the program's idea in one glance.
void DrawMark(QPainter& p, const QRectF& box) {
    // The box is split into three rows of height step. With the splash's 150-pixel box step is 50,
    // so each square is 35 pixels wide and sits 7.5 pixels below its row's top; the pens scale
    // with step too.
    const qreal step = box.height() / 3.0;
    for (int i = 0; i < 3; ++i) {
        QRectF r(box.left(), box.top() + i * step + step * 0.15, step * 0.7, step * 0.7);
        p.setPen(QPen(QColor(255, 255, 255), step * 0.07));
        p.setBrush(QColor(255, 255, 255, 40));
        p.drawRoundedRect(r, step * 0.1, step * 0.1);
        QPainterPath tick;
        tick.moveTo(r.left() + r.width() * 0.2, r.top() + r.height() * 0.55);
        tick.lineTo(r.left() + r.width() * 0.42, r.top() + r.height() * 0.78);
        tick.lineTo(r.left() + r.width() * 0.85, r.top() + r.height() * 0.22);
        p.setPen(
            QPen(QColor(255, 214, 90), step * 0.12, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPath(tick);
        p.setPen(QPen(QColor(255, 255, 255, 150), step * 0.08, Qt::SolidLine, Qt::RoundCap));
        const qreal y = r.center().y();
        // The line starts 0.3 step right of its box, and its length cycles with i: 1.9, 2.4 and
        // 1.4 steps. At step 50 that is 95, 120 and 70 pixels, so the rows read as lines of
        // different lengths.
        p.drawLine(QPointF(r.right() + step * 0.3, y),
                   QPointF(r.right() + step * (1.4 + 0.5 * ((i + 1) % 3)), y));
    }
}

// Fills the whole rectangle, so the pixmaps need no fill of their own first. The gradient runs
// diagonally from dark blue at top left to a lighter teal at bottom right.
void FillBackground(QPainter& p, const QRect& r) {
    QLinearGradient g(r.topLeft(), r.bottomRight());
    g.setColorAt(0, QColor(22, 58, 96));
    g.setColorAt(1, QColor(40, 110, 140));
    p.fillRect(r, g);
}

// One row of the drawn icon table: the icon name it answers to, the tile colour as 0xRRGGBB, and
// optional letters.
struct Glyph {
    const char* name;
    QRgb colour;
    const char* text;  // letters drawn on the tile; empty when a shape is drawn instead
};

// Lists every name that DrawFallbackIcon knows and that FallbackIconNames returns. An entry with
// letters is drawn as text; one with an empty string gets the shape its name picks in
// DrawFallbackIcon.
const Glyph kGlyphs[] = {
    {"flip-vertical", 0x2f6db5, ""},
    {"flip-horizontal", 0x2f6db5, ""},
    {"rotate-cw", 0x3b8a4c, ""},
    {"rotate-ccw", 0x3b8a4c, ""},
    {"rotate-180", 0x3b8a4c, "180"},
    {"resize", 0x8a5a2f, ""},
    {"invert", 0x444444, ""},
    {"convert-image", 0x6a3b8a, "fmt"},
    {"slideshow", 0xb5532f, ""},
    {"soft-shadow", 0x5a6a7a, ""},
    {"clip", 0x8a2f4c, ""},
    {"swop", 0x2f8a8a, "a|b"},
    {"id3-edit", 0x2f4c8a, "ID3"},
    {"id3-remove", 0x8a2f2f, "ID3"},
    {"ogg-edit", 0x4c2f8a, "ogg"},
    {"change-extension", 0x5a5a2f, ".ext"},
    {"lowercase", 0x2f5a5a, "ab"},
    {"uppercase", 0x2f5a5a, "AB"},
    {"undo", 0x555555, ""},
    {"refresh", 0x3b8a4c, ""},
    {"check-all", 0x2f6db5, ""},
    {"uncheck-all", 0x2f6db5, ""},
    {"uncheck-everywhere", 0x8a2f2f, ""},
};

// Linear search by exact, case-sensitive name. An unknown name gives nullptr, which
// DrawFallbackIcon turns into a plain grey tile.
const Glyph* FindGlyph(const QString& name) {
    for (const auto& g : kGlyphs) {
        if (name == QLatin1String(g.name)) return &g;
    }
    return nullptr;
}

// Draws a shaft that ends at `to`, with a two-stroke head there. The reversed line is copied, cut
// to `head` long and turned 35 degrees each way, so both strokes start at the tip and point back
// along the shaft.
void Arrow(QPainter& p, QPointF from, QPointF to, qreal head) {
    p.drawLine(from, to);
    QLineF l(to, from);
    QLineF a = l;
    a.setLength(head);
    a.setAngle(l.angle() + 35);
    QLineF b = l;
    b.setLength(head);
    b.setAngle(l.angle() - 35);
    p.drawLine(a);
    p.drawLine(b);
}

}  // namespace

// Draws in fixed pixel positions on a 471 by 275 pixmap. The mark fills the left 150-pixel square,
// and the title, a word-wrapped subtitle and a yellow status line share a 260-pixel-wide column to
// its right.
QPixmap DrawSplashPicture() {
    QPixmap pix(471, 275);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    FillBackground(p, pix.rect());
    DrawMark(p, QRectF(40, 60, 150, 150));
    QFont title = p.font();
    title.setPointSize(30);
    title.setBold(true);
    p.setFont(title);
    p.setPen(Qt::white);
    p.drawText(QRectF(200, 70, 260, 60), Qt::AlignLeft | Qt::AlignVCenter, "Tavrik 6");
    // The subtitle font is copied from the title font, so bold has to be switched off again.
    QFont sub = p.font();
    sub.setPointSize(11);
    sub.setBold(false);
    p.setFont(sub);
    p.setPen(QColor(220, 235, 245));
    p.drawText(QRectF(202, 130, 260, 80), Qt::AlignLeft | Qt::TextWordWrap,
               "Batch work on web pages, pictures, audio tags and file names");
    p.setPen(QColor(255, 214, 90));
    p.drawText(QRectF(202, 225, 260, 30), Qt::AlignLeft | Qt::AlignVCenter, "Starting...");
    return pix;
}

// The About picture is the mark alone on the same background, 160 pixels square.
QPixmap DrawAboutPicture() {
    QPixmap pix(160, 160);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    FillBackground(p, pix.rect());
    DrawMark(p, QRectF(22, 20, 120, 120));
    return pix;
}

QPixmap SplashPicture() {
    return LoadOr(QStringLiteral("splash.png"), &DrawSplashPicture);
}
QPixmap AboutPicture() {
    return LoadOr(QStringLiteral("about.png"), &DrawAboutPicture);
}

QStringList FallbackIconNames() {
    QStringList names;
    for (const auto& g : kGlyphs) names << QLatin1String(g.name);
    return names;
}

// Paints a transparent square, then a rounded tile in the glyph's colour (grey for unknown names),
// then white letters or a shape chosen by name. Unknown names, and names with neither letters nor
// a shape branch, keep the bare tile.
QPixmap DrawFallbackIcon(const QString& fallback, int size) {
    QPixmap pix(size, size);
    pix.fill(Qt::transparent);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    const Glyph* g = FindGlyph(fallback);
    const QColor colour = g ? QColor(g->colour) : QColor(90, 90, 90);
    const qreal s = size;
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawRoundedRect(QRectF(0.5, 0.5, s - 1, s - 1), s * 0.18, s * 0.18);
    // The pen is a twelfth of the size but never thinner than 1.5 pixels: 2 pixels at size 24, 1.5
    // at size 16.
    p.setPen(QPen(Qt::white, qMax<qreal>(1.5, s / 12), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    // m is the inner margin, c the centre and head the arrow-head length; at size 24 they are
    // 5.28, 12 and 4.8.
    const qreal m = s * 0.22, c = s / 2, head = s * 0.2;
    if (g && *g->text) {
        QFont f = p.font();
        f.setBold(true);
        // Labels longer than two letters get smaller type. At size 24, "180", "fmt" and ".ext" get
        // 8-pixel letters, while "ab" and "AB" get 12.
        f.setPixelSize(static_cast<int>(s * (strlen(g->text) > 2 ? 0.36 : 0.5)));
        p.setFont(f);
        p.drawText(QRectF(0, 0, s, s), Qt::AlignCenter, QString::fromLatin1(g->text));
        // A pink diagonal stroke through the letters tells the ID3 removal tile apart from the
        // editing one.
        if (fallback == QLatin1String("id3-remove")) {
            p.setPen(QPen(QColor(255, 200, 200), s / 14));
            p.drawLine(QPointF(m, m), QPointF(s - m, s - m));
        }
    } else if (fallback == QLatin1String("flip-vertical")) {
        Arrow(p, {c, c - s * 0.05}, {c, m}, head);
        Arrow(p, {c, c + s * 0.05}, {c, s - m}, head);
    } else if (fallback == QLatin1String("flip-horizontal")) {
        Arrow(p, {c - s * 0.05, c}, {m, c}, head);
        Arrow(p, {c + s * 0.05, c}, {s - m, c}, head);
    } else if (fallback == QLatin1String("check-all") || fallback == QLatin1String("uncheck-all") ||
               fallback == QLatin1String("uncheck-everywhere")) {
        // Two boxes, ticked or empty; "everywhere" crosses a third one out.
        const bool ticked = fallback == QLatin1String("check-all");
        const qreal b = s * 0.3;
        for (int i = 0; i < 2; ++i) {
            QRectF r(s * 0.15 + i * s * 0.38, s * 0.2 + i * s * 0.3, b, b);
            p.drawRect(r);
            if (ticked) {
                p.drawLine(QPointF(r.left() + b * 0.2, r.center().y()),
                           QPointF(r.center().x(), r.bottom() - b * 0.2));
                p.drawLine(QPointF(r.center().x(), r.bottom() - b * 0.2),
                           QPointF(r.right() - b * 0.1, r.top() + b * 0.1));
            }
        }
        if (fallback == QLatin1String("uncheck-everywhere")) {
            p.drawLine(QPointF(s * 0.55, s * 0.12), QPointF(s * 0.88, s * 0.45));
            p.drawLine(QPointF(s * 0.88, s * 0.12), QPointF(s * 0.55, s * 0.45));
        }
    } else if (fallback == QLatin1String("rotate-cw") || fallback == QLatin1String("rotate-ccw") ||
               fallback == QLatin1String("undo") || fallback == QLatin1String("refresh")) {
        const bool cw =
            fallback == QLatin1String("rotate-cw") || fallback == QLatin1String("refresh");
        QRectF arc(m, m, s - 2 * m, s - 2 * m);
        // Qt arc angles are in sixteenths of a degree, counted counterclockwise from three
        // o'clock. The arc covers three quarters of a circle: clockwise from nine o'clock for
        // rotate-cw and refresh, counterclockwise from three o'clock for the others.
        p.drawArc(arc, cw ? 180 * 16 : 0, cw ? -270 * 16 : 270 * 16);
        const QPointF end = cw ? QPointF(c, m) : QPointF(c, m);
        const QPointF from = cw ? QPointF(c - head, m) : QPointF(c + head, m);
        Arrow(p, from, end, head * 0.8);
    } else if (fallback == QLatin1String("resize")) {
        p.drawRect(QRectF(m, s * 0.45, s * 0.33, s * 0.33));
        Arrow(p, {s * 0.45, s * 0.55}, {s - m, m}, head);
    } else if (fallback == QLatin1String("invert")) {
        p.setBrush(Qt::white);
        // The filled pie covers the left half of the circle (90 to 270 degrees); the outline drawn
        // afterwards closes the empty right half.
        p.drawPie(QRectF(m, m, s - 2 * m, s - 2 * m), 90 * 16, 180 * 16);
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(m, m, s - 2 * m, s - 2 * m));
    } else if (fallback == QLatin1String("slideshow")) {
        p.drawRect(QRectF(m * 0.8, m, s - 1.6 * m, s - 2 * m));
        QPolygonF play({QPointF(c - s * 0.1, c - s * 0.14), QPointF(c - s * 0.1, c + s * 0.14),
                        QPointF(c + s * 0.15, c)});
        p.setBrush(Qt::white);
        p.drawPolygon(play);
    } else if (fallback == QLatin1String("soft-shadow")) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 110));
        // A translucent black square, offset by a tenth of the size, is drawn first so that the
        // white square sits on top of its shadow.
        p.drawRect(QRectF(m + s * 0.1, m + s * 0.1, s * 0.45, s * 0.45));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(m, m, s * 0.45, s * 0.45));
    } else if (fallback == QLatin1String("clip")) {
        // A square with its bottom-right corner cut off along the diagonal.
        QPolygonF cut({QPointF(m, m), QPointF(s - m, m), QPointF(s - m, c), QPointF(c, s - m),
                       QPointF(m, s - m)});
        p.drawPolygon(cut);
    }
    return pix;
}

// Tries three sources in order: the desktop theme (only when a theme name is given and the theme
// has it), then icons/<fallback>.png in the data folder, then a 24-pixel drawing.
QIcon ToolbarIcon(const QString& themeName, const QString& fallback) {
    if (!themeName.isEmpty() && QIcon::hasThemeIcon(themeName)) return QIcon::fromTheme(themeName);
    const QString file = DataFile(QStringLiteral("icons/") + fallback + QStringLiteral(".png"));
    if (QFile::exists(file)) return QIcon(file);
    return QIcon(DrawFallbackIcon(fallback, 24));
}

}  // namespace tavrik
