/*
 * Stacks one editor page per file mode under a caption bar, and keeps the caption in step with the
 * page shown. Pages are stored by the mode's tab index. Show must only be called for a mode whose
 * page was added, because it reads that page's caption.
 */
#include "shell/EditorArea.h"

#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "common/CaptionBar.h"
#include "common/TEditorPage.h"

namespace tavrik {

EditorArea::EditorArea(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    caption_ = MakeCaptionBar(QStringLiteral(" (Editor)"), this);
    layout->addWidget(caption_);
    stack_ = new QStackedWidget(this);
    layout->addWidget(stack_, 1);
}

void EditorArea::AddPage(FileMode mode, TEditorPage* page) {
    pages_[TabOf(mode)] = page;
    stack_->addWidget(page);
    // Every page may announce captions, but only the shown mode's caption reaches the bar.
    connect(page, &TEditorPage::captionChanged, this, [this, mode](const QString& caption) {
        if (mode == shown_) caption_->setText(caption);
    });
}

void EditorArea::Show(FileMode mode) {
    shown_ = mode;
    caption_->setText(CurrentPage()->Caption());
    stack_->setCurrentWidget(CurrentPage());
}

void EditorArea::FilesMayHaveChanged() {
    for (TEditorPage* page : pages_) page->FileMayHaveChanged();
}

bool EditorArea::CanLeaveEveryPage() {
    // Stops at the first page that refuses, so later pages are not asked.
    for (TEditorPage* page : pages_) {
        if (!page->CanLeave()) return false;
    }
    return true;
}

QString EditorArea::CaptionText() const {
    return caption_->text();
}

}  // namespace tavrik
