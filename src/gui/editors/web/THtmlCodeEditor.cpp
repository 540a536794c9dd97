#include "editors/web/THtmlCodeEditor.h"

#include <QFontDatabase>
#include <QKeyEvent>

#include "editors/web/HtmlHighlighting.h"

namespace tavrik {

namespace {

// Word characters: everything but tab, space and the separators $%&,./:;<=>, so double-click
// and word moves stop at markup punctuation.
QByteArray WordCharacters() {
    const QByteArray separators = "$%&,./:;<=>";
    QByteArray chars;
    for (int c = 33; c < 256; ++c) {
        if (c == 127) continue;
        if (!separators.contains(static_cast<char>(c))) chars += static_cast<char>(c);
    }
    return chars;
}

}  // namespace

THtmlCodeEditor::THtmlCodeEditor(QWidget* parent) : QsciScintilla(parent) {
    setUtf8(true);
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    HtmlHighlighting::Attach(this);
    // The lexer brings its own word characters; ours are set after it.
    SendScintilla(SCI_SETWORDCHARS, WordCharacters().constData());
    setMarginWidth(1, 0);
    setWrapMode(WrapNone);
    setAutoIndent(true);
    setEolMode(EolWindows);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The horizontal scroll range follows the longest line seen.
    SendScintilla(SCI_SETSCROLLWIDTH, 1);
    SendScintilla(SCI_SETSCROLLWIDTHTRACKING, 1);
    // Alt+drag selects a block of columns.
    SendScintilla(SCI_SETMOUSESELECTIONRECTANGULARSWITCH, 1);
    SendScintilla(SCI_SETMULTIPLESELECTION, 0);
}

void THtmlCodeEditor::SetPlainText(const QString& text) {
    setText(text);
    SendScintilla(SCI_EMPTYUNDOBUFFER);
    setModified(false);
}

void THtmlCodeEditor::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && !isListActive() &&
        !isCallTipActive()) {
        event->ignore();
        return;
    }
    QsciScintilla::keyPressEvent(event);
}

}  // namespace tavrik
