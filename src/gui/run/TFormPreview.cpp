/*
 * Builds the preview dialog from a dry-run result. The constructor shows the file path, picks one
 * content view by trying the cases in a fixed order, and adds a Close button. Each Show helper and
 * AddMessage appends to the shared content_ layout, so the order of calls decides the order on
 * screen. For a per-file picture pass, the picture pair comes first. ShownText reads back every
 * label, line edit, text view and table cell in the dialog.
 */
#include "run/TFormPreview.h"

#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QVBoxLayout>
#include <exception>

#include "engine/OperationTable.h"
#include "image/ImageToQImage.h"
#include "imaging/Codecs.h"
#include "run/DiffSideBySide.h"

namespace tavrik {

namespace {

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

// Text counts as a diff only when it starts with "--- " and parses into at least one row; any
// other text falls through to the later cases.
bool IsUnifiedDiff(const std::string& text) {
    return text.rfind("--- ", 0) == 0 && !DiffRowsOf(text).empty();
}

// A tag field's line of a dry run: FIELD: "old" -> "new", where a field the file lacks or the
// edit drops reads (none) or (removed) instead of a quoted value.
const QRegularExpression& TagFieldLine() {
    // Static, so the pattern is built once. It has three captures: the field name up to the first
    // colon, then the old value and the new one. For example, TITLE: "a" -> (removed) yields
    // TITLE, "a" and (removed).
    static const QRegularExpression line(QStringLiteral(
        R"re(^\s*([^:]+): ("(?:.*)"|\(none\)|\(removed\)) -> ("(?:.*)"|\(none\)|\(removed\))\s*$)re"));
    return line;
}

// A value of such a line as the table shows it: without its quotes.
QString Unquoted(const QString& value) {
    // A lone quote of size 1 stays as it is; "ab" with its quotes becomes ab, and (none) is left
    // unchanged.
    if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"')) {
        return value.mid(1, value.size() - 2);
    }
    return value;
}

}  // namespace

TFormPreview::TFormPreview(const Operation& op, const PreviewResult& result, QWidget* parent,
                           const QImage& after)
    : QDialog(parent), content_(new QVBoxLayout) {
    setObjectName(QStringLiteral("FormPreview"));
    // An empty title falls back to the operation's command.
    setWindowTitle(tr("Preview - %1").arg(Q(op.title.empty() ? op.command : op.title)));
    // The dialog deletes itself when closed, so a caller must not use its pointer afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    setSizeGripEnabled(true);

    auto* layout = new QVBoxLayout(this);
    auto* file = new QLabel(Q(result.outcome.path), this);
    file->setObjectName(QStringLiteral("PreviewFile"));
    file->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(file);
    layout->addLayout(content_, 1);

    const FileOutcome& outcome = result.outcome;
    const bool picture = op.mode == FileMode::Images && op.pass == PassKind::File;
    // The pictures come before, and in addition to, whatever the chain below adds, including an
    // error message.
    if (picture) ShowPictures(outcome.path, after);
    // The order matters. An error hides any preview, and a diff wins over a rename. A new name
    // counts as a rename only for passes other than File. Audio text is tried as tag fields, and
    // any other text is shown raw. An empty preview shows the skip reason or a plain unchanged
    // message.
    if (!result.error.empty()) {
        AddMessage(Q(result.error), QStringLiteral("PreviewError"));
    } else if (IsUnifiedDiff(outcome.preview)) {
        ShowDiff(outcome.preview);
    } else if (!outcome.newPath.empty() && op.pass != PassKind::File) {
        ShowRename(outcome);
    } else if (op.mode == FileMode::Audio && !outcome.preview.empty()) {
        ShowTagFields(outcome.preview);
    } else if (!outcome.preview.empty()) {
        ShowText(outcome.preview);
    } else if (outcome.status == FileStatus::Skipped) {
        AddMessage(tr("The file would be left unchanged (%1).").arg(Q(outcome.reason)),
                   QStringLiteral("PreviewMessage"));
    } else {
        AddMessage(tr("The operation leaves this file unchanged."),
                   QStringLiteral("PreviewMessage"));
    }

    auto* close = new QPushButton(tr("&Close"), this);
    close->setObjectName(QStringLiteral("ButtonClose"));
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    // Runs after the content is built, so diff_ is known: a diff gets the wide window and pictures
    // a taller one.
    resize(diff_ ? QSize(1000, 620) : QSize(640, picture ? 520 : 260));
}

void TFormPreview::AddMessage(const QString& text, const QString& name) {
    auto* label = new QLabel(text, this);
    label->setObjectName(name);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    content_->addWidget(label);
    // The stretch keeps the message at the top instead of letting the layout spread it out.
    content_->addStretch(1);
}

