/*
 * A placeholder editor page that shows the opened file's path over a greyed, word-wrapped note.
 */
#include "shell/EmptyEditorPage.h"

#include <QFileInfo>
#include <QLabel>
#include <QVBoxLayout>

namespace tavrik {

EmptyEditorPage::EmptyEditorPage(const QString& title, const QString& note, QWidget* parent)
    : QWidget(parent), title_(title) {
    auto* layout = new QVBoxLayout(this);
    fileLabel_ = new QLabel(this);
    auto* noteLabel = new QLabel(note, this);
    noteLabel->setWordWrap(true);
    noteLabel->setEnabled(false);
    layout->addWidget(fileLabel_);
    layout->addWidget(noteLabel);
    layout->addStretch();
}

void EmptyEditorPage::OpenFile(const QString& path) {
    current_ = path;
    fileLabel_->setText(path);
    // The caption is a space, the title, " - " and the bare file name. Title "Image Editor" with
    // /pics/a.png gives " Image Editor - a.png".
    emit captionChanged(QStringLiteral(" ") + title_ + QStringLiteral(" - ") +
                        QFileInfo(path).fileName());
}

}  // namespace tavrik
