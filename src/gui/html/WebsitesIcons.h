#pragma once

#include <QIcon>
#include <QString>

namespace tavrik {

// The toolbar icon of a Websites operation: the desktop theme's icon of `themeName` when the
// theme has one, else a coloured tile with a short text (`glyph`, such as "css" or "<A>").
QIcon WebsitesIcon(const QString& themeName, const QString& glyph, unsigned colour);

}  // namespace tavrik
