#pragma once

#include <QString>
#include <QWidget>

namespace tavrik {

// What the main window needs from the editor page of a file mode. A new page derives from it
// and is registered with one EditorArea::AddPage line in the main window.
class TEditorPage : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

    // Shows the file and makes it the page's current file; false when it could not be read
    // (the page has said why and keeps what it showed).
    virtual bool OpenFile(const QString& path) = 0;
    // The file opened last, or empty.
    virtual QString CurrentFile() const = 0;
    // The editor area's caption for this page now: " Image Editor - name", or " Image Editor"
    // before a file is opened.
    virtual QString Caption() const = 0;
    // True when the page may be left, or its file rewritten by a run: nothing unsaved, or the
    // user saved or gave up the edits after being asked.
    virtual bool CanLeave() { return true; }
    // True for a page that edits the file's content: opening its current file again (after a
    // tick) would drop those edits, so the main window does not.
    virtual bool HoldsEdits() const { return false; }
    // A run or an undo has finished and may have rewritten the page's file: a page showing a
    // file that changed on disk shows it again (its edits were settled before the run).
    virtual void FileMayHaveChanged() {}

signals:
    // The caption changed (another file, or a modified mark came or went).
    void captionChanged(const QString& caption);
};

}  // namespace tavrik
