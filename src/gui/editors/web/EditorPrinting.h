#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class QPrinter;
class QsciPrinter;
class QsciScintilla;
class QWidget;

namespace tavrik {

// Printing for an editor: the print dialog and a print preview, with the syntax colours, the
// page margins of this program and a header line taken from a caption at print time.
class EditorPrinting : public QObject {
    Q_OBJECT
public:
    // `header` gives the header text when a print starts; the piece lives as the editor's child.
    static EditorPrinting* Attach(QsciScintilla* editor, std::function<QString()> header);

    // Shows the print dialog; on OK prints the editor's text, on Cancel does nothing.
    void Print(QWidget* parent);
    // Shows the print preview window for the editor's text.
    void Preview(QWidget* parent);
    // The header the next print gets: the caption at this moment.
    QString HeaderText() const { return header_ ? header_() : QString(); }
    // A printer with this program's margins that writes the header on every page; print on it
    // with printRange(editor).
    std::unique_ptr<QsciPrinter> MakePrinter() const;

private:
    EditorPrinting(QsciScintilla* editor, std::function<QString()> header);

    QsciScintilla* editor_;
    std::function<QString()> header_;
};

}  // namespace tavrik
