#include "editors/web/EditorPrinting.h"

#include <Qsci/qsciprinter.h>
#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>

namespace tavrik {

namespace {

// How far the header and footer lines stand from the paper's edges.
constexpr double kHeaderFooterInch = 0.4;

// A printer that writes a header line (the caption) and a footer line (the page number) on
// every page, in the top and bottom margins, left-aligned.
class HeaderPrinter : public QsciPrinter {
public:
    explicit HeaderPrinter(QString header) : header_(std::move(header)) {}

    void formatPage(QPainter& painter, bool drawing, QRect& area, int pageNumber) override {
        if (!drawing) return;
        QFont font = QApplication::font();
        font.setPointSize(8);
        const QFontMetrics metrics(font, painter.device());
        const int height = metrics.height();
        // The painter's origin is the top left of the printable area; the lines are placed
        // from the paper's edges.
        const int dpi = painter.device()->logicalDpiY();
        const QPageLayout layout = pageLayout();
        const QRect paper = layout.fullRectPixels(dpi);
        const QRect paint = layout.paintRectPixels(dpi);
        const int fromEdge = int(kHeaderFooterInch * dpi);
        const int headerTop = paper.top() + fromEdge - paint.top();
        const int footerTop = paper.bottom() - fromEdge - height - paint.top();
        painter.save();
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(QRect(area.left(), headerTop, area.width(), height),
                         Qt::AlignLeft | Qt::AlignVCenter, header_);
        painter.drawText(QRect(area.left(), footerTop, area.width(), height),
                         Qt::AlignLeft | Qt::AlignVCenter,
                         QStringLiteral("Page %1").arg(pageNumber));
        painter.restore();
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
