#pragma once

#include <QIcon>
#include <QPixmap>
#include <QString>

namespace tavrik {

// The splash picture (471 x 275): "splash.png" beside the program, else drawn here.
QPixmap SplashPicture();
// The About box picture: "about.png" beside the program, else drawn here.
QPixmap AboutPicture();
// The drawn forms of the two pictures (what the delivered files were made from).
QPixmap DrawSplashPicture();
QPixmap DrawAboutPicture();

// A toolbar icon: the desktop theme's icon of that freedesktop name, else our own
// "icons/<fallback>.png" beside the program, else a tile drawn with the fallback's letters.
QIcon ToolbarIcon(const QString& themeName, const QString& fallback);
// The drawn fallback icon of a name (what the delivered icon files were made from).
QPixmap DrawFallbackIcon(const QString& fallback, int size);
// The names of every drawn fallback icon.
QStringList FallbackIconNames();

}  // namespace tavrik
