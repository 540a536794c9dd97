#pragma once

#include <QString>

class QLabel;
class QWidget;

namespace tavrik {

// A dark caption bar over a pane (" File Selector - folder", " Web Editor - name").
QLabel* MakeCaptionBar(const QString& text, QWidget* parent);

}  // namespace tavrik
