#include "editors/web/EditorSearch.h"

#include <Qsci/qsciscintilla.h>

namespace tavrik {

bool FindInEditor(QsciScintilla* editor, const QString& text, bool caseSensitive, bool down) {
    if (text.isEmpty()) return false;
    // Going down starts after the current selection, going up before it, so a repeated search
    // moves on from the last match.
    const long from = down ? editor->SendScintilla(QsciScintilla::SCI_GETSELECTIONEND)
                           : editor->SendScintilla(QsciScintilla::SCI_GETSELECTIONSTART);
    int line = 0;
    int index = 0;
    editor->lineIndexFromPosition(int(from), &line, &index);
    return editor->findFirst(text, /*re=*/false, caseSensitive, /*wo=*/false, /*wrap=*/false, down,
                             line, index, /*show=*/true);
}

}  // namespace tavrik
