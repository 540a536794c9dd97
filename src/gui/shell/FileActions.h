#pragma once

#include <QObject>
#include <QString>

class QAction;
class QPoint;
class QWidget;

namespace tavrik {

class EditorArea;
class FileTicking;
class IPrompt;
class TFileSelector;
class TUndo;

// What the file list does with its selected file: opens it in the current mode's editor page
// when it is selected or ticked, and deletes or renames it from the list's menu (Delete and F2
// on the list do the same).
class FileActions : public QObject {
    Q_OBJECT
public:
    // `ticking` keeps the queue in step with deletes and renames; `undo` records renames;
    // `prompt` asks over `window`.
    FileActions(TFileSelector* selector, FileTicking& ticking, TUndo& undo, EditorArea& editors,
                IPrompt* prompt, QWidget* window);

    // Opens the selected file in the current mode's editor page; with `askToSave`, unsaved web
    // edits are offered for saving first, else they are dropped (they were settled before).
    void OpenSelectedFile(bool askToSave = true);
    // Moves the selected file to the trash (or deletes it where there is none) after asking.
    void DeleteSelectedFile();
    // Renames the selected file to a name asked for; the rename can be undone.
    void RenameSelectedFile();
    // Lists the folder again, its selection restored unannounced.
    void ReloadFileList();

    QAction* ActionDelete() const { return actionDelete_; }
    QAction* ActionRename() const { return actionRename_; }

private:
    // A tick is a change of the list: the selected file is opened again, unless its page
    // holds edits of it.
    void OpenSelectedFileAfterTick();
    void ShowMenu(const QPoint& pos);

    TFileSelector* selector_;
    FileTicking& ticking_;
    TUndo& undo_;
    EditorArea& editors_;
    IPrompt* prompt_;
    QWidget* window_;
    QAction* actionDelete_;
    QAction* actionRename_;
};

}  // namespace tavrik
