#pragma once

#include <QObject>

class QsciScintilla;

namespace tavrik {

// A line-number gutter at the editor's left edge that grows with the number of lines.
class LineNumberMargin : public QObject {
    Q_OBJECT
public:
    // Adds the gutter to the editor; the piece lives as the editor's child.
    static LineNumberMargin* Attach(QsciScintilla* editor);

private:
    explicit LineNumberMargin(QsciScintilla* editor);
    void Fit();

    QsciScintilla* editor_;
    int digits_ = 0;
};

}  // namespace tavrik
