#pragma once

#include <QString>

class QsciScintilla;

namespace tavrik {

// Searches the editor for `text` from its selection: downwards from the selection's end or
// upwards from its start, with or without case, not for whole words only and without wrapping
// round. A match becomes the selection and is scrolled into view; false when there is none.
bool FindInEditor(QsciScintilla* editor, const QString& text, bool caseSensitive, bool down);

}  // namespace tavrik
