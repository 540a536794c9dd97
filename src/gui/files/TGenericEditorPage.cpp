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

namespace tavrik {

TGenericEditorPage::TGenericEditorPage(QWidget* parent) : TEditorPage(parent) {
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    auto* nameLabel = new QLabel(QStringLiteral("&Filename:"), this);
    EditFileName = new QLineEdit(this);
    nameLabel->setBuddy(EditFileName);
    ButtonOpenDefault = new QPushButton(QStringLiteral("Open File in Default Application"), this);
    grid->addWidget(nameLabel, 0, 0);
    grid->addWidget(EditFileName, 0, 1);
    grid->addWidget(ButtonOpenDefault, 0, 2);
    auto* dateLabel = new QLabel(QStringLiteral("&Date:"), this);
    DateModified = new QDateEdit(this);
    DateModified->setCalendarPopup(true);
    DateModified->setDisplayFormat(QLocale().dateFormat(QLocale::ShortFormat));
    dateLabel->setBuddy(DateModified);
    grid->addWidget(dateLabel, 1, 0);
    grid->addWidget(DateModified, 1, 1, Qt::AlignLeft);
    grid->setColumnStretch(1, 1);
    layout->addLayout(grid);

    CheckReadOnly = new QCheckBox(QStringLiteral("&Read Only"), this);
    CheckHidden = new QCheckBox(QStringLiteral("H&idden"), this);
    CheckSystem = new QCheckBox(QStringLiteral("System File"), this);
    CheckArchive = new QCheckBox(QStringLiteral("Archive"), this);
    // Linux files have neither attribute.
    CheckSystem->setEnabled(false);
    CheckArchive->setEnabled(false);
    CheckSystem->setToolTip(QStringLiteral("Linux files have no system attribute"));
    CheckArchive->setToolTip(QStringLiteral("Linux files have no archive attribute"));
    CheckReadOnly->setToolTip(QStringLiteral("No write permission"));
    CheckHidden->setToolTip(QStringLiteral("The name begins with a period"));
    auto* boxes = new QHBoxLayout;
    for (QCheckBox* box : {CheckReadOnly, CheckHidden, CheckSystem, CheckArchive}) {
        boxes->addWidget(box);
    }
    boxes->addStretch();
    layout->addLayout(boxes);
    auto* applyRow = new QHBoxLayout;
    ButtonApply = new QPushButton(QStringLiteral("&Apply"), this);
    applyRow->addWidget(ButtonApply);
    applyRow->addStretch();
    layout->addLayout(applyRow);
    layout->addStretch();

    connect(ButtonApply, &QPushButton::clicked, this, &TGenericEditorPage::ApplyGenericChanges);
    connect(ButtonOpenDefault, &QPushButton::clicked, this, [this] {
        if (!current_.isEmpty()) emit openInDefaultApplication(current_);
    });
}

QString TGenericEditorPage::Caption() const {
    QString caption = QStringLiteral(" Generic Editor");
    if (!current_.isEmpty()) caption += QStringLiteral(" - ") + QFileInfo(current_).fileName();
    return caption;
}

bool TGenericEditorPage::OpenFile(const QString& path) {
    current_ = path;
    // Opening gives the caption without its leading space; a mode switch or Apply gives it with.
    emit captionChanged(QStringLiteral("Generic Editor - ") + QFileInfo(path).fileName());
    const std::string p = path.toStdString();
    std::int64_t seconds = 0;
    fileTime_ = ReadModifiedTime(p, seconds) ? seconds : 0;
    DateModified->setDate(QDateTime::fromSecsSinceEpoch(fileTime_).date());
    EditFileName->setText(QFileInfo(path).fileName());
    const GenericAttributes a = ReadGenericAttributes(p);
    CheckReadOnly->setChecked(a.readOnly);
    CheckHidden->setChecked(a.hidden);
    CheckSystem->setChecked(a.system);
    CheckArchive->setChecked(a.archive);
    return true;
}

void TGenericEditorPage::ApplyGenericChanges() {
    if (current_.isEmpty()) return;
    std::string path = current_.toStdString();
    // 1. The name; a refused rename leaves the file (and the caption) as they were.
    const std::string newName = EditFileName->text().toStdString();
    if (EditFileName->text() != QFileInfo(current_).fileName()) {
        std::string newPath;
        if (RenameInFolder(path, newName, newPath)) {
            path = newPath;
            current_ = QString::fromStdString(path);
            emit captionChanged(Caption());
        }
    }
    // 2. The date: the picker's day with the time of day read from the file.
    std::int64_t seconds = 0;
    if (ReadModifiedTime(path, seconds)) {
        const QDateTime fileTime = QDateTime::fromSecsSinceEpoch(seconds);
        if (fileTime.date() != DateModified->date()) {
            const QDateTime wanted(DateModified->date(), fileTime.time());
            WriteModifiedTime(path, wanted.toSecsSinceEpoch());
        }
    }
    // 3. The attributes, last, so a date change on a read-only file needs a second Apply.
    const GenericAttributes now = ReadGenericAttributes(path);
    if (now.readOnly != CheckReadOnly->isChecked()) WriteReadOnly(path, CheckReadOnly->isChecked());
    if (now.hidden != CheckHidden->isChecked() && WriteHidden(path, CheckHidden->isChecked())) {
        current_ = QString::fromStdString(path);
        EditFileName->setText(QFileInfo(current_).fileName());
        emit captionChanged(Caption());
    }
    if (ReadModifiedTime(path, seconds)) fileTime_ = seconds;
    emit applied();
}

}  // namespace tavrik
