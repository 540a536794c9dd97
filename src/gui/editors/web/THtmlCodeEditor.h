#pragma once

#include <Qsci/qsciscintilla.h>

namespace tavrik {

// A multi-line editor with HTML colouring, the fixed-width font and both scroll bars: the
// code boxes of the find-and-replace and directive-code dialogs, and the heart of the web
// editor page (which attaches more pieces to it).
class THtmlCodeEditor : public QsciScintilla {
    Q_OBJECT
public:
    explicit THtmlCodeEditor(QWidget* parent = nullptr);

    // The whole text as shown, lines separated by LF.
    QString PlainText() const { return text(); }
    // Replaces the whole text and forgets the undo history.
    void SetPlainText(const QString& text);

protected:
    // Escape is left to the window around the editor, so it cancels a dialog.
    void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace tavrik
