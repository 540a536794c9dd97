/*
 * Shows diff rows as two read-only, unwrapped, fixed-width panes in which row i of the list is
 * block i of each pane. The constructor writes the numbered texts and ties the panes' scroll bars
 * together. It then lays the panes out under mnemonic labels and calls Colour. Colour paints each
 * row's background by its kind with extra selections, and it runs again on every palette change so
 * the tints follow the theme.
 */
#include "run/DiffSideBySide.h"

#include <QEvent>
#include <QFontDatabase>
#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <algorithm>

#include "run/DiffColours.h"

namespace tavrik {

namespace {

// The line as shown: its number (blank where the side has no line), then its text.
QString Numbered(int number, const std::string& text, int width) {
    const QString n = number > 0 ? QString::number(number) : QString();
    return n.rightJustified(width) + QStringLiteral("  ") + QString::fromStdString(text);
}

QPlainTextEdit* MakePane(const QString& name, QWidget* parent) {
    auto* pane = new QPlainTextEdit(parent);
    pane->setObjectName(name);
    pane->setReadOnly(true);
    pane->setLineWrapMode(QPlainTextEdit::NoWrap);
    pane->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    pane->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    return pane;
}

// Each bar copies the other's value. The pair does not loop, because a scroll bar emits
// valueChanged only when its value actually changes.
void Follow(QScrollBar* a, QScrollBar* b) {
    QObject::connect(a, &QScrollBar::valueChanged, b, &QScrollBar::setValue);
    QObject::connect(b, &QScrollBar::valueChanged, a, &QScrollBar::setValue);
}

}  // namespace

DiffSideBySide::DiffSideBySide(const std::vector<DiffRow>& rows, QWidget* parent)
    : QWidget(parent),
      rows_(rows),
      before_(MakePane(QStringLiteral("PreviewBefore"), this)),
      after_(MakePane(QStringLiteral("PreviewAfter"), this)) {
    before_->setAccessibleName(tr("The page before"));
    after_->setAccessibleName(tr("The page after"));
    int last = 0;
    for (const DiffRow& r : rows_) last = std::max({last, r.leftNumber, r.rightNumber});
    const int width = int(QString::number(last).size());
    QStringList left, right;
    for (const DiffRow& r : rows_) {
        // A gap keeps its row in both panes as a single ellipsis line, so every later row stays at
        // the same block index.
        if (r.kind == DiffRow::Kind::Gap) {
            left << QStringLiteral("\u22ef");
            right << QStringLiteral("\u22ef");
            continue;
        }
        // A side without a line gets an empty line rather than nothing, again so that rows stay
        // aligned across the panes.
        left << (r.leftNumber > 0 ? Numbered(r.leftNumber, r.left, width) : QString());
        right << (r.rightNumber > 0 ? Numbered(r.rightNumber, r.right, width) : QString());
    }
    before_->setPlainText(left.join('\n'));
    after_->setPlainText(right.join('\n'));
    // Row i is block i in both panes, so one scroll position fits both.
    Follow(before_->verticalScrollBar(), after_->verticalScrollBar());
    Follow(before_->horizontalScrollBar(), after_->horizontalScrollBar());

    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The mnemonics, with setBuddy, let Alt+B and Alt+A move the focus into the matching pane.
    auto* beforeLabel = new QLabel(tr("&Before"), this);
    auto* afterLabel = new QLabel(tr("&After"), this);
    beforeLabel->setBuddy(before_);
    afterLabel->setBuddy(after_);
    layout->addWidget(beforeLabel, 0, 0);
    layout->addWidget(afterLabel, 0, 1);
    layout->addWidget(before_, 1, 0);
    layout->addWidget(after_, 1, 1);
    // Colour must run after setPlainText, because it finds rows by block number.
    Colour();
}

void DiffSideBySide::changeEvent(QEvent* event) {
    // Recolours before passing the event on, so a theme switch repaints the rows with tints
    // derived from the new palette.
    if (event->type() == QEvent::PaletteChange) Colour();
    QWidget::changeEvent(event);
}

// Same rows get no selection and keep the pane's own background. Removed and added rows paint the
// side that has no line with the gap colour.
void DiffSideBySide::Colour() {
    const DiffColours colours = DiffColoursFor(palette());
    QList<QTextEdit::ExtraSelection> left, right;
    auto mark = [](QPlainTextEdit* pane, int row, const QColor& colour,
                   QList<QTextEdit::ExtraSelection>& into) {
        QTextEdit::ExtraSelection s;
        // The cursor has no selection; with FullWidthSelection set, the background spans the whole
        // line width and not only the text.
        s.cursor = QTextCursor(pane->document()->findBlockByNumber(row));
        s.format.setBackground(colour);
        s.format.setProperty(QTextFormat::FullWidthSelection, true);
        into << s;
    };
    for (int i = 0; i < int(rows_.size()); ++i) {
        switch (rows_[i].kind) {
            case DiffRow::Kind::Same:
                break;
            case DiffRow::Kind::Gap:
                mark(before_, i, colours.gap, left);
                mark(after_, i, colours.gap, right);
                break;
            case DiffRow::Kind::Changed:
                mark(before_, i, colours.removed, left);
                mark(after_, i, colours.added, right);
                break;
            case DiffRow::Kind::Removed:
                mark(before_, i, colours.removed, left);
                mark(after_, i, colours.gap, right);
                break;
            case DiffRow::Kind::Added:
                mark(before_, i, colours.gap, left);
                mark(after_, i, colours.added, right);
                break;
        }
    }
    // Each call replaces the previous selection lists, so repeated calls do not pile up
    // highlights.
    before_->setExtraSelections(left);
    after_->setExtraSelections(right);
}

}  // namespace tavrik
