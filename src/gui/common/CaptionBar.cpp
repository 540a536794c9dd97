/*
 * Makes a label that paints its own background and takes its look from CaptionStyleSheet through
 * FollowPalette.
 */
#include "common/CaptionBar.h"

#include <QLabel>

#include "common/ThemeColours.h"

namespace tavrik {

QLabel* MakeCaptionBar(const QString& text, QWidget* parent) {
    auto* bar = new QLabel(text, parent);
    bar->setAutoFillBackground(true);
    FollowPalette(bar, CaptionStyleSheet);
    return bar;
}

}  // namespace tavrik
