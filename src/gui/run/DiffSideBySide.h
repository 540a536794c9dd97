#pragma once

#include <QWidget>
#include <vector>

#include "base/DiffRows.h"

class QPlainTextEdit;

namespace tavrik {

// A page's diff side by side: the lines before on the left, after on the right, row beside
// row, with changed lines coloured (removed red, added green) and both panes scrolling together.
class DiffSideBySide : public QWidget {
    Q_OBJECT
public:
    DiffSideBySide(const std::vector<DiffRow>& rows, QWidget* parent);

    QPlainTextEdit* Before() const { return before_; }
    QPlainTextEdit* After() const { return after_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void Colour();

    std::vector<DiffRow> rows_;
    QPlainTextEdit* before_;
    QPlainTextEdit* after_;
};

}  // namespace tavrik
