#pragma once

#include <QObject>

class QsciScintilla;

namespace tavrik {

// The editor's right-button menu: "Cu&t", "&Copy" and "&Paste".
class EditorContextMenu : public QObject {
    Q_OBJECT
public:
    // Replaces the editor's own menu; the piece lives as the editor's child.
    static EditorContextMenu* Attach(QsciScintilla* editor);

private:
    explicit EditorContextMenu(QsciScintilla* editor);
};

}  // namespace tavrik
