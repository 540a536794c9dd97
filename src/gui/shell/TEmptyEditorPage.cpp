/*
 * A placeholder editor page: it only records the opened path, shows it in a label above a greyed
 * note, and builds its caption from the title and file name.
 */
#include "shell/TEmptyEditorPage.h"

#include <QFileInfo>
#include <QLabel>
#include <QVBoxLayout>

namespace tavrik {

TEmptyEditorPage::TEmptyEditorPage(const QString& title, const QString& note, QWidget* parent)
    : TEditorPage(parent), title_(title) {
    auto* layout = new QVBoxLayout(this);
    fileLabel_ = new QLabel(this);
    auto* noteLabel = new QLabel(note, this);
    noteLabel->setWordWrap(true);
    noteLabel->setEnabled(false);
    layout->addWidget(fileLabel_);
    layout->addWidget(noteLabel);
    layout->addStretch();
}

// Nothing is read, so opening always succeeds.
bool TEmptyEditorPage::OpenFile(const QString& path) {
    current_ = path;
    fileLabel_->setText(path);
    emit captionChanged(Caption());
    return true;
}

QString TEmptyEditorPage::Caption() const {
    // With no file the caption is just " Image Editor", leading space included.
    QString caption = QStringLiteral(" ") + title_;
    if (!current_.isEmpty()) caption += QStringLiteral(" - ") + QFileInfo(current_).fileName();
    return caption;
}

}  // namespace tavrik
