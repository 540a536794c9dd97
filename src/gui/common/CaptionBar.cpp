#include "common/CaptionBar.h"

#include <QLabel>

namespace tavrik {

QLabel* MakeCaptionBar(const QString& text, QWidget* parent) {
    auto* bar = new QLabel(text, parent);
    bar->setAutoFillBackground(true);
    bar->setStyleSheet(QStringLiteral(
        "QLabel { background-color: #1d3557; color: white; font-weight: bold; padding: 3px; }"));
    return bar;
}

}  // namespace tavrik
