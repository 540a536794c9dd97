#pragma once

#include <QString>

#include "common/PageFileStamp.h"
#include "common/TEditorPage.h"

class QAction;
class QToolBar;

namespace tavrik {

class EditorPrinting;
class THtmlCodeEditor;
class IPrompt;
class TFormFind;
class TFormInsertImage;

// The web editor page: one HTML file in a colouring editor with its toolbar (save, print
// preview, print, undo, redo, clipboard, find, insert image, word wrap), independent of the
// batch operations and their undo.
class TWebEditorPage : public TEditorPage {
    Q_OBJECT
public:
    explicit TWebEditorPage(IPrompt* prompt, QWidget* parent = nullptr);

    // Loads the file; a file that cannot be read is reported and the editor keeps its text.
    bool OpenFile(const QString& path) override;
    // Writes the text to the current file (lines ended by CR LF) and clears the modified
    // mark; with no file loaded, asks where to save. When the file was changed on disk since
    // it was opened, asks first: overwrite it, reload it (dropping the edits) or cancel.
    // False when nothing was written.
    bool Save();
    // Writes the text to `path`, which becomes the current file; false (reported) on failure.
    bool SaveAs(const QString& path);
    // True when the page may be left: nothing unsaved, or the user saved or gave up the changes.
    bool CanLeave() override;
    // The page edits the text: the main window does not read its current file again on a tick.
    bool HoldsEdits() const override { return true; }
    // Reloads the current file when a run or an undo rewrote it.
    void FileMayHaveChanged() override;

    // Word wrap on or off, as the "Wordwrap" button.
    void SetWordWrap(bool on);
    bool WordWrap() const;
    // The file loaded last, or empty.
    QString CurrentFile() const override { return currentFile_; }
    // True after any change of the text since the last load or save.
    bool IsModified() const { return modified_; }
    // " Web Editor - name", with " (modified)" while unsaved.
    QString Caption() const override;

    // The editor, its printing piece and the two dialogs of the page.
    THtmlCodeEditor* Editor() const { return editor_; }
    EditorPrinting* Printing() const { return printing_; }
    TFormFind* FindDialog() const { return formFind_; }
    TFormInsertImage* InsertImageDialog() const { return formInsertImage_; }
    // Puts the Insert Image dialog's tag in place of the selection and selects it.
    void InsertTag(const QString& tag);

private:
    QAction* AddTool(const QString& hint, const QString& icon, const char* name);
    void SetModified(bool modified);
    // False when the user cancelled, or chose to reload, because the file changed on disk.
    bool MayOverwrite();
    void ShowFind();
    void ShowInsertImage();

    IPrompt* prompt_;
    QToolBar* toolbar_;
    THtmlCodeEditor* editor_;
    EditorPrinting* printing_;
    TFormFind* formFind_;
    TFormInsertImage* formInsertImage_;
    QAction* actionWordWrap_ = nullptr;
    QString currentFile_;
    PageFileStamp stamp_;  // the current file as last read or written
    bool utf8_ = true;
    bool modified_ = false;
    bool loading_ = false;
};

}  // namespace tavrik
