/*
 * Sets up an HTML lexer for a QsciScintilla. The base font, text colour and paper come from the
 * application palette and a fixed-pitch font. A table then sets colour, bold and italic for each
 * listed HTML style, and the JavaScript styles get the proportional application font. The lexer is
 * parented to this helper, and the helper to the editor, so both share the editor's lifetime.
 */
#include "editors/web/HtmlHighlighting.h"

#include <Qsci/qscilexerhtml.h>
#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QPalette>

namespace tavrik {

namespace {

// One row of the colour table: a lexer style and how it is drawn.
struct StyleRow {
    // A QsciLexerHTML style number, such as L::Tag.
    int style;
    QColor colour;
    bool bold;
    bool italic;
};

}  // namespace

HtmlHighlighting* HtmlHighlighting::Attach(QsciScintilla* editor) {
    return new HtmlHighlighting(editor);
}

QFont HtmlHighlighting::EditorFont() {
    // Courier New at 8 points where it is installed, else the system's fixed font at that size.
    QFont font(QStringLiteral("Courier New"), 8);
    // QFontInfo reports the font actually matched, so a missing Courier New shows up as a
    // substitute that may not be fixed-pitch.
    if (!QFontInfo(font).fixedPitch()) {
        font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        font.setPointSize(8);
    }
    return font;
}

HtmlHighlighting::HtmlHighlighting(QsciScintilla* editor)
    : QObject(editor), lexer_(new QsciLexerHTML(this)) {
    using L = QsciLexerHTML;
    // Colours come from the current palette, so text and background follow the platform theme.
    const QPalette palette = QApplication::palette();
    const QColor windowText = palette.color(QPalette::WindowText);
    // Base is the palette role for text-entry backgrounds, which can differ from Window.
    const QColor window = palette.color(QPalette::Base);
    const QFont fixed = EditorFont();
    QFont alternative = QApplication::font();
    alternative.setPointSize(8);

    // These calls set values for all styles; the loops below then override single styles.
    lexer_->setDefaultFont(fixed);
    lexer_->setFont(fixed);
    lexer_->setDefaultPaper(window);
    lexer_->setPaper(window);
    lexer_->setDefaultColor(windowText);
    // Tags written in upper or lower case are both recognised.
    lexer_->setCaseSensitiveTags(false);

    // Styles not listed keep the fixed font and the window paper set above, but keep the lexer's
    // own colours.
    const StyleRow rows[] = {
        {L::Default, windowText, false, false},
        {L::Tag, QColor(0, 128, 0), false, true},
        {L::XMLTagEnd, QColor(0, 0, 255), true, false},
        {L::XMLStart, QColor(0, 0, 255), true, false},
        {L::XMLEnd, QColor(0, 0, 255), true, false},
        {L::UnknownTag, QColor(255, 0, 0), false, false},
        {L::Attribute, QColor(0, 128, 0), false, false},
        {L::UnknownAttribute, QColor(0, 128, 0), false, false},
        {L::HTMLNumber, QColor(128, 128, 128), false, false},
        {L::HTMLDoubleQuotedString, QColor(128, 128, 128), false, false},
        {L::HTMLSingleQuotedString, QColor(128, 128, 128), false, false},
        {L::HTMLValue, QColor(128, 128, 128), false, false},
        {L::OtherInTag, QColor(0, 0, 255), true, false},
        {L::HTMLComment, QColor(128, 128, 0), false, true},
        {L::SGMLComment, QColor(128, 128, 0), false, true},
        {L::Entity, QColor(255, 0, 255), false, false},
        {L::SGMLDefault, QColor(0, 0, 128), true, false},
        {L::SGMLCommand, QColor(0, 0, 128), true, false},
        {L::SGMLParameter, QColor(128, 128, 128), false, false},
        {L::SGMLDoubleQuotedString, QColor(128, 128, 128), false, false},
        {L::Script, QColor(128, 0, 128), true, false},
    };
    for (const StyleRow& row : rows) {
        // Each row starts from a fresh copy of the fixed font, so bold or italic from the previous
        // row does not carry over.
        QFont font = fixed;
        font.setBold(row.bold);
        font.setItalic(row.italic);
        lexer_->setFont(font, row.style);
        lexer_->setColor(row.colour, row.style);
        lexer_->setPaper(window, row.style);
    }
    // Script content is shown in the alternative (proportional) font, in plain window text.
    for (int style = L::JavaScriptStart; style <= L::JavaScriptRegex; ++style) {
        // This relies on QsciLexerHTML numbering JavaScriptStart through JavaScriptRegex as one
        // contiguous range.
        lexer_->setFont(alternative, style);
        lexer_->setColor(windowText, style);
        lexer_->setPaper(window, style);
    }
    // The editor then styles with this lexer, which stays owned by this object rather than by the
    // editor.
    editor->setLexer(lexer_);
}

}  // namespace tavrik
