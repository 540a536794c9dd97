#include "editors/web/LineNumberMargin.h"

#include <Qsci/qsciscintilla.h>

namespace tavrik {

LineNumberMargin* LineNumberMargin::Attach(QsciScintilla* editor) {
    return new LineNumberMargin(editor);
}

LineNumberMargin::LineNumberMargin(QsciScintilla* editor) : QObject(editor), editor_(editor) {
    editor_->setMarginType(0, QsciScintilla::NumberMargin);
    editor_->setMarginLineNumbers(0, true);
    connect(editor_, &QsciScintilla::linesChanged, this, &LineNumberMargin::Fit);
    Fit();
}

void LineNumberMargin::Fit() {
    // Only resize when the number of digits changes, so typing does not make the text jump.
    const int digits = QString::number(std::max(1, editor_->lines())).size();
    if (digits == digits_) return;
    digits_ = digits;
    editor_->setMarginWidth(0, QString(digits + 1, QLatin1Char('9')));
}

}  // namespace tavrik
