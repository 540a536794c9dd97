#pragma once

#include <QFont>
#include <QObject>

class QsciScintilla;
class QsciLexerHTML;

namespace tavrik {

// HTML colouring for an editor: brackets, tags, attributes, values, comments, entities and
// scripts each in their own style, over the editor's fixed-width font.
class HtmlHighlighting : public QObject {
    Q_OBJECT
public:
    // Gives the editor an HTML lexer with this program's colours; the piece lives as the editor's
    // child.
    static HtmlHighlighting* Attach(QsciScintilla* editor);
    // The editor's text font: a fixed-pitch family at 8 points.
    static QFont EditorFont();

    // The lexer set on the editor.
    QsciLexerHTML* Lexer() const { return lexer_; }

private:
    explicit HtmlHighlighting(QsciScintilla* editor);
    QsciLexerHTML* lexer_;
};

}  // namespace tavrik
