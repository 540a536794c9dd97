/*
 * Replaces a QsciScintilla's built-in context menu with a QMenu whose cut, copy and paste actions
 * call the editor's own slots. The menu and this helper object are both parented to the editor, so
 * they are deleted together with it.
 */
#include "editors/web/EditorContextMenu.h"

#include <Qsci/qsciscintilla.h>

#include <QMenu>

namespace tavrik {

EditorContextMenu* EditorContextMenu::Attach(QsciScintilla* editor) {
    return new EditorContextMenu(editor);
}

EditorContextMenu::EditorContextMenu(QsciScintilla* editor) : QObject(editor) {
    auto* menu = new QMenu(editor);
    menu->setToolTipsVisible(true);
    QAction* cut = menu->addAction(tr("Cu&t"), editor, &QsciScintilla::cut);
    cut->setToolTip(tr("Cut to clipboard"));
    QAction* copy = menu->addAction(tr("&Copy"), editor, &QsciScintilla::copy);
    copy->setToolTip(tr("Copy to clipboard"));
    QAction* paste = menu->addAction(tr("&Paste"), editor, &QsciScintilla::paste);
    paste->setToolTip(tr("Paste from clipboard"));
    // With CustomContextMenu the editor emits customContextMenuRequested instead of showing its
    // default menu.
    editor->setContextMenuPolicy(Qt::CustomContextMenu);
    // The signal's pos is in editor coordinates, while popup needs screen coordinates, so it is
    // mapped first.
    connect(editor, &QWidget::customContextMenuRequested, menu,
            [editor, menu](const QPoint& pos) { menu->popup(editor->mapToGlobal(pos)); });
}

}  // namespace tavrik
