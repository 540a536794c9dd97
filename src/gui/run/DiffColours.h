#pragma once

#include <QColor>
#include <QPalette>

namespace tavrik {

// The backgrounds of the preview's changed lines: a removed line red, an added line green,
// soft on a light palette and deep on a dark one, each keeping the palette's text readable
// (a contrast of at least 4.5:1).
struct DiffColours {
    QColor removed;
    QColor added;
    QColor gap;  // the row standing for unchanged lines left out
    QColor text;
};

DiffColours DiffColoursFor(const QPalette& palette);

}  // namespace tavrik
