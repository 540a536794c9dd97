#pragma once

#include <QString>

class QWidget;

namespace tavrik {

class IPrompt;

// The open-file dialog of the code boxes ("&Open File..."), with the web page filters. Returns
// false when cancelled or when the file cannot be read (after saying so through `prompt`).
bool OpenCodeFile(QWidget* parent, IPrompt* prompt, QString& text);

}  // namespace tavrik
