#include "editors/web/EditorPrinting.h"

#include <Qsci/qsciprinter.h>
#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>

namespace tavrik {

namespace {

// A printer that writes a header line at the top of every page.
class HeaderPrinter : public QsciPrinter {
public:
    explicit HeaderPrinter(QString header) : header_(std::move(header)) {}

    void formatPage(QPainter& painter, bool drawing, QRect& area, int /*pagenr*/) override {
        QFont font = QApplication::font();
        font.setPointSize(8);
        const QFontMetrics metrics(font, painter.device());
        const int height = metrics.height();
        if (drawing) {
            painter.save();
            painter.setFont(font);
            painter.setPen(Qt::black);
            painter.drawText(QRect(area.left(), area.top(), area.width(), height),
                             Qt::AlignLeft | Qt::AlignVCenter, header_);
            painter.restore();
        }
        // The text starts a line below the header.
        area.setTop(area.top() + 2 * height);
    }

private:
    QString header_;
};

void SetUpPage(QPrinter& printer) {
    printer.setPageMargins(QMarginsF(0.75, 0.75, 0.5, 0.75), QPageLayout::Inch);
}

}  // namespace

EditorPrinting* EditorPrinting::Attach(QsciScintilla* editor, std::function<QString()> header) {
    return new EditorPrinting(editor, std::move(header));
}

EditorPrinting::EditorPrinting(QsciScintilla* editor, std::function<QString()> header)
    : QObject(editor), editor_(editor), header_(std::move(header)) {}

std::unique_ptr<QsciPrinter> EditorPrinting::MakePrinter() const {
    auto printer = std::make_unique<HeaderPrinter>(HeaderText());
    SetUpPage(*printer);
    return printer;
}

void EditorPrinting::Print(QWidget* parent) {
    // The header is the caption as it is when the user starts printing.
    std::unique_ptr<QsciPrinter> printer = MakePrinter();
    QPrintDialog dialog(printer.get(), parent);
    if (dialog.exec() != QDialog::Accepted) return;
    printer->printRange(editor_);
}

void EditorPrinting::Preview(QWidget* parent) {
    std::unique_ptr<QsciPrinter> printer = MakePrinter();
    QPrintPreviewDialog dialog(printer.get(), parent);
    QsciPrinter* own = printer.get();
    connect(&dialog, &QPrintPreviewDialog::paintRequested, this,
            [this, own](QPrinter*) { own->printRange(editor_); });
    dialog.exec();
}

}  // namespace tavrik
