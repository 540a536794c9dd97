/*
 * Derives the diff backgrounds from a palette by blending tints into its Base colour. The removed
 * and added tints are weakened step by step until the palette's Text colour keeps a contrast of
 * 4.5 on them. The gap row is a fixed blend of Base and Mid.
 */
#include "run/DiffColours.h"

#include "common/ThemeColours.h"

namespace tavrik {

namespace {

// Blends each channel linearly: share 0 gives `a`, share 1 gives `b`, and 0.3 takes 70% of `a` and
// 30% of `b`; the result is opaque.
QColor Mix(const QColor& a, const QColor& b, double share) {
    return QColor::fromRgbF(float(a.redF() * (1 - share) + b.redF() * share),
                            float(a.greenF() * (1 - share) + b.greenF() * share),
                            float(a.blueF() * (1 - share) + b.blueF() * share));
}

// The tint over `base`, lightened or deepened until `text` reads well on it.
QColor Tint(const QColor& base, const QColor& tint, const QColor& text) {
    // Tries 0.3, 0.25 and so on downward and keeps the strongest tint that passes; when none
    // passes, it falls back to the faint 0.05 blend without checking it.
    for (double share = 0.3; share > 0.05; share -= 0.05) {
        const QColor c = Mix(base, tint, share);
        if (ContrastRatio(c, text) >= 4.5) return c;
    }
    return Mix(base, tint, 0.05);
}

}  // namespace

DiffColours DiffColoursFor(const QPalette& palette) {
    const QColor base = palette.color(QPalette::Base);
    const QColor text = palette.color(QPalette::Text);
    const bool dark = IsDarkPalette(palette);
    DiffColours c;
    c.text = text;
    c.removed = Tint(base, dark ? QColor(0xff, 0x40, 0x40) : QColor(0xff, 0x30, 0x20), text);
    c.added = Tint(base, dark ? QColor(0x30, 0xd0, 0x30) : QColor(0x20, 0xc0, 0x20), text);
    c.gap = Mix(base, palette.color(QPalette::Mid), 0.35);
    return c;
}

}  // namespace tavrik
