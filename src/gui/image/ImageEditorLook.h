#pragma once

#include <QString>

class QFrame;
class QToolButton;
class QWidget;

namespace tavrik {

// Gives a frame of the image editor page the thin blue border its panels share.
void MakeBlueFrame(QFrame* frame);

// A flat tool button of the image editor page: the hint is its tooltip and accessible name, its
// icon comes from the desktop theme, else `glyph` (or the hint's first two letters) on a tile.
QToolButton* NewEditorToolButton(QWidget* parent, const QString& hint, const QString& icon,
                                 const QString& glyph = QString());

}  // namespace tavrik
