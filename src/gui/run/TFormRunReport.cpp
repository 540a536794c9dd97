/*
 * Shows the outcome of a finished run: one row per file with its status, reason and new name, a
 * line counting each status, and buttons to copy the list or save it as JSON. Wanted decides
 * beforehand whether the dialog is worth showing. The dialog keeps its own copy of the report,
 * which ListText, Copy and SaveJson read. Save gets a path from askPath_ and hands it to SaveJson,
 * whose result appears in the hidden-at-first saved_ label that Summary also reads.
 */
#include "run/TFormRunReport.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <exception>

#include "platform/SafeFile.h"

namespace tavrik {

namespace {

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

// Column indexes in header order, used by the setText calls and the resize loop.
enum Column { kFile, kStatus, kReason, kNewName };

}  // namespace

// True for a cancelled run or any failed or skipped file. It is false when every file changed or
// stayed unchanged, and for a report with no files.
bool TFormRunReport::Wanted(const RunReport& report, bool cancelled) {
    if (cancelled) return true;
    for (const FileOutcome& f : report.files) {
        if (f.status == FileStatus::Failed || f.status == FileStatus::Skipped) return true;
    }
    return false;
}

TFormRunReport::TFormRunReport(RunReport report, bool cancelled, QWidget* parent)
    : QDialog(parent),
      report_(std::move(report)),
      list_(new QTreeWidget(this)),
      summary_(new QLabel(this)),
      saved_(new QLabel(this)),
      copy_(new QPushButton(tr("&Copy"), this)),
      save_(new QPushButton(tr("&Save as JSON..."), this)) {
    setObjectName(QStringLiteral("FormRunReport"));
    setWindowTitle(tr("Run Report - %1").arg(Q(report_.operation)));
    setAttribute(Qt::WA_DeleteOnClose);
    setSizeGripEnabled(true);

    list_->setObjectName(QStringLiteral("ReportList"));
    list_->setAccessibleName(tr("Files of the run"));
    list_->setRootIsDecorated(false);
    list_->setUniformRowHeights(true);
    list_->setHeaderLabels({tr("File"), tr("Status"), tr("Reason"), tr("New name")});
    // One slot per status, indexed by the status's integer value; the summary reads back the
    // Changed, Unchanged, Failed and Skipped slots.
    int counts[4] = {};
    // Items are collected first and added to the tree in one call.
    QList<QTreeWidgetItem*> items;
    for (const FileOutcome& f : report_.files) {
        ++counts[static_cast<int>(f.status)];
        auto* item = new QTreeWidgetItem;
        item->setText(kFile, QDir::toNativeSeparators(Q(f.path)));
        item->setText(kStatus, QString::fromLatin1(FileStatusName(f.status)));
        item->setText(kReason, Q(f.reason));
        item->setText(kNewName, Q(f.newPath));
        items << item;
    }
    list_->addTopLevelItems(items);
    // Status, Reason and New name are sized to their contents, while File gets a fixed 360 so long
    // paths do not push the other columns out.
    for (int c = kStatus; c <= kNewName; ++c) list_->resizeColumnToContents(c);
    list_->header()->resizeSection(kFile, 360);

    QString summary = tr("%1 changed, %2 unchanged, %3 failed, %4 skipped.")
                          .arg(counts[int(FileStatus::Changed)])
                          .arg(counts[int(FileStatus::Unchanged)])
                          .arg(counts[int(FileStatus::Failed)])
                          .arg(counts[int(FileStatus::Skipped)]);
    if (cancelled) summary = tr("The run was cancelled. ") + summary;
    summary_->setText(summary);
    summary_->setObjectName(QStringLiteral("ReportSummary"));
    saved_->setObjectName(QStringLiteral("ReportSaved"));
    saved_->setWordWrap(true);
    saved_->hide();

    copy_->setObjectName(QStringLiteral("ButtonCopy"));
    save_->setObjectName(QStringLiteral("ButtonSave"));
    auto* close = new QPushButton(tr("C&lose"), this);
    close->setObjectName(QStringLiteral("ButtonClose"));
    // Copy and Save never become the default button when focused, so Enter always triggers Close.
    for (QPushButton* b : {copy_, save_}) b->setAutoDefault(false);
    close->setDefault(true);
    connect(copy_, &QPushButton::clicked, this, &TFormRunReport::Copy);
    connect(save_, &QPushButton::clicked, this, &TFormRunReport::Save);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    // Save calls this; an empty answer, as when the dialog is cancelled, writes nothing.
    askPath_ = [this] {
        return QFileDialog::getSaveFileName(this, tr("Save as JSON"),
                                            QDir::home().filePath(QStringLiteral("report.json")),
                                            tr("JSON documents (*.json);;All files (*)"));
    };

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(copy_);
    buttons->addWidget(save_);
    buttons->addStretch(1);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(list_, 1);
    layout->addWidget(summary_);
    layout->addWidget(saved_);
    layout->addLayout(buttons);
    resize(820, 420);
}

QString TFormRunReport::ListText() const {
    QString text;
    // Each file gives one line: the path, then " -> " and the new name if there is one, a tab and
    // the status name, then a tab and the reason if there is one.
    for (const FileOutcome& f : report_.files) {
        text += Q(f.path);
        if (!f.newPath.empty()) text += QStringLiteral(" -> ") + Q(f.newPath);
        text += '\t' + QString::fromLatin1(FileStatusName(f.status));
        if (!f.reason.empty()) text += '\t' + Q(f.reason);
        text += '\n';
    }
    return text;
}

QString TFormRunReport::Summary() const {
    // The save message is included only once a save attempt has shown it.
    return saved_->isHidden() ? summary_->text() : summary_->text() + '\n' + saved_->text();
}

void TFormRunReport::Copy() {
    QApplication::clipboard()->setText(ListText());
}

bool TFormRunReport::SaveJson(const QString& path) {
    try {
        // Any exception from building or writing the JSON is caught and shown in the label instead
        // of propagating, and the function returns false.
        WriteFileSafely(path.toStdString(), ReportJson(report_));
    } catch (const std::exception& e) {
        saved_->setText(tr("The report was not written: %1").arg(Q(e.what())));
        saved_->show();
        return false;
    }
    saved_->setText(tr("Saved as %1").arg(QDir::toNativeSeparators(path)));
    saved_->show();
    return true;
}

void TFormRunReport::Save() {
    // A missing askPath_ is treated like a cancelled dialog.
    const QString path = askPath_ ? askPath_() : QString();
    if (!path.isEmpty()) SaveJson(path);
}

}  // namespace tavrik
