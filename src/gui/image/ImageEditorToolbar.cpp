/*
 * Builds the image editor page's toolbar as a row of flat buttons. Each button's click is
 * connected straight to the page's slot of the same name. Spacing separates the file buttons,
 * Undo, and the clipboard buttons, and a final stretch keeps them packed to the left.
 */
#include "image/ImageEditorToolbar.h"

#include <QHBoxLayout>
#include <QToolButton>

#include "image/ImageEditorLook.h"
#include "image/TImageEditorPage.h"

namespace tavrik {

QWidget* NewImageEditorToolbar(TImageEditorPage* page) {
    auto* bar = new QWidget(page);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(2, 2, 2, 2);
    row->setSpacing(1);
    using P = TImageEditorPage;
    // The page is the connection's receiver, so each connection ends when the page is destroyed;
    // the slot ignores the clicked signal's checked argument.
    const auto add = [page, bar, row](const QString& hint, const QString& icon, void (P::*slot)()) {
        QToolButton* button = NewEditorToolButton(bar, hint, icon);
        QObject::connect(button, &QToolButton::clicked, page, slot);
        row->addWidget(button);
    };
    add(QStringLiteral("Save"), QStringLiteral("document-save"), &P::Save);
    // qOverload<> picks the SaveAs that takes no arguments, since the page declares more than one
    // SaveAs.
    add(QStringLiteral("Save As"), QStringLiteral("document-save-as"), qOverload<>(&P::SaveAs));
    add(QStringLiteral("Revert to Saved"), QStringLiteral("document-revert"), &P::RevertToSaved);
    row->addSpacing(12);
    add(QStringLiteral("Undo"), QStringLiteral("edit-undo"), &P::Undo);
    row->addSpacing(12);
    add(QStringLiteral("Cut"), QStringLiteral("edit-cut"), &P::Cut);
    add(QStringLiteral("Copy"), QStringLiteral("edit-copy"), &P::Copy);
    add(QStringLiteral("Paste"), QStringLiteral("edit-paste"), &P::Paste);
    row->addStretch(1);
    return bar;
}

}  // namespace tavrik
