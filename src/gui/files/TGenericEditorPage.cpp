/*
 * Shows and edits one file's name, modification date and read-only and hidden attributes. OpenFile
 * records the path and a PageFileStamp snapshot, fills the controls and announces the caption.
 * FileMayHaveChanged reloads when the stamp reports a change on disk. ApplyGenericChanges writes
 * the controls back in a fixed order (name, then date, then attributes) and takes a new stamp
 * afterwards. current_ is the shared state: empty means no file is open, and every action checks
 * it first.
 */
#include "files/TGenericEditorPage.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDateTime>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "files/GenericFile.h"
#include "shell/GuiContext.h"

namespace tavrik {

TGenericEditorPage::TGenericEditorPage(QWidget* parent) : TEditorPage(parent) {
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    auto* nameLabel = new QLabel(QStringLiteral("&Filename:"), this);
    editFileName_ = new QLineEdit(this);
    nameLabel->setBuddy(editFileName_);
    buttonOpenDefault_ = new QPushButton(QStringLiteral("Open File in Default Application"), this);
    grid->addWidget(nameLabel, 0, 0);
    grid->addWidget(editFileName_, 0, 1);
    grid->addWidget(buttonOpenDefault_, 0, 2);
    auto* dateLabel = new QLabel(QStringLiteral("&Date:"), this);
    dateModified_ = new QDateEdit(this);
    dateModified_->setCalendarPopup(true);
    // The date picker uses the current locale's short date format.
    dateModified_->setDisplayFormat(QLocale().dateFormat(QLocale::ShortFormat));
    dateLabel->setBuddy(dateModified_);
    grid->addWidget(dateLabel, 1, 0);
    grid->addWidget(dateModified_, 1, 1, Qt::AlignLeft);
    grid->setColumnStretch(1, 1);
    layout->addLayout(grid);

    checkReadOnly_ = new QCheckBox(QStringLiteral("&Read Only"), this);
    checkHidden_ = new QCheckBox(QStringLiteral("H&idden"), this);
    checkSystem_ = new QCheckBox(QStringLiteral("System File"), this);
    checkArchive_ = new QCheckBox(QStringLiteral("Archive"), this);
    // Linux files have neither attribute.
    checkSystem_->setEnabled(false);
    checkArchive_->setEnabled(false);
    checkSystem_->setToolTip(QStringLiteral("Linux files have no system attribute"));
    checkArchive_->setToolTip(QStringLiteral("Linux files have no archive attribute"));
    checkReadOnly_->setToolTip(QStringLiteral("No write permission"));
    checkHidden_->setToolTip(QStringLiteral("The name begins with a period"));
    auto* boxes = new QHBoxLayout;
    for (QCheckBox* box : {checkReadOnly_, checkHidden_, checkSystem_, checkArchive_}) {
        boxes->addWidget(box);
    }
    boxes->addStretch();
    layout->addLayout(boxes);
    auto* applyRow = new QHBoxLayout;
    buttonApply_ = new QPushButton(QStringLiteral("&Apply"), this);
    applyRow->addWidget(buttonApply_);
    applyRow->addStretch();
    layout->addLayout(applyRow);
    layout->addStretch();

    connect(buttonApply_, &QPushButton::clicked, this, &TGenericEditorPage::ApplyGenericChanges);
    connect(buttonOpenDefault_, &QPushButton::clicked, this, [this] {
        // Before any file is opened, the button does nothing.
        if (!current_.isEmpty()) emit openInDefaultApplication(current_);
    });
}

QString TGenericEditorPage::Caption() const {
    // Unlike the caption OpenFile emits, this one starts with a space.
    QString caption = QStringLiteral(" Generic Editor");
    if (!current_.isEmpty()) caption += QStringLiteral(" - ") + QFileInfo(current_).fileName();
    return caption;
}

bool TGenericEditorPage::OpenFile(const QString& path) {
    current_ = path;
    // This snapshot is what later ChangedOnDisk calls compare against.
    stamp_.Take(path);
    // Opening gives the caption without its leading space; a mode switch or Apply gives it with.
    emit captionChanged(QStringLiteral("Generic Editor - ") + QFileInfo(path).fileName());
    const std::string p = path.toStdString();
    std::int64_t seconds = 0;
    // A failed read leaves fileTime_ at 0, so the picker shows the local date of second 0 of the
    // epoch.
    fileTime_ = ReadModifiedTime(p, seconds) ? seconds : 0;
    dateModified_->setDate(QDateTime::fromSecsSinceEpoch(fileTime_).date());
    editFileName_->setText(QFileInfo(path).fileName());
    const GenericAttributes a = ReadGenericAttributes(p);
    checkReadOnly_->setChecked(a.readOnly);
    checkHidden_->setChecked(a.hidden);
    checkSystem_->setChecked(a.system);
    checkArchive_->setChecked(a.archive);
    // Always reports success. An unreadable time shows as second 0, and the attributes are
    // whatever ReadGenericAttributes returns.
    return true;
}

void TGenericEditorPage::FileMayHaveChanged() {
    // Reloads only when a file is open, the stamp reports a change and the path is still a regular
    // file. A file removed from that path keeps showing its last values.
    if (!current_.isEmpty() && stamp_.ChangedOnDisk() && QFileInfo(current_).isFile())
        OpenFile(current_);
}

void TGenericEditorPage::ApplyGenericChanges() {
    if (current_.isEmpty()) return;
    if (stamp_.ChangedOnDisk() && prompt_) {
        const int answer = prompt_->AskChoice(
            this, QStringLiteral("Generic Editor"),
            QStringLiteral("The file was changed since it was opened: %1\n\nOverwrite its name, "
                           "date and attributes with the ones shown, reload it or cancel?")
                .arg(current_),
            {QStringLiteral("&Overwrite"), QStringLiteral("&Reload"), QStringLiteral("&Cancel")},
            2);
        // Answer 0 (Overwrite) falls through to the writes. Answer 1 reloads when the file is
        // still there. Any other answer returns with nothing written. With no prompt_ set, the
        // change check is skipped entirely.
        if (answer != 0) {
            if (answer == 1 && QFileInfo(current_).isFile()) OpenFile(current_);
            return;
        }
    }
    std::string path = current_.toStdString();
    // 1. The name; a refused rename leaves the file (and the caption) as they were.
    const std::string newName = editFileName_->text().toStdString();
    // Only a name that differs from the current file name is renamed, so an untouched edit costs
    // nothing.
    if (editFileName_->text() != QFileInfo(current_).fileName()) {
        std::string newPath;
        // Listeners receive the old and new paths before current_ moves. The later steps then work
        // on the new path.
        if (RenameInFolder(path, newName, newPath)) {
            emit renamed(current_, QString::fromStdString(newPath));
            path = newPath;
            current_ = QString::fromStdString(path);
            emit captionChanged(Caption());
        }
    }
    // 2. The date: the picker's day with the time of day read from the file.
    std::int64_t seconds = 0;
    // If the file's time cannot be read, no date is written.
    if (ReadModifiedTime(path, seconds)) {
        const QDateTime fileTime = QDateTime::fromSecsSinceEpoch(seconds);
        // Only the day is compared and replaced. For example, a file modified at 14:30 whose
        // picker shows the next day is moved forward one day and keeps 14:30.
        if (fileTime.date() != dateModified_->date()) {
            const QDateTime wanted(dateModified_->date(), fileTime.time());
            WriteModifiedTime(path, wanted.toSecsSinceEpoch());
        }
    }
    // 3. The attributes, last, so a date change on a read-only file needs a second Apply.
    const GenericAttributes now = ReadGenericAttributes(path);
    // Read-only is written only when it differs from what is on disk.
    if (now.readOnly != checkReadOnly_->isChecked())
        WriteReadOnly(path, checkReadOnly_->isChecked());
    // When WriteHidden succeeds, path as it stands afterwards becomes the current file. The name
    // edit is refilled because hiding or showing changes the leading period.
    if (now.hidden != checkHidden_->isChecked() && WriteHidden(path, checkHidden_->isChecked())) {
        emit renamed(current_, QString::fromStdString(path));
        current_ = QString::fromStdString(path);
        editFileName_->setText(QFileInfo(current_).fileName());
        emit captionChanged(Caption());
    }
    if (ReadModifiedTime(path, seconds)) fileTime_ = seconds;
    // A fresh stamp means the page's own writes are not later taken for a change on disk by Apply
    // or FileMayHaveChanged.
    stamp_.Take(current_);
    emit applied();
}

}  // namespace tavrik