void TFormPreview::ShowDiff(const std::string& preview) {
    // Parses the rows again after IsUnifiedDiff; setting diff_ here is what the constructor's
    // resize and Diff() read.
    diff_ = new DiffSideBySide(DiffRowsOf(preview), this);
    content_->addWidget(diff_, 1);
}

void TFormPreview::ShowRename(const FileOutcome& outcome) {
    auto* form = new QFormLayout;
    auto field = [&](const QString& label, const std::string& path, const QString& name) {
        auto* edit = new QLineEdit(QDir::toNativeSeparators(Q(path)), this);
        edit->setObjectName(name);
        edit->setReadOnly(true);
        // Long paths show their beginning rather than their end.
        edit->setCursorPosition(0);
        form->addRow(label, edit);
    };
    field(tr("Before:"), outcome.path, QStringLiteral("PreviewNameBefore"));
    field(tr("After:"), outcome.newPath, QStringLiteral("PreviewNameAfter"));
    content_->addLayout(form);
    content_->addStretch(1);
}

void TFormPreview::ShowPictures(const std::string& path, const QImage& after) {
    QImage before;
    try {
        before = ToQImage(LoadImage(path));
    } catch (const std::exception&) {
        return;  // the dry run names what is wrong with the file
    }
    // Two pictures get 300 pixels of width each, and one alone gets 600; the height is capped at
    // 340 either way. For example, 1200x800 shown beside an after picture scales to 300x200, while
    // smaller images keep their own size.
    const int width = after.isNull() ? 600 : 300;
    auto* row = new QHBoxLayout;
    auto add = [&](const QImage& image, const QString& name, const QString& caption) {
        auto* label = new QLabel(this);
        label->setObjectName(name);
        label->setAlignment(Qt::AlignCenter);
        label->setPixmap(QPixmap::fromImage(
            image.width() > width || image.height() > 340
                ? image.scaled(width, 340, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                : image));
        label->setAccessibleName(caption);
        // The tooltip gives the unscaled size, since the label may show a reduced copy.
        label->setToolTip(tr("%1: %2 x %3").arg(caption).arg(image.width()).arg(image.height()));
        row->addWidget(label, 1);
    };
    add(before, QStringLiteral("PreviewPicture"), tr("The picture before"));
    if (!after.isNull()) add(after, QStringLiteral("PreviewPictureAfter"), tr("The picture after"));
    content_->addLayout(row, 1);
}

void TFormPreview::ShowText(const std::string& text) {
    auto* view = new QPlainTextEdit(Q(text), this);
    view->setObjectName(QStringLiteral("PreviewText"));
    view->setReadOnly(true);
    view->setLineWrapMode(QPlainTextEdit::NoWrap);
    view->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    content_->addWidget(view, 1);
}

void TFormPreview::ShowTagFields(const std::string& text) {
    QStringList other;
    auto* table = new QTableWidget(0, 3, this);
    table->setObjectName(QStringLiteral("PreviewFields"));
    table->setHorizontalHeaderLabels({tr("Field"), tr("Before"), tr("After")});
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->verticalHeader()->hide();
    table->horizontalHeader()->setStretchLastSection(true);
    for (const QString& line : Q(text).split('\n', Qt::SkipEmptyParts)) {
        const QRegularExpressionMatch m = TagFieldLine().match(line);
        // Lines not in field form are collected and shown as a message above the table.
        if (!m.hasMatch()) {
            other << line;
            continue;
        }
        const int row = table->rowCount();
        table->insertRow(row);
        for (int column = 0; column < 3; ++column) {
            table->setItem(row, column, new QTableWidgetItem(Unquoted(m.captured(column + 1))));
        }
    }
    // When no line matched, the table is deleted and the whole text is shown raw, so nothing of
    // the preview is lost.
    if (table->rowCount() == 0) {
        delete table;
        ShowText(text);
        return;
    }
    if (!other.isEmpty()) AddMessage(other.join('\n'), QStringLiteral("PreviewMessage"));
    table->resizeColumnsToContents();
    content_->addWidget(table, 1);
}

QString TFormPreview::ShownText() const {
    QStringList texts;
    // The search is recursive, so the panes and labels inside a DiffSideBySide are included too.
    for (const QObject* child : findChildren<QWidget*>()) {
        if (auto* label = qobject_cast<const QLabel*>(child)) {
            texts << label->text();
        } else if (auto* edit = qobject_cast<const QLineEdit*>(child)) {
            texts << edit->text();
        } else if (auto* view = qobject_cast<const QPlainTextEdit*>(child)) {
            texts << view->toPlainText();
        } else if (auto* table = qobject_cast<const QTableWidget*>(child)) {
            for (int r = 0; r < table->rowCount(); ++r) {
                // Every cell was filled in ShowTagFields, so item() returns an item here.
                for (int c = 0; c < table->columnCount(); ++c) texts << table->item(r, c)->text();
            }
        }
    }
    return texts.join('\n');
}

}  // namespace tavrik
