#pragma once

#include "shell/GuiContext.h"

namespace tavrik {

// The title of the program's message boxes. Not the application's display name: Qt appends
// that to every window title, and titles are to read exactly as set.
inline QString MessageBoxTitle() {
    return QStringLiteral("Tavrik 6");
}

// The real message boxes and input box.
class MessagePrompt : public IPrompt {
public:
    bool AskYesNo(QWidget* parent, const QString& title, const QString& text) override;
    void ShowError(QWidget* parent, const QString& text) override;
    void ShowInfo(QWidget* parent, const QString& text) override;
    bool AskText(QWidget* parent, const QString& title, const QString& label,
                 QString& value) override;
    int AskChoice(QWidget* parent, const QString& title, const QString& text,
                  const QStringList& buttons, int defaultButton) override;
};

}  // namespace tavrik
